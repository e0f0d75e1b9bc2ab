// CNAppController, launch: the steps between the application's start and its first batch of
// files (the window fades in, the settings of the last run come back, the launch checks run).

#include "app/app_controller.h"

#include "app/empty_player_hint.h"
#include "app/state_autosave.h"
#include "app/watch_history.h"
#include "control/movie_controller.h"
#include "overlays/osd_overlay.h"
#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_engine.h"
#include "platform/system/history_store.h"
#include "playback/full_screen_window.h"
#include "playback/movie_view.h"
#include "playback/screen_services.h"
#include "playlist/url_lists.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

void CNAppController::applicationWillFinishLaunching() {
    CN_TRACE_SCOPE("-[CNAppController applicationWillFinishLaunching:]");
    platform::enterMovies();
    _beginFullScreen();
    scheduleCursorHide();
    if (_window) {
        _window->makeKeyAndOrderFront();
        if (_view && !_view->hasFocus()) _view->setFocus();
    }
    subtitles();
    controller();
    startStateAutosave();
    applyLaunchSettings();
    if (_window) _window->show();
    // The remote and the desktop's media control (a call to the session bus) come once the
    // window has started fading in.
    connectRemoteControls();
}

// From launch on the state is saved after each change of movie and every minute of playing.
void CNAppController::startStateAutosave() {
    _stateAutosave = std::make_unique<CNStateAutosave>(
        [this] {
            saveState();
            // On disk at once: this copy is the one a crash leaves.
            CNUserDefaults::standardUserDefaults()->synchronize();
        },
        [this] { return _view && _view->isPlaying(); });
    _historyStore = std::make_unique<platform::HistoryStore>(historyFile());
    _watchHistory = std::make_unique<CNWatchHistory>(_historyStore.get(), _view, subtitles());
}

QString CNAppController::historyFile() {
    // The desktop's state folder ($XDG_STATE_HOME, else ~/.local/state).
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/cinelle/history.sqlite");
}

// The settings the launch applies once: the checked movie size, the saved volume, the forced
// brightness.
void CNAppController::applyLaunchSettings() {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    if (_movieMenu) {
        const int size = defaults->integerForKey(CNDefaultMovieSize);
        for (QAction* action : _movieMenu->actions()) {
            if (CNMovieController::menuCommand(action) == CNMovieController::kCNMenuChangeSize)
                action->setChecked(CNMovieController::menuTag(action) == size);
        }
    }
    if (_view && defaults->boolForKey(CNVolumeSave))
        _view->setVolume(defaults->floatForKey(CNVolumeSavedLevel));
    // The screen whose brightness is kept is the one given it back at quit, wherever the
    // window has gone meanwhile.
    _brightnessScreen = windowScreen();
    _savedBrightness = CNScreen::brightness(_brightnessScreen);
    if (defaults->boolForKey(CNForceScreenBrightness))
        CNScreen::setBrightness(_brightnessScreen, defaults->floatForKey(CNScreenBrightness));
}

void CNAppController::applicationDidFinishLaunching() {
    // One movie file given: the player opens it and decodes its first picture while the window
    // fades in, so that the picture comes as soon as the playlist has it.
    if (_view && _added_files && _added_files->size() == 1 && !isURLString(_added_files->first()) &&
        QFileInfo(_added_files->first()).isFile()) {
        const QList<QUrl> urls = CNURLLists::urlsWithPathStrings(*_added_files, supportedFileTypes());
        if (urls.size() == 1) _view->preloadMovie(urls.first());
    }
    const double delay = _window ? _window->fadingInInterval() : 0.0;
    platform::RunLoop::performAfterDelay(this, delay, [this] { finishLaunching(); });
}

void CNAppController::finishLaunching() {
    CN_TRACE_SCOPE("-[CNAppController finishLaunching]");
    runFirstTimeConfig();
    askDonation();
    if (shouldCheckLatestVersion()) checkLatestVersion();
    auto* defaults = CNUserDefaults::standardUserDefaults();
    if (!_added_files || _added_files->isEmpty()) {
        CN_TRACE(QStringLiteral("CNAppController: No movie files to open ..."));
        actWithoutFiles();
    }
    // Launch is over before the collected files are handed over: files of another request that
    // arrive while they are (an alert about one of them is open) form a batch of their own.
    _is_launching = false;
    finishAddingFiles();
    if (_emptyHint) _emptyHint->update();
    if (defaults->boolForKey(CNOSDStateSave))
        CNOSDOverlay::sharedOSDOverlay()->setDisplayType(defaults->integerForKey(CNOSDStateSavedType));
}

// A launch without files does what "CNOnLaunchDefaultAction" says: 1 resumes the saved playlist,
// 2 shows the Open panel, anything else nothing.
void CNAppController::actWithoutFiles() {
    switch (CNUserDefaults::standardUserDefaults()->integerForKey(CNOnLaunchDefaultAction)) {
        case 1:
            restoreState();
            break;
        case 2:
            doOpen();
            break;
        default:
            break;
    }
}
