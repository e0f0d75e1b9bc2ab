#pragma once
// System services: keeping the display awake while a movie plays, the backlight, power requests.

#include <QString>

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
// Sets it (0.0 to 1.0): through the login manager's session (no special rights needed), or by
// writing the device's brightness file where that is allowed. 0 on success, else -1 without a
// backlight or a non-zero code of the failure (logged).
int writeBacklightBrightness(float brightness);

// What the power requests ask of the login manager.
enum class PowerRequest {
    Suspend,           // put the computer to sleep
    Reboot,            // restart it
    PowerOff,          // shut it down
    TerminateSession,  // log the user out, without asking
};
// Sends one request to the login manager over the system bus, without asking the user for
// permission. 0 when it was accepted; otherwise a non-zero code (logged with the reason).
int requestPower(PowerRequest request);

// Test hook: a folder standing for the file system root for the kernel's device files
// ("<root>/sys/...", "<root>/dev/..."); empty restores "/".
void setSystemRootForTesting(const QString& root);
// An absolute system path ("/sys/class/backlight") under that root.
QString systemPath(const QString& absolute);

}  // namespace platform
