#pragma once
// The surfaces the movie view draws the picture on, through libmpv's render API:
// - OpenGL, composed: the window's GLCompositor presents the picture with everything over it
//   (composed_render_surface.h, gl_compositor.h); the movie view picks it unless
//   "CINELLE_GL_COMPOSE" is "0";
// - OpenGL: a QOpenGLWidget whose paintGL renders into the widget's framebuffer object;
// - software: a plain widget that renders into an image of its size and paints it, for sessions
//   where no OpenGL context can be had.
// mpv's update callback (any thread) posts a queued call; on the main thread the surface asks
// mpv whether a new frame is due and only then repaints, so a frame is rendered once. Repaints
// for other reasons (an overlay above changed) reuse what was rendered. The render context is
// freed before the player's mpv handle is destroyed: the view deletes its surface first.

#include <functional>

class QWidget;

namespace platform {

class MoviePlayer;

class RenderSurface {
  public:
    enum Kind { kOpenGL, kSoftware };
    virtual ~RenderSurface() = default;

    virtual QWidget* widget() = 0;
    virtual Kind kind() const = 0;
    // Whether the render context exists (mpv can show a picture).
    virtual bool hasRenderContext() const = 0;
    // Frames rendered so far, and mpv update callbacks that brought no new frame.
    int renderedFrames() const { return _renderedFrames; }
    int idleUpdates() const { return _idleUpdates; }

  protected:
    int _renderedFrames = 0;
    int _idleUpdates = 0;
};

// Whether an OpenGL context can be created on this session, and whether it is drawn by the
// graphics hardware rather than by a software rasterizer such as Mesa's llvmpipe (probed once).
bool openGLAvailable();
bool openGLIsHardware();

// A new surface of `kind` inside `parent` for `player`'s picture. `failed` runs (queued, on the
// main thread) when an OpenGL surface cannot create its render context.
RenderSurface* createRenderSurface(RenderSurface::Kind kind, QWidget* parent, MoviePlayer* player,
                                   std::function<void()> failed);

}  // namespace platform
