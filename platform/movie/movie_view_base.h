#pragma once
// The movie view of the movie framework: a view that shows the movie of its player, with an
// optional controller bar of kControllerBarHeight points along its bottom edge.
//
// The picture fills the view's frame above the bar. The frame is kept in the superview's
// coordinates with the origin at the bottom left (the window layer's convention) and may be
// larger than the window: its edges then lie outside the screen, and moving the frame scrolls
// the picture. The picture is drawn by libmpv's render API on an OpenGL surface, or in software
// where no hardware OpenGL context can be had (movie_render_surface.h); with a player that has
// no video output there is no surface and the view is black.
//
// The view's own keys: the space bar plays or pauses, the left and right arrows step one frame.
// Other keys are not handled and go on to the window. The view keeps the keyboard focus: Tab
// reaches its key handling instead of moving the focus. Main thread only.

#include "platform/movie/movie_player.h"
#include "platform/window/window_layer.h"

#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace platform {

class ControllerBar;
class RenderSurface;

class MovieViewBase : public QWidget {
    Q_OBJECT
  public:
    enum RenderMode { kRenderAutomatic, kRenderOpenGL, kRenderSoftware };
    static constexpr int kControllerBarHeight = 16;

    // How a view shows its movie: mpv's outputs ("libmpv" video normally; tests use "null") and
    // the renderer of the picture. Automatic: OpenGL when the graphics hardware draws it,
    // libmpv's software renderer when there is no OpenGL or only a software rasterizer;
    // "CINELLE_RENDER" in the environment ("opengl", "software") stands in for automatic.
    // With `surfaceLater` the render surface is made on the next pass of the event loop instead
    // of at once: a window shown meanwhile reaches the screen without waiting for the renderer's
    // set-up (loading the OpenGL driver takes a tenth of a second and more), which goes on while
    // the window fades in.
    struct Presentation {
        MoviePlayer::Options player;
        RenderMode renderMode = kRenderAutomatic;
        bool surfaceLater = false;
    };

    explicit MovieViewBase(QWidget* parent = nullptr);
    MovieViewBase(QWidget* parent, const Presentation& presentation);
    ~MovieViewBase() override;

    MoviePlayer* player() const { return _player.get(); }
    RenderSurface* renderSurface() const { return _surface; }

    // The movie shown (not owned), or none.
    void setMovieHandle(MovieHandle* movie);
    MovieHandle* movieHandle() const { return _player->movie(); }
    // Starts loading the file at `url` ahead of its movie (MoviePlayer::preload).
    void preloadMovie(const QUrl& url) { _player->preload(url); }

    // The view's own keys play and pause through these.
    virtual void start() { _player->start(); }
    virtual void stop() { _player->stop(); }
    bool isPlaying() const { return _player->isPlaying(); }
    float rate() const { return _player->rate(); }
    void setRate(float rate) { _player->setRate(rate); }
    // The speed rate 1.0 plays at (MoviePlayer::setSpeed).
    double speed() const { return _player->speed(); }
    void setSpeed(double speed) { _player->setSpeed(speed); }
    // 1.0 = 100 %; above 1.0 amplifies, up to MoviePlayer::kMaxVolume.
    float volume() const { return _player->volume(); }
    void setBaseVolume(float volume) { _player->setVolume(volume); }
    bool isMuted() const { return _player->isMuted(); }
    void setMuted(bool muted) { _player->setMuted(muted); }
    void gotoBeginning() { _player->gotoBeginning(); }
    void gotoEnd() { _player->gotoEnd(); }
    // Exact one-frame steps; they stop playback.
    void stepForward() { _player->stepForward(); }
    void stepBack() { _player->stepBack(); }
    bool isEditable() const { return _editable; }
    void setEditable(bool editable) { _editable = editable; }

    // The controller bar. Adjusting the size grows or shrinks the frame by the bar's height so
    // that the picture keeps its size; otherwise the picture gives the bar room.
    void showController(bool show, bool adjustingSize);
    bool isControllerVisible() const { return _controllerVisible; }
    // The natural size times `factor`, plus the bar's height (counted even when it is hidden).
    virtual QSizeF sizeForMagnification(float factor) const;
    // The movie's natural size (0 x 0 without a movie or without video).
    QSizeF naturalSize() const;

    // The frame in the superview, origin bottom left.
    QRectF frame() const { return _frame; }
    // Where the picture is in the superview, origin bottom left: the frame less the bar.
    QRectF pictureFrame() const;
    void setFrame(const QRectF& frame);
    void setFrameOrigin(const QPointF& origin) { setFrame(QRectF(origin, _frame.size())); }
    // The superview's size, and its bounds with the origin at the bottom left.
    QRectF superviewBounds() const;
    // Marks `rect` (superview coordinates, origin bottom left) of the superview for redisplay.
    void setSuperviewNeedsDisplayInRect(const QRectF& rect);
    // The window the view is in, or none.
    Window* window() const { return Window::windowForWidget(this); }

    // Drops of these MIME types reach the dragging handlers.
    void registerForDraggedTypes(const QStringList& types);

    // Handlers. keyDown handles the view's own keys and leaves others unaccepted.
    virtual void keyDown(QKeyEvent* event);
    virtual void keyUp(QKeyEvent* event);
    // The mouse moved with a button down by dx, dy points (dy grows downwards).
    virtual void mouseDragged(double dx, double dy);
    virtual int draggingEntered(const DraggingInfo& info);
    virtual int draggingUpdated(const DraggingInfo& info);
    virtual bool performDragOperation(const DraggingInfo& info);
    virtual void concludeDragOperation(const DraggingInfo& info);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    // Tab and Shift+Tab are keys of the player, not a move of the focus.
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createSurface(RenderMode mode);
    void applyFrame();
    void layoutParts();
    void watchSuperview();

    std::unique_ptr<MoviePlayer> _player;
    RenderSurface* _surface = nullptr;
    ControllerBar* _bar = nullptr;
    QRectF _frame;
    bool _controllerVisible = true;
    bool _editable = false;
    QWidget* _watchedSuperview = nullptr;
    QPointF _lastDragPosition;
    QStringList _dragTypes;
};

}  // namespace platform
