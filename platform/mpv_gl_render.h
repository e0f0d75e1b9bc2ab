#pragma once
// mpv's OpenGL rendering, shared by the surfaces that draw the picture with OpenGL. Main thread,
// with the OpenGL context the render context belongs to current.

struct mpv_handle;
struct mpv_render_context;

namespace platform {

// A render context of `mpv` drawing through the current OpenGL context, or null (the failure
// logged: the caller falls back to drawing in software).
mpv_render_context* createOpenGLRenderContext(mpv_handle* mpv);

// Renders the current frame into framebuffer `fbo` of `width` x `height` pixels, upright in
// OpenGL's convention (origin bottom left).
void renderOpenGLFrame(mpv_render_context* context, int fbo, int width, int height);

}  // namespace platform
