#pragma once
// CNMovieControllerHost: the collaborators of the movie controller, each made lazily by the
// application controller on first request: the playlist, the subtitles controller, the main
// window and its movie view, and the cursor and help services. Main thread only.

#include "playback/main_interface.h"

class CNPlaylistController;
class CNSubtitlesController;

class CNMovieControllerHost : public virtual CNMainInterface {
  public:
    virtual CNPlaylistController* playlist() = 0;
    virtual CNSubtitlesController* subtitles() = 0;
    // Restarts the delay after which the cursor hides.
    virtual void scheduleCursorHide() = 0;
    virtual void showHelp() = 0;
};
