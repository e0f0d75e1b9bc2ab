#pragma once
// The OpenGL surface of a movie view, whose window is presented by its GLCompositor: a plain,
// unpainted widget that holds the picture's place (its geometry is where the compositor copies
// the picture) and the render context mpv draws with, in the compositor's OpenGL context. The
// compositor creates and frees the render context with that context current; a new frame from
// mpv is marked due there, so that it is rendered once, into the compositor's kept framebuffer
// object, whatever else is composed over it. Main thread only.

#include "platform/window/gl_compositor.h"
#include "platform/movie/movie_render_surface.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {

class MoviePlayer;

class ComposedRenderSurface : public QWidget, public RenderSurface {
    Q_OBJECT
  public:
    ComposedRenderSurface(QWidget* parent, MoviePlayer* player, std::function<void()> failed);
    ~ComposedRenderSurface() override;

    QWidget* widget() override { return this; }
    Kind kind() const override { return kOpenGL; }

    // The compositor presenting the picture, or none while the view is in no window.
    GLCompositor* compositor() const { return _compositor; }
    // The movie view's other visible parts drawn over the picture (the controller bar), in
    // stacking order.
    QList<QWidget*> partsAbove() const;
    // Joins the compositor of the top-level widget the movie view is now in (the view calls it
    // when it moves to another parent; showing does it too). A view that is itself a top-level
    // widget has no compositor: its picture waits until it is put in a window.
    void attach();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}

  private:
    friend class GLCompositor;
    // With the compositor's OpenGL context current.
    void createContext();
    void render(unsigned fbo, int width, int height);
    // The same off screen, before the picture has a place: nothing counts as shown.
    void renderAhead(unsigned fbo, int width, int height);
    // What was rendered has been swapped to the screen.
    void presented();
    void compositorGone();
    void frameDue() override;

    std::function<void()> _failed;
    QPointer<GLCompositor> _compositor;
};

}  // namespace platform
