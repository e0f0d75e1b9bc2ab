#include "platform/movie/mpv_handles.h"

#include "platform/movie/probe_output.h"

#include <mpv/client.h>
#include <mpv/render.h>

namespace platform {

MpvCore createMpvCore() {
    mpv_handle* core = mpv_create();
    if (!core) return nullptr;
    return MpvCore(core, [](mpv_handle* h) { mpv_terminate_destroy(h); });
}

void MpvRenderContextDeleter::operator()(mpv_render_context* context) const {
    if (!context) return;
    mpv_render_context_set_update_callback(context, nullptr, nullptr);
    mpv_render_context_free(context);
}

MpvRenderContext createMpvRenderContext(const MpvCore& core, mpv_render_param* params, int* error) {
    if (error) *error = MPV_ERROR_UNINITIALIZED;
    if (!core) return nullptr;
    mpv_render_context* context = nullptr;
    // Making the context loads the hardware decoders' interops, whose libraries write to the
    // terminal when they find no driver (and keeps the VDPAU definition in every program).
    const int err =
        runWithProbeOutputCaught([&] { return mpv_render_context_create(&context, core.get(), params); });
    if (error) *error = err;
    if (err < 0) return nullptr;
    return MpvRenderContext(context, MpvRenderContextDeleter{core});
}

}  // namespace platform
