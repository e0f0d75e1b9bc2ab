#pragma once
// The screens of the window system, and the player's screen coordinates: origin at the bottom
// left of the main screen, y growing upwards, in points. Conversion to Qt's top-left
// coordinates happens here and in the window layer only. Main thread.

#include <QList>
#include <QRectF>

class QScreen;

namespace platform {

// One screen: its frame in screen coordinates and whether it is a real display device.
struct Screen {
    QScreen* qtScreen = nullptr;  // none for a screen the window system did not list (tests)
    QRectF frame;
    bool isDeviceScreen = true;

    // The window system's screens, the main (primary) screen first.
    static QList<Screen> screens();
    // The window system's main screen: the primary one.
    static Screen mainScreen();
};

// The screens a window may be shown on, given to what chooses among them: the window system's
// (`system()`), or a list of the tests' own.
class ScreenList {
  public:
    virtual ~ScreenList() = default;
    // The main screen first.
    virtual QList<Screen> screens() const { return Screen::screens(); }
    Screen mainScreen() const;
    static const ScreenList& system();
};

// Screen coordinates from Qt's global coordinates and back.
QRectF frameFromQtRect(const QRectF& qtRect);
QRectF qtRectFromFrame(const QRectF& frame);

}  // namespace platform
