#pragma once
// System services: keeping the display awake while a movie plays, the backlight, power requests.

#include <QString>

#include <functional>

namespace platform {

// Tells the desktop that the user is active, so that the screen neither blanks nor locks
// while a movie advances: the first report inhibits the screen saver (org.freedesktop.ScreenSaver
// Inhibit, which GNOME and KDE both answer), and the inhibition is handed back 30 seconds after
// the last report. Cheap to call once per frame. Without a session bus or a screen saver
// service it does nothing (logged once while tracing) and looks again every 20 seconds.
void reportUserActivity();

// The built-in panel's backlight, from the kernel's backlight devices in sysfs (the firmware's
// device before the platform's, before a raw one). Reading answers 0 and the brightness from
// 0.0 to 1.0 (brightness / max_brightness), or a non-zero code: -1 without a backlight, else
// the system's error number.
int readBacklightBrightness(float& brightness);
// The outcome of a request to the login manager: 0 when it was done, else a non-zero code (the
// reason logged) and the reason in the viewer's words. Called on the main thread's run loop,
// never before the function that took it returns.
using LoginAnswer = std::function<void(int code, const QString& reason)>;

// Sets it (0.0 to 1.0): through the login manager's session (no special rights needed), or by
// writing the device's brightness file where that is allowed. The login manager is asked
// without waiting for it: its refusal writes the file when it arrives, and `done` (if any)
// hears the outcome then. Returns 0 when the brightness is set or asked for, else -1 without a
// backlight or a non-zero code of the failure (logged).
int writeBacklightBrightness(float brightness, LoginAnswer done = {});

// What the power requests ask of the login manager.
enum class PowerRequest {
    Suspend,           // put the computer to sleep
    Reboot,            // restart it
    PowerOff,          // shut it down
    TerminateSession,  // log the user out, without asking
};
// Sends one request to the login manager over the system bus, without asking the user for
// permission and without waiting: `answer` hears whether it was accepted once the login manager
// has answered (or at once, on the run loop, without a system bus or login manager).
void requestPower(PowerRequest request, LoginAnswer answer);

// Test hook: a folder standing for the file system root for the kernel's device files
// ("<root>/sys/...", "<root>/dev/..."); empty restores "/".
void setSystemRootForTesting(const QString& root);
// An absolute system path ("/sys/class/backlight") under that root.
QString systemPath(const QString& absolute);

}  // namespace platform
