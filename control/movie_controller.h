#pragma once
// CNMovieController: turns user commands into changes of playback. The keyboard, the remote
// control, the Escape key of the main window and the playlist's automatic quit reach it;
// commands that several inputs share are the action codes below, executed by performAction,
// and each answers with a short text in the shared feedback overlay. It repeats an action on a
// timer while a key or a remote button is held, and mutes the sound while the movie plays fast
// (forced mute).
//
// The application controller creates the one instance lazily and is its host: the controller
// works on the host's movie view (not owned), playlist and subtitles controller. Main thread only: key
// events, the repeat timer and the delayed performs of screen switching, sleep and quit all run there.
//
// The key map (processKeyboardEvent) lives in movie_controller_keys.cpp, the remote map
// (appleRemoteButton) in movie_controller_remote.cpp; the menu commands, their validation, the
// rebuilding of the playlist and subtitles menus and the main window's handlers in
// movie_controller_menus.cpp.

#include "control/apple_remote.h"
#include "platform/core/notification_center.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class CNMovieControllerHost;
class CNMovieView;
class QAction;
class QMenu;
class QKeyEvent;
class QWidget;

namespace platform {
class Timer;
}

class CNMovieController : public AppleRemoteDelegate {
  public:
    // Action codes. Codes 0 to 32 without a name here do nothing; so does any other value.
    enum Action : int32_t {
        kCNActionStartStop = 0,
        kCNActionFastRewind = 1,
        kCNActionFastForward = 2,
        kCNActionStepBackward = 3,
        kCNActionStepForward = 4,
        kCNActionJumpBackward = 5,
        kCNActionJumpForward = 6,
        kCNActionVolumeUp = 19,
        kCNActionVolumeDown = 20,
        kCNActionOptionUp = 21,    // sent by Alt+Up; no effect
        kCNActionOptionDown = 22,  // sent by Alt+Down; no effect
        kCNActionNextSubtitles = 24,
        kCNActionPreviousSubtitles = 25,
        kCNActionNextScreen = 29,
        kCNActionPreviousScreen = 30,
        kCNActionSleep = 31,
        kCNActionQuit = 32,
    };
    // Volume control codes of _setVolumeCtrl.
    enum VolumeControl : int32_t {
        kCNVolumeUp = 0,
        kCNVolumeDown = 1,
        kCNVolumeFull = 2,
        kCNVolumeSilent = 3,
        kCNVolumeToggleMute = 4,
    };
    // Repeat intervals: volume and stepping, and fast play from a held button.
    static constexpr double kRepeatInterval = 0.2;
    static constexpr double kFastPlayRepeatInterval = 0.99;
    // A held plain arrow doubles the fast-play rate at most this often.
    static constexpr double kArrowRepeatThrottle = 0.8;

    // `host` (not owned; null: no movie view, playlist or subtitles) outlives the controller.
    explicit CNMovieController(CNMovieControllerHost* host);
    ~CNMovieController() override;
    CNMovieController(const CNMovieController&) = delete;
    CNMovieController& operator=(const CNMovieController&) = delete;

    // Executes one action code; with `feedback` the action's text is shown.
    void performAction(int32_t action, bool feedback);

    // Performs `action` now and then every `interval` seconds until stopped, replacing any
    // running repetition.
    void startRepeatingAction(int32_t action, double interval, bool feedback);
    void stopRepeatingAction();
    void repeatingActionTimer(platform::Timer& timer);
    bool isRepeating() const;
    int32_t repeatingAction() const { return _repeatingAction; }

    // The sound was muted by fast play and is unmuted when normal playback comes back. Setting
    // a new value mutes or unmutes the movie view.
    bool forceMuted() const { return _forceMuted; }
    void setForceMuted(bool muted);

    // A key-down or key-up event from the movie view; true when handled. Keys not handled get
    // the movie view's own handling.
    bool processKeyboardEvent(QKeyEvent* event);

    // A button of the remote control, pressed or released (the remote map).
    void appleRemoteButton(int32_t buttonIdentifier, bool pressedDown) override;
    // Listens to `remote` (exclusively) as its delegate when it has a receiver; the controller
    // lets go of it again when destroyed or given another. Not owned.
    void setAppleRemote(AppleRemote* remote);
    AppleRemote* appleRemote() const { return _appleRemote; }

    // The private actions.
    void _setVolumeCtrl(int32_t control, bool feedback);
    void _fastForward(bool feedback);
    void _fastRewind(bool feedback);
    void _startStop(bool feedback);
    void _step(int32_t direction, bool feedback);
    void _jump(int32_t direction, bool feedback);
    void _beginEnd(int32_t direction, bool feedback);
    void _prevNext(int32_t direction, bool feedback);
    void _cycleSubtitles(int32_t direction, bool feedback);
    void _switchScreen(int32_t direction, bool feedback);
    void _sleep(bool feedback);
    void _quit(bool feedback);

    // Notification handlers. The playlist and subtitles menus are rebuilt from the first two
    // where the menus exist; the last two are registered and do nothing.
    void currentMovieChanged(const platform::Notification& notification);
    void playlistChanged(const platform::Notification& notification);
    void movieInterestingTime(const platform::Notification& notification);
    void movieViewSizeChanged(const platform::Notification& notification);

    // Menu commands. An item of the player's menus carries its command (setMenuCommand) and its
    // argument, the tag, in its data.
    enum MenuCommand : int32_t {
        kCNMenuNone = 0,
        kCNMenuChangeSize,         // tag: size mode
        kCNMenuChangeVolume,       // tag: volume control
        kCNMenuChangeLooping,      // tag: looping mode
        kCNMenuPlayPrevNext,       // tag: 1 next, -1 previous movie
        kCNMenuJump,               // tag: 1 forward, -1 backward
        kCNMenuBeginningEnd,       // tag: 1 end, -1 beginning
        kCNMenuFastForwardRewind,  // tag: 1 forward, -1 backward (a frame step while paused)
        kCNMenuStartStop,          // play, pause, or back to normal speed
        kCNMenuChangeMovie,        // tag: index in the playlist
        kCNMenuChangeSubtitles,    // tag: index of a stream of the movie; -1 off
        kCNMenuToggleController,   // the controller bar on or off
        kCNMenuSyncToSpeech,       // the subtitles' synchronisation to speech, or its cancel
    };
    // Gives `item` its command and tag.
    static void setMenuCommand(QAction* item, MenuCommand command, int32_t tag = 0);
    // The command of `item`, kCNMenuNone for items of other targets.
    static MenuCommand menuCommand(const QAction* item);
    static int32_t menuTag(const QAction* item);
    // Runs the command of `item`; false when it has none of this controller's commands.
    bool performMenuCommand(QAction* item);
    void changeSize(QAction* sender);
    void changeVolume(QAction* sender);
    void changeLooping(QAction* sender);
    void playPrevNext(QAction* sender);
    void jump(QAction* sender);
    void beginningEnd(QAction* sender);
    void fastForwardRewind(QAction* sender);
    void startStop(QAction* sender);
    void changeMovie(QAction* sender);
    void changeSubtitles(QAction* sender);
    void toggleController(QAction* sender);
    void syncToSpeech(QAction* sender);
    // Whether `item` is enabled; sets its check mark and, for the play and fast-play items, its
    // title from the present state.
    bool validateMenuItem(QAction* item);
    // Brings the items of `menu` up to date before it opens: the Playlist menu is made then (a
    // list of thousands of movies costs no menu items until it is looked at).
    void updateMenu(QMenu* menu);

    // The main window's handlers: key status goes on to the host; a change of the window's size
    // lays out its edge zones again and refits the movie in its size mode.
    void windowDidBecomeKey(QWidget* window);
    void windowDidResignKey(QWidget* window);
    void windowDidResize(const platform::Notification& notification);

  private:
    // An action code and what it does.
    struct ActionRow {
        int32_t action;
        void (*run)(CNMovieController& controller, bool feedback);
    };
    static std::span<const ActionRow> actionTable();
    // A menu command, what it does and how its items are validated.
    struct MenuRow {
        MenuCommand command;
        void (*run)(CNMovieController& controller, QAction* item);
        bool (*validate)(CNMovieController& controller, QAction* item);
    };
    static std::span<const MenuRow> menuTable();
    // A key press as the key map reads it.
    struct KeyPress {
        bool shift = false;
        bool command = false;
        bool option = false;
        bool control = false;
        bool repeat = false;
        int32_t direction = 1;  // -1 with Shift
        CNMovieView* view = nullptr;
    };
    // A character of the key map and its handler; true when the key was handled.
    struct KeyRow {
        char16_t key;
        bool (*handle)(CNMovieController& controller, const KeyPress& key);
    };
    static std::span<const KeyRow> keyTable();
    bool _keySize(const KeyPress& key, int32_t mode, const char* text, bool repeats);
    bool _keyArrow(const KeyPress& key, int32_t direction);
    bool _keyVolume(const KeyPress& key, int32_t optionAction, int32_t volumeAction);
    bool _keyHelp(const KeyPress& key);
    // The next or previous audio track; the subtitles `direction` steps later.
    bool _keyAudio(const KeyPress& key);
    bool _keySubtitleDelay(const KeyPress& key, int32_t direction);
    // Ctrl+z: the synchronisation to speech; Escape: its cancel while it runs.
    bool _keySpeechSync(const KeyPress& key);
    bool _keyEscape(const KeyPress& key);
    CNMovieView* movieView();
    void postFeedback(const QString& text) const;
    void restoreNormalPlayback();
    // The plain arrows' fast play, throttled while the key is held.
    bool fastPlayArrow(bool forward, bool isRepeat);
    void disconnectAppleRemote();

    CNMovieControllerHost* _host = nullptr;
    QPointer<CNMovieView> _movieView;
    bool _forceMuted = false;
    bool _playlistMenuStale = false;  // the list changed since the Playlist menu was made
    std::shared_ptr<platform::Timer> _repeatingActionTimer;
    int32_t _repeatingAction = -1;
    bool _repeatingActionFeedback = false;
    // The last fast-play step of the left and the right arrow; none counts as just now.
    std::optional<double> _leftArrowTime;
    std::optional<double> _rightArrowTime;
    platform::Observers _observers;
    AppleRemote* _appleRemote = nullptr;
};
