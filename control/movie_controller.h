#pragma once
// CNMovieController: executes the action codes of the keyboard, the remote and the menus.
// SKELETON: only the quit action and the forced mute flag are in place.

class QKeyEvent;

class CNMovieController {
public:
    static constexpr int kActionQuit = 32;

    CNMovieController();
    ~CNMovieController();

    void performAction(int action, bool feedback);
    bool processKeyboardEvent(QKeyEvent*) { return false; }
    bool forcedMute() const { return _forcedMute; }
    void setForcedMute(bool forced) { _forcedMute = forced; }

private:
    bool _forcedMute = false;
};
