// The key map of CNMovieController. The map is fixed; the movie view offers every key-down and
// key-up event here first and handles a key-down itself when the answer is false (space plays
// or pauses, the plain arrows step one frame). Escape belongs to the main window.
//
// Modifiers: Alt is Option, Ctrl is Command, the logo key (Meta, Super) is Control.
//
//   0 1 2          half, normal, double size         f or 3   fit the screen
//   w or 4         fit the width                     h or 5   fit the height
//   + or =, -      one step bigger, smaller          c        controller bar on or off
//   s, Shift+s     next, previous subtitle stream    d, Shift+d  next, previous on-screen display
//   l, Shift+l     next, previous looping mode       m        mute on or off
//   Tab, Shift+Tab next, previous screen             Space    play, pause; normal speed when fast
//   Left, Right    while playing: fast rewind, fast forward (doubling, at most every 0.8 s when
//                  held); while paused: one frame back, forward (the movie view's own keys)
//   Ctrl+Left, Ctrl+Right   previous, next movie     Alt+Left, Alt+Right  beginning, end
//   Meta+Left, Meta+Right   jump backward, forward   Up, Down  volume up, down (held: every 0.2 s)
//
// Keys of our own beside that map, all otherwise unused:
//   , or <  and  . or >     jump backward, forward: the desktops of GNOME and KDE keep
//                           Meta+Left and Meta+Right for tiling windows, so the jumps need
//                           keys that reach the player there.
//   F1 or ?                 the help panel with this list.
//   a, Shift+a              next, previous audio track of the movie.
//   z, x                    the subtitles 0.1 s earlier, later (with Shift: 1 s), for the movie.
// resources/help.html lists every key for the user.

#include "control/movie_controller.h"

#include "app/app_controller.h"
#include "overlays/feedback_overlay.h"
#include "overlays/osd_overlay.h"
#include "platform/input.h"
#include "platform/localization.h"
#include "platform/log.h"
#include "platform/run_loop.h"
#include "platform/window_layer.h"
#include "playback/movie_view.h"
#include "playback/player_tracks.h"
#include "playlist/playlist_controller.h"
#include "subtitles/subtitles_controller.h"

#include <QKeyEvent>

namespace {

constexpr char16_t kUpArrow = 0xF700;
constexpr char16_t kDownArrow = 0xF701;
constexpr char16_t kLeftArrow = 0xF702;
constexpr char16_t kRightArrow = 0xF703;
constexpr char16_t kF1 = 0xF704;
// Milliseconds the subtitle keys move the subtitles by, without and with Shift.
constexpr int32_t kSubtitleDelayStep = 100;
constexpr int32_t kSubtitleDelayLargeStep = 1000;

}  // namespace

bool CNMovieController::fastPlayArrow(bool forward, bool isRepeat) {
    CNMovieView* view = movieView();
    if (!view || !view->isPlaying()) return false;  // paused: the movie view steps a frame
    std::optional<double>& last = forward ? _rightArrowTime : _leftArrowTime;
    const double now = platform::now();
    if (isRepeat && now - last.value_or(now) <= kArrowRepeatThrottle) return true;
    if (forward) {
        _fastForward(true);
    } else {
        _fastRewind(true);
    }
    last = now;
    return true;
}

bool CNMovieController::processKeyboardEvent(QKeyEvent* event) {
    if (!event) return false;
    if (event->type() == QEvent::KeyRelease) {
        // X11 reports a held key as releases and presses; only the real release ends a repetition.
        if (!event->isAutoRepeat()) stopRepeatingAction();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;

    const QString characters = platform::charactersIgnoringModifiers(event).toLower();
    const uint32_t modifiers = platform::modifierFlagsFromQt(static_cast<int>(event->modifiers()));
    const bool repeat = event->isAutoRepeat();
    CN_TRACE(QStringLiteral("CNMovieController: Key: 0x%1, Char: \"%2\", Mods: %3, Repeat: %4")
                 .arg(QString::number(event->nativeScanCode() & 0xFFFF, 16).toUpper().rightJustified(4, u'0'),
                      characters)
                 .arg(modifiers)
                 .arg(repeat ? 1 : 0));
    if (characters.isEmpty()) return false;

    const bool shift = (modifiers & platform::kShiftKeyMask) != 0;
    const bool command = (modifiers & platform::kCommandKeyMask) != 0;
    const bool option = (modifiers & platform::kAlternateKeyMask) != 0;
    const bool control = (modifiers & platform::kControlKeyMask) != 0;
    const int32_t direction = shift ? -1 : 1;
    CNMovieView* view = movieView();

    auto size = [&](int32_t mode, const char* text, bool repeats) {
        if (repeat && !repeats) return false;
        if (view) view->setMovieSize(mode, false);
        postFeedback(CNLocalizedString(text));
        return true;
    };

    switch (characters.at(0).unicode()) {
        case u'0':
            return size(CNMovieView::kSizeHalf, "Size: Half", false);
        case u'1':
            return size(CNMovieView::kSizeNormal, "Size: Normal", false);
        case u'2':
            return size(CNMovieView::kSizeDouble, "Size: Double", false);
        case u'3':
        case u'f':
            return size(CNMovieView::kSizeFull, "Size: Full", false);
        case u'4':
        case u'w':
            return size(CNMovieView::kSizeFitWidth, "Size: Fit Width", false);
        case u'5':
        case u'h':
            return size(CNMovieView::kSizeFitHeight, "Size: Fit Height", false);
        case u'+':
        case u'=':
            return size(CNMovieView::kSizeBigger, "Size: Bigger", true);
        case u'-':
            return size(CNMovieView::kSizeSmaller, "Size: Smaller", true);

        case u's':
            if (gAppController) {
                CNSubtitlesController* subtitles = gAppController->subtitles();
                subtitles->cycleSubtitles(direction);
                postFeedback(subtitles->currentInfoAsString());
            }
            return true;
        case u'd':
            CNOSDOverlay::sharedOSDOverlay()->cycleDisplays(direction);
            return true;
        case u'c':
            if (repeat) return true;
            if (view) {
                view->toggleController();
                postFeedback(view->isControllerVisible() ? CNLocalizedString("Controller: On")
                                                         : CNLocalizedString("Controller: Off"));
            }
            return true;
        case u'l':
            if (repeat) return true;
            if (gAppController) {
                CNPlaylistController* playlist = gAppController->playlist();
                playlist->toggleLooping(direction);
                postFeedback(playlist->loopingInfoAsString());
            }
            return true;
        case u'm':
            if (!repeat) _setVolumeCtrl(kCNVolumeToggleMute, true);
            return true;
        case u'\t':
            if (!repeat) performAction(shift ? kCNActionPreviousScreen : kCNActionNextScreen, true);
            return true;

        case u' ':
            // Normal play and pause are the movie view's; here only fast play ends.
            if (!view || !view->isPlaying() || view->rate() == 1.0f) return false;
            if (repeat) return true;
            postFeedback(CNLocalizedString("Movie: Play"));
            restoreNormalPlayback();
            return true;

        case kLeftArrow:
            if (command) {
                _prevNext(-1, true);
                return true;
            }
            if (option) {
                if (!repeat) _beginEnd(-1, true);
                return true;
            }
            if (control) {
                performAction(kCNActionJumpBackward, true);
                return true;
            }
            return fastPlayArrow(false, repeat);
        case kRightArrow:
            if (command) {
                if (!repeat) _prevNext(1, true);
                return true;
            }
            if (option) {
                if (!repeat) _beginEnd(1, true);
                return true;
            }
            if (control) {
                performAction(kCNActionJumpForward, true);
                return true;
            }
            return fastPlayArrow(true, repeat);
        case kUpArrow:
            if (repeat) return true;  // the repetition runs on its own timer
            if (option) {
                performAction(kCNActionOptionUp, true);
            } else {
                startRepeatingAction(kCNActionVolumeUp, kRepeatInterval, true);
            }
            return true;
        case kDownArrow:
            if (repeat) return true;
            if (option) {
                performAction(kCNActionOptionDown, true);
            } else {
                startRepeatingAction(kCNActionVolumeDown, kRepeatInterval, true);
            }
            return true;

        // Keys of our own (see the top of this file).
        case u',':
        case u'<':
            performAction(kCNActionJumpBackward, true);
            return true;
        case u'.':
        case u'>':
            performAction(kCNActionJumpForward, true);
            return true;
        case u'a':
            if (repeat) return true;
            if (CNPlayerTracks* tracks = view ? view->playerTracks() : nullptr) {
                tracks->cycleAudioTracks(direction);
                postFeedback(tracks->audioInfoAsString());
            }
            return true;
        case u'z':
        case u'x':
            if (gAppController) {
                CNSubtitlesController* subtitles = gAppController->subtitles();
                const int32_t step = shift ? kSubtitleDelayLargeStep : kSubtitleDelayStep;
                subtitles->moveSubtitles(characters.at(0) == u'z' ? -step : step);
                postFeedback(subtitles->delayInfoAsString());
            }
            return true;
        case kF1:
        case u'?':
            // After the key's handling: the panel runs its own modal loop.
            if (!repeat) {
                platform::RunLoop::performAfterDelay(this, 0, [] {
                    if (gAppController) gAppController->showHelp();
                });
            }
            return true;
        default:
            return false;
    }
}
