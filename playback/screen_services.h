#pragma once
// Screen services: whether a screen is a real display, its display identifier, and the
// brightness of its backlight. Only the built-in panel of a laptop has a backlight the
// program can reach; other screens answer positive infinity for their brightness and ignore
// new values. The application forces the brightness at launch and gives the screen its
// former brightness back at quit. Main thread only.

#include <QString>

#include <cstdint>

class QScreen;

class CNScreen {
  public:
    // A screen of the window system with an area (not a placeholder screen).
    static bool isScreen(const QScreen* screen);
    // 0 for none; otherwise the screen's position in the window system's list, from 1.
    static uint32_t displayID(const QScreen* screen);
    // Whether the screen is the computer's built-in panel: its connector is a laptop panel's
    // (eDP, LVDS, DSI), or it is the only screen and its connector is none of an external
    // display's.
    static bool isBuiltInPanel(const QScreen* screen);
    // The same from the screen's name (its connector) and the number of screens.
    static bool isBuiltInPanelName(const QString& name, qsizetype screenCount);

    // 0.0 to 1.0, or positive infinity when it cannot be read.
    static float brightness(const QScreen* screen);
    // Values outside 0.0 to 1.0 (and not-a-number) are refused with a log line.
    static void setBrightness(const QScreen* screen, float brightness);
};
