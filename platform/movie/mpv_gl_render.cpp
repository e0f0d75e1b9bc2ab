#include "platform/movie/mpv_gl_render.h"

#include "platform/core/log.h"
#include "platform/window/native_display.h"

#include <QOpenGLContext>
#include <QString>

#include <vector>

#include <mpv/render.h>
#include <mpv/render_gl.h>

namespace platform {
namespace {

void* getProcAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

}  // namespace

MpvRenderContext createOpenGLRenderContext(const MpvCore& core) {
    if (!core) return nullptr;
    mpv_opengl_init_params glParams{getProcAddress, nullptr};
    // With the window system's display, hardware decoders hand their frames to OpenGL directly
    // instead of copying them back to memory.
    const NativeDisplay display = nativeDisplay();
    std::vector<mpv_render_param> params{
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glParams},
    };
    if (display.x11Display) {
        params.push_back({MPV_RENDER_PARAM_X11_DISPLAY, display.x11Display});
    } else if (display.waylandDisplay) {
        params.push_back({MPV_RENDER_PARAM_WL_DISPLAY, display.waylandDisplay});
    }
    params.push_back({MPV_RENDER_PARAM_INVALID, nullptr});
    CN_TRACE(QStringLiteral("MovieViewBase: OpenGL picture with %1")
                 .arg(display.x11Display       ? QStringLiteral("the X11 display")
                      : display.waylandDisplay ? QStringLiteral("the Wayland display")
                                               : QStringLiteral("no window system display")));
    int err = 0;
    MpvRenderContext context = createMpvRenderContext(core, params.data(), &err);
    if (!context) {
        log(QStringLiteral("ERROR: MovieViewBase: no OpenGL picture (%1); drawing in software.")
                .arg(QString::fromUtf8(mpv_error_string(err))));
    }
    return context;
}

void renderOpenGLFrame(mpv_render_context* context, int fbo, int width, int height) {
    mpv_opengl_fbo target{fbo, width, height, 0};
    int flip = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(context, params);
}

}  // namespace platform
