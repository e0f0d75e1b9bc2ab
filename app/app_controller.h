#pragma once
// CNAppController: the application's delegate and the hub of the program. main() makes the one
// of a run on its stack (tests make their own); no global names it: the application reaches it
// as its delegate, and the parts below through the small interfaces it implements, given them
// when they are made. It brings the player up, collects the files the system asks it to open
// into batches for the playlist, follows activation and key status, hides the cursor after a
// delay, accepts drops, and shuts the player down after the main window's fade-out. It creates
// the playlist, subtitles and movie controllers lazily, once each, and owns them, and the main
// window when it makes it. Main thread only.
//
// One class in several files, one per section: app_controller.cpp (making, the lazy parts, the
// delegates and sources, panels, live settings), app_controller_launch.cpp,
// app_controller_opening.cpp, app_controller_activation.cpp, app_controller_termination.cpp,
// app_controller_window.cpp (full-screen mode, cursor, drag and drop),
// app_controller_state.cpp (saved state) and app_controller_first_run.cpp (first run, version).

#include "app/saved_state.h"
#include "control/movie_controller_host.h"
#include "overlays/osd_information_source.h"
#include "platform/core/application.h"
#include "platform/core/notification_center.h"
#include "platform/movie/movie_view_base.h"
#include "playback/playback_delegate.h"
#include "playlist/playlist_host.h"
#include "settings/live_settings.h"

#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <span>

class CNFirstRun;
class CNEmptyPlayerHint;
class CNFullScreenWindow;
class CNMainMenus;
class CNMovieView;
class CNPlaylistController;
class CNSubtitlesController;
class CNMediaControl;
class CNMovieController;
class CNPreferencesController;
class CNVersionCheck;
class CNStateAutosave;
class CNWatchHistory;
class QKeyEvent;
class QMenu;
class QMimeData;
class QScreen;
class QWidget;

namespace platform {
class HistoryStore;
class Panels;
class Timer;
}  // namespace platform

// The composition root: it makes the controllers, the main window and the shared overlays'
// sources, and is the host, delegate or source each of them reaches the others through.
class CNAppController : public platform::ApplicationDelegate,
                        public CNPlaybackDelegate,
                        public CNPlaylistHost,
                        public CNMovieControllerHost,
                        public CNOSDInformationSource {
  public:
    // Makes the playlist controller when it is first needed (tests give a fake); empty: the
    // real one.
    using PlaylistMaker = std::function<std::unique_ptr<CNPlaylistController>(CNPlaylistHost* host)>;

    // `panels` (not owned; it outlives the controller) shows the Open panel and the alerts, for
    // this controller and the real playlist it makes; without one, the dialogs on screen.
    explicit CNAppController(PlaylistMaker makePlaylist = {}, platform::Panels* panels = nullptr);
    ~CNAppController() override;
    CNAppController(const CNAppController&) = delete;
    CNAppController& operator=(const CNAppController&) = delete;

    // The main interface: the full-screen window with the movie view inside, the help panel and
    // the menus. Created by main() (tests may leave it out and give their own window, or choose
    // how the movie view shows its picture).
    // `screens` (the window system's by default) must outlive the window.
    void loadMainInterface(const platform::MovieViewBase::Presentation& presentation = {},
                           const platform::ScreenList& screens = platform::ScreenList::system());
    // Uses `window` (not owned; it must outlive this controller or be replaced first; null:
    // none) as the main window.
    void setWindow(CNFullScreenWindow* window);

    // Class operations.
    static QVariant objectForInfoDictionaryKey(const QString& key);
    static const QStringList& supportedFileTypes();

    // Accessors.
    CNFullScreenWindow* window() const override { return _window; }
    CNMovieView* movieView() const override { return _view; }
    QString screenshotFolder() const override;
    QMenu* playlistMenu() const override { return _playlistMenu; }
    QMenu* subtitlesMenu() const override { return _subtitlesMenu; }
    QMenu* movieMenu() const { return _movieMenu; }
    // The menu bar, the context menu and their menus; none before the main interface.
    CNMainMenus* menus() const { return _menus.get(); }
    CNEmptyPlayerHint* emptyPlayerHint() const { return _emptyHint.get(); }
    CNPlaylistController* playlist() override;
    CNSubtitlesController* subtitles() override;
    CNMovieController* controller();
    CNMediaControl* mediaControl() const { return _mediaControl.get(); }

    // Launch.
    void applicationWillFinishLaunching() override;
    void applicationDidFinishLaunching() override;
    void finishLaunching();

    // Opening.
    bool applicationOpenFile(const QString& path) override;
    void applicationOpenFiles(const QStringList& paths) override;
    void applicationOpenURLStrings(const QStringList& urls) override;
    void startAddingFiles();
    void finishAddingFiles();
    void doOpen() override;
    void doOpenURL(int type);

    // Activation and window.
    void applicationWillBecomeActive() override;
    void applicationDidBecomeActive() override;
    void applicationWillResignActive() override;
    void applicationDidChangeScreenParameters() override;
    void windowDidBecomeKey(QWidget* window) override;
    void windowDidResignKey(QWidget* window) override;
    bool windowShouldClose(QWidget* window);

    // Termination.
    TerminateReply applicationShouldTerminate() override;
    void applicationWillTerminate() override;
    void cleanup();

    // Full-screen mode.
    int _beginFullScreen();
    int _endFullScreen();

    // Cursor.
    void hideCursor();
    void showCursor();
    void scheduleCursorHide() override;
    void autohideCursor();

    // Drag and drop (the movie view forwards its drags here). `allowed` is a mask of the
    // platform::DragOperation values the source allows.
    int draggingEntered(const QMimeData* data, int allowed) override;
    int draggingUpdated(const QMimeData* data, int allowed) override {
        return draggingEntered(data, allowed);
    }
    bool performDragOperation(const QMimeData* data, int allowed) override;

    // Panels.
    void showHelp() override;
    // Shows the preferences window, loaded from the settings, centred above the main window.
    void showPreferences();
    CNPreferencesController* preferences() const { return _preferences.get(); }

    // Other.
    void keyDown(int keyCode, const QString& characters);
    // Follows the settings of liveSettings() as they change.
    void preferencesChanged(const platform::Notification& notification);
    static QStringList liveSettings();

    // The saved playback state ("CNSavedState"): saved at quit, and while the player runs at
    // each change of movie and every minute of playing, when "CNOnLaunchDefaultAction" is 1;
    // restored at a launch without files. restoreState answers whether a movie came back.
    void saveState();
    bool restoreState();
    CNStateAutosave* stateAutosave() const { return _stateAutosave.get(); }
    // Where each movie was left ($XDG_STATE_HOME/cinelle/history.sqlite), from launch to quit.
    CNWatchHistory* watchHistory() const { return _watchHistory.get(); }
    static QString historyFile();
    // Whether the launch makes the history (yes unless told otherwise before it): the
    // benchmarks set playback without it beside playback with it.
    void setKeepsWatchHistory(bool keeps) { _keepsWatchHistory = keeps; }

    // First-time configuration, donation prompt and version check (CNFirstRun and
    // CNVersionCheck do the work). `sender` is the control that asked; none for the automatic
    // calls at launch, and a check with a sender always ends with a dialog.
    void runFirstTimeConfig();
    void askDonation();
    void donate(const void* sender = nullptr);
    bool shouldCheckLatestVersion();
    void checkLatestVersion(const void* sender = nullptr);
    // Created with the program's own services on first use; tests may put others in place.
    CNFirstRun* firstRun();
    CNVersionCheck* versionCheck();
    void setFirstRun(std::unique_ptr<CNFirstRun> firstRun);
    void setVersionCheck(std::unique_ptr<CNVersionCheck> versionCheck);

    // State (tests and diagnostics).
    bool isLaunching() const { return _is_launching; }
    bool isAddingFiles() const { return _is_adding_files; }
    const QStringList* addedFiles() const { return _added_files.get(); }
    bool hasCursorTimer() const;

    // The movie view's and the main window's delegate: keys go to the movie controller's key
    // map, Escape and the playlist's automatic quit to its quit action.
    bool playbackKeyEvent(QKeyEvent* event) override;
    void movieViewWillChangeMovie() override;
    void quitWithFeedback() override;
    // The player is idle: the first-run steps a launch with movies left out come now.
    void playlistDidFinish() override;

    // What the on-screen display shows.
    int32_t movieTimeInSeconds() override;
    int32_t movieDurationInSeconds() override;
    QString chapterInfo() override;
    QString movieInfo() override;
    QString subtitlesInfo() override;
    QString loopingInfo() override;
    QString volumeInfo() override;

  private:
    // The subtitle view's style for the text subtitles the movie player draws.
    void _applyPlayerSubtitleStyle();
    static std::span<const CNLiveSetting<CNAppController>> liveSettingTable();
    void addURLs(const QList<QUrl>& urls, bool replace, bool start);
    // Converts a collected batch of paths and URL strings and hands it to the playlist; a folder
    // of the batch that holds no movie is reported (alert and log line), as one chosen in the
    // Open panel is.
    void handOverFiles(const QStringList& batch, bool replace);
    // Whether a command-line entry is a URL string (a scheme before "://", not a file URL).
    static bool isURLString(const QString& s);
    // The steps of the launch.
    void startStateAutosave();
    void applyLaunchSettings();
    void actWithoutFiles();
    // The first-time configuration and the donation prompt, when the player opens no movie.
    void runIdleSteps();
    CNSavedPlaybackState::Parts stateParts();
    void connectRemoteControls();
    void connectAppleRemote();
    QScreen* windowScreen() const;
    // Stops being the delegate of the window given last.
    void releaseWindowDelegate();

    std::unique_ptr<platform::Panels> _ownPanels;
    platform::Panels* _panels = nullptr;
    // The main window: the one loadMainInterface made (owned here), or one a test gave through
    // setWindow (its giver's).
    std::unique_ptr<CNFullScreenWindow> _ownWindow;
    CNFullScreenWindow* _window = nullptr;
    std::unique_ptr<QWidget> _helpPanel;                    // made by the first showHelp
    std::unique_ptr<CNPreferencesController> _preferences;  // made by the first showPreferences
    CNMovieView* _view = nullptr;
    // The menus are _menus's.
    QMenu* _movieMenu = nullptr;
    QMenu* _playlistMenu = nullptr;
    QMenu* _subtitlesMenu = nullptr;
    std::unique_ptr<CNMainMenus> _menus;
    std::unique_ptr<CNEmptyPlayerHint> _emptyHint;
    std::unique_ptr<CNPlaylistController> _playlist;
    std::unique_ptr<CNSubtitlesController> _subtitles;
    std::unique_ptr<CNMovieController> _controller;
    // Made at launch, let go at quit once the last state has been saved.
    std::unique_ptr<CNStateAutosave> _stateAutosave;
    std::unique_ptr<platform::HistoryStore> _historyStore;
    std::unique_ptr<CNWatchHistory> _watchHistory;  // before the store goes
    bool _keepsWatchHistory = true;
    bool _restoringState = false;  // the saved list is on its way (network URLs being probed)
    // The record the last run saved stays as it is until the launch's restore brought a movie
    // of it back or the user made a playlist: a quit before, or a restore that found none of
    // its files (a drive not mounted yet), saves nothing over it.
    bool _keepsSavedState = true;
    std::unique_ptr<CNMediaControl> _mediaControl;  // the desktop's media control, from launch
    bool _is_adding_files = false;
    bool _is_should_replace = true;
    std::unique_ptr<QStringList> _added_files;
    bool _pause_forced = false;
    bool _window_hidden = false;
    bool _is_launching = true;
    bool _launchOpenedMovies = false;  // files were given at launch: the help is not shown
    bool _idleStepsDone = false;       // the first-run steps come at most once a run
    std::shared_ptr<platform::Timer> _autohide_cursor_timer;
    float _savedBrightness = 1.0f;
    bool _brightnessForced = false;       // the launch set the brightness: it is given back at quit
    QPointer<QScreen> _brightnessScreen;  // the screen _savedBrightness was read from
    platform::Observers _observers;
    std::unique_ptr<CNFirstRun> _firstRun;
    std::unique_ptr<CNVersionCheck> _versionCheck;
    PlaylistMaker _makePlaylist;
    QList<QUrl> _draggedURLs;  // what the drag over the player carries, read as it passed
    // The window this controller is the delegate of, to let go of it at the end.
    QPointer<CNFullScreenWindow> _delegatingWindow;
};

// The packed system version the trace reports at start (0x1049); every behaviour that once
// depended on it is the modern one.
int CNSystemVersion();
