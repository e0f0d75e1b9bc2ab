#pragma once
// CNMainInterface: the main window and the movie view inside it, as the parts above playback
// reach them. The application controller answers; both are null before the main interface is
// loaded, and a test can give its own window later, so callers ask each time instead of
// keeping the answer. Main thread only.

class CNFullScreenWindow;
class CNMovieView;

class CNMainInterface {
  public:
    virtual ~CNMainInterface() = default;
    virtual CNFullScreenWindow* window() const = 0;
    virtual CNMovieView* movieView() const = 0;
};
