#pragma once
// CNPlaylistHost: what the playlist needs from the application above it: the movie view it
// starts, the Open panel it offers when a batch held nothing playable, and the quit at the
// end of the list ("CNPlaylistAutoQuit"). The application controller is the host. Main thread.

#include "playback/main_interface.h"

class CNPlaylistHost : public virtual CNMainInterface {
  public:
    // Runs the Open panel (called on a later pass of the run loop).
    virtual void doOpen() = 0;
    // The quit action, with its feedback. The playlist may be released during the call.
    virtual void quitWithFeedback() = 0;
    // The list has played to its end and the player stays (no automatic quit): it is idle.
    virtual void playlistDidFinish() {}
};
