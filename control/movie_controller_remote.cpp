// CNMovieController: the remote control's buttons. Every event, pressed or released, first
// stops a running repetition; a press then acts as the table says, and a release does nothing
// more, so what a held button started ends with its release (a fast-play rate reached stays
// until play/pause).

#include "control/movie_controller.h"

#include "platform/core/log.h"
#include "playback/movie_view.h"

namespace {

// One button: its name in the log, and the action of a press while the movie plays and while
// it does not. An interval above 0 repeats the action at that interval while the button is
// held.
struct RemoteButtonMapping {
    const char* name;
    int32_t playingAction;
    double playingInterval;
    int32_t pausedAction;
    double pausedInterval;
};

using C = CNMovieController;

constexpr RemoteButtonMapping kRemoteButtons[] = {
    {"Volume Up", C::kCNActionVolumeUp, C::kRepeatInterval, C::kCNActionVolumeUp, C::kRepeatInterval},
    {"Volume Down", C::kCNActionVolumeDown, C::kRepeatInterval, C::kCNActionVolumeDown, C::kRepeatInterval},
    {"Menu", C::kCNActionNextSubtitles, 0, C::kCNActionNextSubtitles, 0},
    {"Play/Pause", C::kCNActionStartStop, 0, C::kCNActionStartStop, 0},
    {"Right", C::kCNActionJumpForward, 0, C::kCNActionJumpForward, 0},
    {"Left", C::kCNActionJumpBackward, 0, C::kCNActionJumpBackward, 0},
    {"Right holding", C::kCNActionFastForward, C::kFastPlayRepeatInterval, C::kCNActionStepForward,
     C::kRepeatInterval},
    {"Left holding", C::kCNActionFastRewind, C::kFastPlayRepeatInterval, C::kCNActionStepBackward,
     C::kRepeatInterval},
    {"Menu holding", C::kCNActionQuit, 0, C::kCNActionQuit, 0},
    {"Play (sleep mode)", C::kCNActionSleep, 0, C::kCNActionSleep, 0},
};

const RemoteButtonMapping* remoteButton(int32_t code) {
    constexpr auto count = static_cast<int32_t>(std::size(kRemoteButtons));
    return code >= 0 && code < count ? &kRemoteButtons[code] : nullptr;
}

}  // namespace

void CNMovieController::appleRemoteButton(int32_t buttonIdentifier, bool pressedDown) {
    stopRepeatingAction();
    const RemoteButtonMapping* button = remoteButton(buttonIdentifier);
    if (!button) {
        platform::logAlways(QStringLiteral("CNMovieController: Unmapped event for Apple Remote button %1")
                                .arg(buttonIdentifier));
    } else if (pressedDown) {
        CNMovieView* view = movieView();
        const bool playing = view && view->isPlaying();
        const int32_t action = playing ? button->playingAction : button->pausedAction;
        const double interval = playing ? button->playingInterval : button->pausedInterval;
        if (interval > 0) {
            startRepeatingAction(action, interval, true);
        } else {
            performAction(action, true);
        }
    }
    CN_TRACE(QStringLiteral("CNMovieController: Apple Remote Button: %1 %2")
                 .arg(button ? QString::fromLatin1(button->name) : QStringLiteral("Unknown"),
                      pressedDown ? QStringLiteral("(down)") : QStringLiteral("(up)")));
}

void CNMovieController::setAppleRemote(AppleRemote* remote) {
    if (remote == _appleRemote) return;
    disconnectAppleRemote();
    if (!remote || !remote->isRemoteAvailable()) return;
    _appleRemote = remote;
    remote->setOpenInExclusiveMode(true);
    remote->setListeningToRemote(true);
    remote->setDelegate(this);
}

void CNMovieController::disconnectAppleRemote() {
    if (!_appleRemote) return;
    _appleRemote->setListeningToRemote(false);
    _appleRemote->setOpenInExclusiveMode(false);
    if (_appleRemote->delegate() == this) _appleRemote->setDelegate(nullptr);
    _appleRemote = nullptr;
}
