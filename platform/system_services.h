#pragma once
// System services: keeping the display awake while a movie plays, screen brightness, sleep.

namespace platform {

// Tells the desktop that the user is active, so that the screen neither blanks nor locks
// while a movie advances: the first report inhibits the screen saver (org.freedesktop.ScreenSaver
// Inhibit, which GNOME and KDE both answer), and the inhibition is handed back 30 seconds after
// the last report. Cheap to call once per frame. Without a session bus or a screen saver
// service it does nothing (logged once while tracing) and looks again every 20 seconds.
void reportUserActivity();

// Brightness of the display behind screen `screen` (0.0 to 1.0) through the kernel's
// backlight devices; 1.0 when no backlight can be read.
float screenBrightness(int screen);
// Sets it through the login manager; false when that is not possible.
bool setScreenBrightness(int screen, float brightness);

// Asks the system to put the computer to sleep. This build does not suspend the computer: the
// request is logged (whatever the tracing state) and answered false.
bool requestSleep();

}  // namespace platform
