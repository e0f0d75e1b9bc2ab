#pragma once
// CNAppController: the application's delegate and the hub of the program. There is exactly
// one, reachable everywhere through gAppController. It brings the player up, collects the
// files the system asks it to open into batches for the playlist, follows activation and key
// status, hides the cursor after a delay, accepts drops, and shuts the player down after the
// main window's fade-out. It creates the playlist, subtitles and movie controllers lazily,
// once each, and owns them. Main thread only.

#include "platform/application.h"
#include "platform/notification_center.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class CNFullScreenWindow;
class CNMovieView;
class CNPlaylistController;
class CNSubtitlesController;
class CNMovieController;
class QMenu;
class QMimeData;
class QScreen;
class QWidget;

namespace platform {
class Panels;
class Timer;
}  // namespace platform

class CNAppController : public platform::ApplicationDelegate {
  public:
    // Drag operations, in the values the window system uses.
    enum DragOperation { kDragOperationNone = 0, kDragOperationCopy = 1, kDragOperationGeneric = 4 };

    // `panels` shows the Open panel and the alerts, for this controller and the playlist it
    // makes; it must outlive the controller. Without one, the dialogs on screen are used.
    explicit CNAppController(platform::Panels* panels = nullptr);
    ~CNAppController() override;
    CNAppController(const CNAppController&) = delete;
    CNAppController& operator=(const CNAppController&) = delete;

    // The main interface: the full-screen window with the movie view inside, the help panel and
    // the menus. Created by main() (tests may leave it out and give their own window).
    void loadMainInterface();
    void setWindow(CNFullScreenWindow* window);

    // Class operations.
    static QVariant objectForInfoDictionaryKey(const QString& key);
    static const QStringList& supportedFileTypes();

    // Accessors.
    CNFullScreenWindow* window() const { return _window; }
    CNMovieView* movieView() const { return _view; }
    QMenu* playlistMenu() const { return _playlistMenu; }
    QMenu* subtitlesMenu() const { return _subtitlesMenu; }
    QMenu* movieMenu() const { return _movieMenu; }
    CNPlaylistController* playlist();
    CNSubtitlesController* subtitles();
    CNMovieController* controller();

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
    void doOpen();
    void doOpenURL(int type);

    // Activation and window.
    void applicationWillBecomeActive() override;
    void applicationDidBecomeActive() override;
    void applicationWillResignActive() override;
    void applicationDidChangeScreenParameters() override;
    void windowDidBecomeKey(QWidget* window);
    void windowDidResignKey(QWidget* window);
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
    void scheduleCursorHide();
    void autohideCursor();

    // Drag and drop (the movie view forwards its drags here). `allowed` is a mask of the
    // DragOperation values the source allows.
    int draggingEntered(const QMimeData* data, int allowed);
    int draggingUpdated(const QMimeData* data, int allowed) { return draggingEntered(data, allowed); }
    bool performDragOperation(const QMimeData* data, int allowed);

    // Panels.
    void showHelp();
    void showPreferences();

    // Other.
    void keyDown(int keyCode, const QString& characters);
    void preferencesChanged(const platform::Notification& notification);

    // Saved state, first-run configuration, donation prompt and version check: their parts
    // are not in this build; the hooks stay so that launch and quit call them in order.
    void saveState();
    void restoreState();
    void runFirstTimeConfig();
    void askDonation();
    bool shouldCheckLatestVersion();
    void checkLatestVersion();

    // State (tests and diagnostics).
    bool isLaunching() const { return _is_launching; }
    bool isAddingFiles() const { return _is_adding_files; }
    const QStringList* addedFiles() const { return _added_files.get(); }
    bool hasCursorTimer() const;

    // Test hook: called instead of the playlist's addURLs:replace:start: when set.
    using AddURLsHook = std::function<void(const QList<QUrl>& urls, bool replace, bool start)>;
    void setAddURLsHookForTesting(AddURLsHook hook) { _addURLsHook = std::move(hook); }

  private:
    void addURLs(const QList<QUrl>& urls, bool replace, bool start);
    // Converts a collected batch of paths and URL strings and hands it to the playlist.
    void handOverFiles(const QStringList& batch, bool replace);
    QScreen* windowScreen() const;

    std::unique_ptr<platform::Panels> _ownPanels;
    platform::Panels* _panels = nullptr;
    CNFullScreenWindow* _window = nullptr;
    QWidget* _helpPanel = nullptr;
    CNMovieView* _view = nullptr;
    QMenu* _movieMenu = nullptr;
    QMenu* _playlistMenu = nullptr;
    QMenu* _subtitlesMenu = nullptr;
    std::unique_ptr<CNPlaylistController> _playlist;
    std::unique_ptr<CNSubtitlesController> _subtitles;
    std::unique_ptr<CNMovieController> _controller;
    bool _is_adding_files = false;
    bool _is_should_replace = true;
    std::unique_ptr<QStringList> _added_files;
    bool _pause_forced = false;
    bool _window_hidden = false;
    bool _is_launching = true;
    std::shared_ptr<platform::Timer> _autohide_cursor_timer;
    float _savedBrightness = 1.0f;
    bool _ownsWindow = false;
    platform::Observers _observers;
    AddURLsHook _addURLsHook;
};

// The one application controller.
extern CNAppController* gAppController;

// The packed system version (0x1020 means 10.2.0); always at least 0x1040 here.
int CNSystemVersion();
