#pragma once
// The window system's display connection the application's windows use, for libraries that
// share it: libmpv's render contexts need it to keep hardware-decoded frames on the GPU.
// Main thread, after the application object exists.

namespace platform {

struct NativeDisplay {
    void* x11Display = nullptr;      // an X11 Display*, on X11
    void* waylandDisplay = nullptr;  // a wl_display*, on Wayland
};

// The connection of the running platform plugin; both null on others (offscreen, ...).
NativeDisplay nativeDisplay();

}  // namespace platform
