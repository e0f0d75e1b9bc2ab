#pragma once
// The surfaces the movie view draws the picture on, through libmpv's render API, one per
// renderer:
// - OpenGL: the window's GLCompositor presents the picture with everything over it
//   (composed_render_surface.h, gl_compositor.h);
// - software: a plain widget that renders into an image of its size and paints it, for sessions
//   where no OpenGL context can be had, or where only a software rasterizer draws OpenGL.
// Both share the handling of mpv's update callback here: it is called on any thread and posts
// one queued call at a time; on the main thread the surface asks mpv whether a new frame is due
// and only then has it drawn (frameDue), so that a frame is rendered once. Presenting again for
// other reasons (an overlay above changed) reuses what was rendered.

#include "platform/movie/mpv_handles.h"

#include <atomic>
#include <functional>

class QObject;
class QWidget;

namespace platform {

class MoviePlayer;

class RenderSurface {
  public:
    enum Kind { kOpenGL, kSoftware };
    virtual ~RenderSurface();
    RenderSurface(const RenderSurface&) = delete;
    RenderSurface& operator=(const RenderSurface&) = delete;

    virtual QWidget* widget() = 0;
    virtual Kind kind() const = 0;
    // Whether the render context exists (mpv can show a picture).
    bool hasRenderContext() const { return _context != nullptr; }
    // Frames rendered so far, and mpv update callbacks that brought no new frame.
    int renderedFrames() const { return _renderedFrames; }
    // A new video frame (not a redraw) is due and has not been rendered yet.
    bool hasNewVideoFrame() const { return _videoFrameDue; }
    int idleUpdates() const { return _idleUpdates; }
    // Frames mpv rendered straight into the window's backing store (software, where it can).
    virtual int backingStoreFrames() const { return 0; }

  protected:
    explicit RenderSurface(MoviePlayer* player) : _player(player) {}
    // Makes `context` the surface's render context: mpv's updates reach frameDue, and the player
    // may load files now. `receiver` (the surface's widget) carries the queued calls.
    void adoptContext(MpvRenderContext context, QObject* receiver);
    // Frees the render context (an OpenGL one with its OpenGL context current); the player
    // learns that its picture is gone.
    void freeContext();
    mpv_render_context* context() const { return _context.get(); }
    // On the main thread: mpv has a new frame to draw.
    virtual void frameDue() = 0;
    // mpv has rendered for the surface; the picture reached the screen (the software surface
    // painted it, the compositor's buffers were swapped). The first new video frame of the
    // process to reach the screen writes the trace line "CNMovieView: first frame at monotonic
    // %.6f".
    void didRender();
    void didPresent();

    MoviePlayer* _player;
    int _renderedFrames = 0;
    int _idleUpdates = 0;

  private:
    static void onUpdate(void* data);
    void processUpdate();

    MpvRenderContext _context;
    QObject* _receiver = nullptr;
    std::atomic<bool> _updatePending{false};
    // A new video frame (not a redraw) is due, and has been rendered but not yet presented.
    bool _videoFrameDue = false;
    bool _videoFrameRendered = false;
};

// Whether an OpenGL context can be created on this session, and whether it is drawn by the
// graphics hardware rather than by a software rasterizer such as Mesa's llvmpipe (probed once,
// by the program cinelle-gl-probe where it is found, else in this process).
bool openGLAvailable();
bool openGLIsHardware();
// Starts the probe ahead of the first question (early at launch), so that its answer is ready
// when the picture's renderer is chosen. Main thread.
void startOpenGLProbe();

// A new surface of `kind` inside `parent` (the movie view) for `player`'s picture. `failed` runs
// (queued, on the main thread) when an OpenGL surface cannot create its render context.
RenderSurface* createRenderSurface(RenderSurface::Kind kind, QWidget* parent, MoviePlayer* player,
                                   std::function<void()> failed);

}  // namespace platform
