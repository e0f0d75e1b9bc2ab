#pragma once
// CNMovieControllerHost: the collaborators of the movie controller, each made lazily by the
// application controller on first request: the playlist, the subtitles controller, the main
// window and its movie view, the menus the controller fills, and the cursor, key-status and
// help services. Main thread only.

#include "playback/main_interface.h"

#include <QString>

class CNPlaylistController;
class CNSubtitlesController;
class QMenu;
class QWidget;

class CNMovieControllerHost : public virtual CNMainInterface {
  public:
    virtual CNPlaylistController* playlist() = 0;
    virtual CNSubtitlesController* subtitles() = 0;
    // The playlist and subtitles menus the controller rebuilds; null when there are none.
    virtual QMenu* playlistMenu() const = 0;
    virtual QMenu* subtitlesMenu() const = 0;
    // Restarts the delay after which the cursor hides.
    virtual void scheduleCursorHide() = 0;
    virtual void showHelp() = 0;
    // The folder screenshots are saved in (the desktop's Pictures folder, in Cinelle/); empty
    // when there is none.
    virtual QString screenshotFolder() const { return {}; }
    // A window of the application got or lost the keyboard.
    virtual void windowDidBecomeKey(QWidget* window) = 0;
    virtual void windowDidResignKey(QWidget* window) = 0;
};
