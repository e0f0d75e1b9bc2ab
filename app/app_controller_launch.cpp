// CNAppController, launch: the steps between the application's start and its first batch of
// files (the window fades in, the settings of the last run come back, the launch checks run).

#include "app/app_controller.h"
#include "platform/core/file_names.h"

#include "app/empty_player_hint.h"
#include "app/first_run.h"
#include "app/state_autosave.h"
#include "app/watch_history.h"
#include "control/movie_controller.h"
#include "overlays/osd_overlay.h"
#include "platform/core/application.h"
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
#include <QMenu>

#include <utility>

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
    if (!_keepsWatchHistory) return;
    _historyStore = std::make_unique<platform::HistoryStore>(historyFile());
    _watchHistory = std::make_unique<CNWatchHistory>(_historyStore.get(), _view, subtitles());
}

QString CNAppController::historyFile() {
    // The desktop's state folder ($XDG_STATE_HOME, else ~/.local/state).
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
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
    // Only a brightness the player set is given back: the user's own dimming stays.
    _brightnessScreen = windowScreen();
    _savedBrightness = CNScreen::brightness(_brightnessScreen);
    _brightnessForced = defaults->boolForKey(CNForceScreenBrightness);
    if (_brightnessForced)
        CNScreen::setBrightness(_brightnessScreen, defaults->floatForKey(CNScreenBrightness));
}

namespace {

bool isRegularFile(const QString& path) {
    struct stat st = {};
    return platform::FileNames::status(path, &st) && S_ISREG(st.st_mode);
}

}  // namespace

void CNAppController::applicationDidFinishLaunching() {
    // One movie file given: the player opens it and decodes its first picture while the window
    // fades in, so that the picture comes as soon as the playlist has it.
    if (_view && _added_files && _added_files->size() == 1 && !isURLString(_added_files->first()) &&
        isRegularFile(_added_files->first())) {
        const QList<QUrl> urls = CNURLLists::urlsWithPathStrings(*_added_files, supportedFileTypes());
        if (urls.size() == 1) _view->preloadMovie(urls.first());
    }
    const double delay = _window ? _window->fadingInInterval() : 0.0;
    platform::RunLoop::performAfterDelay(this, delay, [this] { finishLaunching(); });
}

void CNAppController::finishLaunching() {
    CN_TRACE_SCOPE("-[CNAppController finishLaunching]");
    // A quit during the fade-in ends the launch: nothing is opened or restored any more.
    if (platform::Application::shared()->isQuitting()) {
        CN_TRACE(QStringLiteral("CNAppController: Quitting before the launch finished."));
        return;
    }
    firstRun()->noteLaunch();
    auto* defaults = CNUserDefaults::standardUserDefaults();
    if (!_added_files || _added_files->isEmpty()) {
        runIdleSteps();
        CN_TRACE(QStringLiteral("CNAppController: No movie files to open ..."));
        actWithoutFiles();
    } else {
        // The movie the user opened comes first; the questions wait until the player is idle.
        _launchOpenedMovies = true;
        if (firstRun()->isFirstTimeConfigDue())
            CN_TRACE(QStringLiteral("CNAppController: First-run steps wait until the player is idle."));
    }
    // Launch is over before the collected files are handed over: files of another request that
    // arrive while they are (an alert about one of them is open) form a batch of their own.
    _is_launching = false;
    finishAddingFiles();
    if (_emptyHint) _emptyHint->update();
    if (defaults->boolForKey(CNOSDStateSave))
        CNOSDOverlay::sharedOSDOverlay()->setDisplayType(defaults->integerForKey(CNOSDStateSavedType));
    // The automatic version check never stands between the launch and its movie: it runs on a
    // later pass, once the movie has been handed over (and the Open panel has closed).
    if (shouldCheckLatestVersion()) {
        platform::RunLoop::performAfterDelay(this, 0, [this] {
            if (!platform::Application::shared()->isQuitting()) checkLatestVersion();
        });
    }
}

void CNAppController::runIdleSteps() {
    if (std::exchange(_idleStepsDone, true)) return;
    firstRun()->runFirstTimeConfig(!_launchOpenedMovies);
    askDonation();
}

void CNAppController::playlistDidFinish() {
    if (_is_launching) return;
    runIdleSteps();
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
