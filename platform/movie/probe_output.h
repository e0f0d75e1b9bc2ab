#pragma once
// What libraries write straight to standard error, past mpv's log, while mpv tries the hardware
// decoders: the VDPAU library's failure to find a driver ("Failed to open VDPAU backend ..."),
// written for every movie when no other decoder answered, and the CUDA loader's ("Cannot load
// libcuda.so.1"), written when an OpenGL render context is made. Those calls run with standard
// error caught; the probing lines caught go to the log as trace lines (on the terminal only while
// tracing), and whatever else was written meanwhile (by other threads) goes on to standard error.
//
// VDPAU's device is made by mpv's decoder threads, so the program defines the library's
// vdp_device_create_x11 itself (an executable's definition comes before a library's) and calls
// the library's from it.

#include <functional>

namespace platform {

// Runs `call` with standard error caught as above; its result. One call at a time catches (the
// descriptor is the process's); when standard error cannot be caught, `call` runs as it is.
int runWithProbeOutputCaught(const std::function<int()>& call);

// Whether `line` is one a library writes while a hardware decoder is tried.
bool isProbeOutputLine(const char* line);

}  // namespace platform
