// CNAppController, termination: what is kept at quit (volume, state, display, brightness), the
// main window's fade-out before the end, and the controllers let go in their order.

#include "app/app_controller.h"

#include "app/state_autosave.h"
#include "app/watch_history.h"
#include "control/media_control.h"
#include "control/movie_controller.h"
#include "overlays/osd_overlay.h"
#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_engine.h"
#include "playback/full_screen_window.h"
#include "playback/movie_view.h"
#include "playback/screen_services.h"
#include "playlist/playlist_controller.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitling/subtitles_controller.h"

platform::ApplicationDelegate::TerminateReply CNAppController::applicationShouldTerminate() {
    CN_TRACE_SCOPE("-[CNAppController applicationShouldTerminate:]");
    auto* defaults = CNUserDefaults::standardUserDefaults();
    if (defaults->boolForKey(CNVolumeSave) && _view) {
        if (_controller && _controller->forceMuted()) _controller->setForceMuted(false);
        defaults->setFloat(_view->volume(), CNVolumeSavedLevel);
    }
    // The state saved here is the last one: nothing saves over it during the fade-out.
    _stateAutosave.reset();
    if (_watchHistory) _watchHistory->recordNow();
    if (defaults->integerForKey(CNOnLaunchDefaultAction) == 1) saveState();
    if (defaults->boolForKey(CNOSDStateSave))
        defaults->setInteger(CNOSDOverlay::sharedOSDOverlay()->displayType(), CNOSDStateSavedType);
    if (_view && _view->isPlaying()) _view->stop();
    if (QScreen* screen = _brightnessScreen.data();
        screen && _savedBrightness != CNScreen::brightness(screen))
        CNScreen::setBrightness(screen, _savedBrightness);
    if (!_window || !_window->isVisible()) return TerminateNow;
    _window->setTerminating(true);
    _window->hide();
    return TerminateLater;
}

void CNAppController::applicationWillTerminate() {
    CN_TRACE_SCOPE("-[CNAppController applicationWillTerminate:]");
    CNUserDefaults::standardUserDefaults()->synchronize();
    if (_autohide_cursor_timer && _autohide_cursor_timer->isValid()) _autohide_cursor_timer->invalidate();
    _autohide_cursor_timer.reset();
    showCursor();
    cleanup();
    _endFullScreen();
    platform::exitMovies();
}

void CNAppController::cleanup() {
    _autohide_cursor_timer.reset();
    // The media control works on the controllers below; it goes first.
    _mediaControl.reset();
    _stateAutosave.reset();
    // The history's last records are written before the store goes (a few seconds at most).
    _watchHistory.reset();
    _historyStore.reset();
    // The movie view lets go of its movie before the playlist that owns the movies goes.
    if (_view) _view->setMovie(nullptr);
    _subtitles.reset();
    _added_files.reset();
    _playlist.reset();
    _controller.reset();
}
