#pragma once
// The player in the test's own process, on the test's X server: a settings store of its own
// (with the defaults the window tests share), the application controller, and its main
// interface on the screen — shown, exposed, active and faded in — with a clip playing or paused
// on its picture. Every wait has the deadline of testing_support::kEventDeadline, which only
// bounds a failure. Main thread only.

#include "app/app_controller.h"
#include "platform/movie/movie_view_base.h"
#include "settings/user_defaults.h"

#include <QImage>
#include <QString>

#include <memory>

class CNFullScreenWindow;
class CNMovie;
class CNMovieView;

namespace testing_support {

class OnScreenPlayer {
  public:
    // A settings store of the test's own, set as the window tests share: no subtitle files
    // loaded beside a movie, the movie at full size, no controller bar. The test changes more of
    // them before load().
    OnScreenPlayer();
    // The movie taken off the view, the controller gone, the store put back.
    ~OnScreenPlayer();
    OnScreenPlayer(const OnScreenPlayer&) = delete;
    OnScreenPlayer& operator=(const OnScreenPlayer&) = delete;

    platform::UserDefaults* defaults() const;
    platform::UserDefaults& store() { return _store; }

    // The application controller (with the playlist `makePlaylist` makes, when given) and its
    // main interface, its picture presented as `presentation` says.
    void load(const platform::MovieViewBase::Presentation& presentation,
              CNAppController::PlaylistMaker makePlaylist = {});
    // Shows the main window and waits until it is exposed, (when `activate`) has the keys, and
    // has faded in; whether it got there.
    bool show(bool activate = true);
    // Opens the clip `path` and makes it the current movie (as the playlist does); whether it
    // opened.
    bool makeCurrent(const QString& path);
    // Starts the current movie and waits until its picture has drawn more than `frames` frames.
    bool play(int frames = 5);
    // Waits until the picture has drawn more than `frames` frames.
    bool waitForFrames(int frames) const;
    // The frames the picture has drawn (0 before it has a surface).
    int frames() const;
    // Whether the picture is drawn by the renderer `mode` asks for.
    bool drawnBy(platform::MovieViewBase::RenderMode mode) const;

    CNAppController* app() const { return _app.get(); }
    CNFullScreenWindow* window() const { return _window; }
    CNMovieView* view() const { return _view; }
    CNMovie* movie() const { return _movie.get(); }

    // The screen of the test's X server.
    static QImage screenshot();

  private:
    platform::UserDefaults _store{QString()};
    std::unique_ptr<CNAppController> _app;
    CNFullScreenWindow* _window = nullptr;
    CNMovieView* _view = nullptr;
    std::unique_ptr<CNMovie> _movie;
};

}  // namespace testing_support
