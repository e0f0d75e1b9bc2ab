#pragma once
// The OpenGL composition of a top-level window: one OpenGL window (a QOpenGLWindow inside a
// window container) covering the whole top-level widget presents everything the user sees, so
// that Qt's own widget composition (the raster layer blended over an OpenGL widget's texture,
// two full-window passes per frame) stays out of every movie frame.
//
// Each presentation clears to black (letterbox bars), copies the movie picture from a kept
// framebuffer object to the movie view's rectangle, draws the movie view's other parts (the
// controller bar) and each visible layer of the window as a blended quad of its own rectangle
// only (premultiplied alpha, at the layer's alpha), in stacking order, and then the window's
// fade as a black quad at 1 - window alpha.
//
// mpv renders into the framebuffer object only when a new frame arrived (or its size changed):
// composing again for an overlay never renders the movie again. While the picture covers the
// whole window and new frames come without other presentations between them (playback with
// overlays that change with the frames, if at all), mpv draws each frame straight into the
// window instead, saving the copy; the first presentation without a new frame then has mpv
// draw its current frame into the framebuffer object, and the following frames are kept there
// too until a few have come with nothing presented between them. The widgets under the OpenGL
// window stay in the widget tree (they keep receiving the input: the OpenGL window is
// transparent for input), but their paint events are taken: a composed widget is rendered into
// a cached image only when it asked to repaint, and only a changed image is uploaded again.
//
// Main thread only. The compositor belongs to its top-level widget and goes with it.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QOpenGLFunctions>
#include <QOpenGLWindow>
#include <QPointer>
#include <QRect>

#include <memory>

class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;
class QPainter;

namespace platform {

class ComposedRenderSurface;

class GLCompositor : public QOpenGLWindow, protected QOpenGLFunctions {
  public:
    // The compositor of top-level widget `topLevel`, made on first request when `create`.
    static GLCompositor* forTopLevel(QWidget* topLevel, bool create);

    ~GLCompositor() override;

    QWidget* topLevel() const { return _topLevel; }
    QWidget* container() const { return _container; }

    // The movie picture composed, or none. The compositor creates and frees the surface's render
    // context with its own OpenGL context current.
    void setMovieSurface(ComposedRenderSurface* surface);
    void movieSurfaceGone(ComposedRenderSurface* surface);
    // A new movie frame is due: rendered at the next presentation.
    void movieFrameDue();
    // Something composed changed: present again soon (coalesced).
    void scheduleCompose();
    // Presents now, when the window is exposed (the end of a fade-out must reach the screen
    // before the application goes on to quit).
    void presentNow();
    // Draws `widget` and its children with `painter` now, outside a presentation: their paint
    // events reach them instead of being taken for the composition.
    void renderWidget(QWidget* widget, QPainter* painter);

    // Presentations so far (tests).
    int composedFrames() const { return _composedFrames; }
    // Composed images rendered again because their widget repainted (tests).
    int imageRenders() const { return _imageRenders; }
    // Movie frames mpv drew straight into the window rather than into the kept framebuffer
    // (tests).
    int straightFrames() const { return _straightFrames; }

  protected:
    explicit GLCompositor(QWidget* topLevel);
    void initializeGL() override;
    void paintGL() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Sprite {
        QImage image;
        unsigned texture = 0;
        bool dirty = true;
        bool uploaded = false;
        bool seen = false;
    };

    void attachMovieContext();
    void renderMovie(const QSize& pixels);
    void warmUpMovie(const QSize& pixels);
    void renderMovieStraight(const QSize& pixels);
    // Puts back the state mpv's rendering leaves behind.
    void resetAfterMovie();
    // The steps of a presentation: the movie's picture (its place in the window, empty when
    // none is drawn; whether it is to be copied from the kept framebuffer), the window's
    // framebuffer made ready, the picture copied, the window's layers and fade drawn over it,
    // and the images of layers no longer shown given back.
    QRectF renderMoviePicture(ComposedRenderSurface& movie, const QSize& viewport, bool* copyPicture);
    void prepareWindowFramebuffer(const QSize& viewport, const QRectF& moviePlace);
    void copyMoviePicture(const QRectF& moviePlace, const QSize& viewport);
    void drawWindowLayers(const QSize& viewport);
    void releaseUnseenSprites();
    void drawSprite(QWidget* widget, float alpha);
    void drawQuad(const QRectF& target, bool flipped, float alpha, bool solid);
    QRectF pixelRect(QWidget* widget) const;
    QWidget* spriteFor(QWidget* widget) const;
    void dropSprites();

    QWidget* _topLevel;
    QWidget* _container = nullptr;
    QPointer<ComposedRenderSurface> _movie;
    std::unique_ptr<QOpenGLFramebufferObject> _fbo;
    std::unique_ptr<QOpenGLShaderProgram> _program;
    QHash<QWidget*, Sprite> _sprites;
    bool _initialized = false;
    bool _frameDue = false;
    bool _warmedUp = false;
    bool _renderingImage = false;
    int _composedFrames = 0;
    int _imageRenders = 0;
    int _straightFrames = 0;
    // New frames presented since the last presentation without one.
    int _framesSinceRedraw = 0;
    static constexpr int kFramesBeforeStraight = 3;
};

}  // namespace platform
