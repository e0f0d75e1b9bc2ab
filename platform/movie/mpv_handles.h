#pragma once
// Owners of libmpv's handles. The core (mpv_handle) is shared by the player and by every render
// context made for it: a render context holds its core, so the core is destroyed
// (mpv_terminate_destroy) only after the last of its render contexts is freed, whichever owner
// goes first. Freeing a render context clears its update callback first. A render context that
// draws with OpenGL is freed with its OpenGL context current (its owner sees to that).

#include <memory>

struct mpv_handle;
struct mpv_render_context;
struct mpv_render_param;

namespace platform {

using MpvCore = std::shared_ptr<mpv_handle>;
// A new, uninitialised core (mpv_create), or none.
MpvCore createMpvCore();

struct MpvRenderContextDeleter {
    MpvCore core;
    void operator()(mpv_render_context* context) const;
};
using MpvRenderContext = std::unique_ptr<mpv_render_context, MpvRenderContextDeleter>;
// A render context of `core` made with `params`, or none with mpv's error code in `error`.
MpvRenderContext createMpvRenderContext(const MpvCore& core, mpv_render_param* params, int* error);

}  // namespace platform
