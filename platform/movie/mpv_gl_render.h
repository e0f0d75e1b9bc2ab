#pragma once
// mpv's OpenGL rendering, shared by the surfaces that draw the picture with OpenGL. Main thread,
// with the OpenGL context the render context belongs to current.

#include "platform/movie/mpv_handles.h"

namespace platform {

// A render context of `core` drawing through the current OpenGL context, or none (the failure
// logged: the caller falls back to drawing in software).
MpvRenderContext createOpenGLRenderContext(const MpvCore& core);

// Renders the current frame into framebuffer `fbo` of `width` x `height` pixels, upright in
// OpenGL's convention (origin bottom left).
void renderOpenGLFrame(mpv_render_context* context, int fbo, int width, int height);

}  // namespace platform
