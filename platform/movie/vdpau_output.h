#pragma once
// What the VDPAU library writes while mpv tries it. When no other hardware decoder answered, mpv
// tries VDPAU for every movie, and the library writes its failure to find a driver ("Failed to
// open VDPAU backend ...") straight to standard error, past mpv's log. The program therefore
// defines the VDPAU device's creation, vdp_device_create_x11, itself (the definition of an
// executable comes before the library's): it calls the library's with standard error caught
// for the length of the call, and gives the library's lines to the log as trace lines (on the
// terminal only while tracing). Lines other threads write meanwhile go on to standard error.

namespace platform {

// Nothing to do: the call keeps this file, and with it the definition above, in every program
// that makes an mpv core (a static library's file is linked only when something in it is used).
void routeVdpauOutput();

// Whether `line` is one the VDPAU library writes while it looks for its driver.
bool isVdpauProbeLine(const char* line);

}  // namespace platform
