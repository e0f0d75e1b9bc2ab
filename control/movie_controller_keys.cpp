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
//   t, Shift+t, Backspace   a tenth faster, slower, the movie's own speed (pitch kept).
//   Page Down, Page Up      next, previous chapter.
//   g, Shift+g              save the frame shown as a picture, without, with the subtitles.
//   Ctrl+z                  the subtitles synchronised to the movie's speech; again, or Escape
//                           while it works: cancelled (Escape quits only when nothing runs).
// resources/help.html (and its translations beside it) lists every key for the user.

#include "control/movie_controller.h"

#include "control/movie_controller_host.h"
#include "overlays/feedback_overlay.h"
#include "overlays/osd_overlay.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "platform/window/input.h"
#include "platform/window/window_layer.h"
#include "playback/movie_view.h"
#include "playback/player_tracks.h"
#include "playlist/playlist_controller.h"
#include "subtitling/subtitles_controller.h"

#include <QKeyEvent>

namespace {

constexpr char16_t kUpArrow = 0xF700;
constexpr char16_t kDownArrow = 0xF701;
constexpr char16_t kLeftArrow = 0xF702;
constexpr char16_t kRightArrow = 0xF703;
constexpr char16_t kF1 = 0xF704;
constexpr char16_t kPageUp = 0xF72C;
constexpr char16_t kPageDown = 0xF72D;
constexpr char16_t kBackspace = 0x7F;
constexpr char16_t kEscape = 0x1B;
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

    KeyPress key;
    key.shift = (modifiers & platform::kShiftKeyMask) != 0;
    key.command = (modifiers & platform::kCommandKeyMask) != 0;
    key.option = (modifiers & platform::kAlternateKeyMask) != 0;
    key.control = (modifiers & platform::kControlKeyMask) != 0;
    key.repeat = repeat;
    key.direction = key.shift ? -1 : 1;
    key.view = movieView();
    const char16_t first = characters.at(0).unicode();
    for (const KeyRow& row : keyTable()) {
        if (row.key == first) return row.handle(*this, key);
    }
    return false;
}

bool CNMovieController::_keySize(const KeyPress& key, int32_t mode, bool repeats) {
    if (key.repeat && !repeats) return false;
    _changeSize(key.view, mode);
    return true;
}

bool CNMovieController::_keyArrow(const KeyPress& key, int32_t direction) {
    if (key.command) {
        // The previous movie repeats while the key is held, the next one does not.
        if (direction < 0 || !key.repeat) _prevNext(direction, true);
        return true;
    }
    if (key.option) {
        if (!key.repeat) _beginEnd(direction, true);
        return true;
    }
    if (key.control) {
        performAction(direction < 0 ? kCNActionJumpBackward : kCNActionJumpForward, true);
        return true;
    }
    return fastPlayArrow(direction > 0, key.repeat);
}

bool CNMovieController::_keyVolume(const KeyPress& key, int32_t optionAction, int32_t volumeAction) {
    if (key.repeat) return true;  // the repetition runs on its own timer
    if (key.option) {
        performAction(optionAction, true);
    } else {
        startRepeatingAction(volumeAction, kRepeatInterval, true);
    }
    return true;
}

// The key map: the first character of a key (lower case) and what it does, with the key's
// modifiers and repeat. A character without a row is not handled.
std::span<const CNMovieController::KeyRow> CNMovieController::keyTable() {
    using C = CNMovieController;
    using K = KeyPress;
    static const KeyRow table[] = {
        {u'0', [](C& c, const K& k) { return c._keySize(k, CNMovieView::kSizeHalf, false); }},
        {u'1', [](C& c, const K& k) { return c._keySize(k, CNMovieView::kSizeNormal, false); }},
        {u'2', [](C& c, const K& k) { return c._keySize(k, CNMovieView::kSizeDouble, false); }},
        {u'3', [](C& c, const K& k) { return c._keySize(k, CNMovieView::kSizeFull, false); }},
        {u'f', [](C& c, const K& k) { return c._keySize(k, CNMovieView::kSizeFull, false); }},
        {u'4', [](C& c, const K& k) { return c._keySize(k, CNMovieView::kSizeFitWidth, false); }},
        {u'w', [](C& c, const K& k) { return c._keySize(k, CNMovieView::kSizeFitWidth, false); }},
        {u'5', [](C& c, const K& k) { return c._keySize(k, CNMovieView::kSizeFitHeight, false); }},
        {u'h', [](C& c, const K& k) { return c._keySize(k, CNMovieView::kSizeFitHeight, false); }},
        {u'+', [](C& c, const K& k) { return c._keySize(k, CNMovieView::kSizeBigger, true); }},
        {u'=', [](C& c, const K& k) { return c._keySize(k, CNMovieView::kSizeBigger, true); }},
        {u'-', [](C& c, const K& k) { return c._keySize(k, CNMovieView::kSizeSmaller, true); }},
        {u's',
         [](C& c, const K& k) {
             c._cycleSubtitles(k.direction, true);
             return true;
         }},
        {u'd',
         [](C&, const K& k) {
             CNOSDOverlay::sharedOSDOverlay()->cycleDisplays(k.direction);
             return true;
         }},
        {u'c',
         [](C& c, const K& k) {
             if (k.repeat) return true;
             if (k.view) {
                 k.view->toggleController();
                 c.postFeedback(k.view->isControllerVisible()
                                    ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Controller: On"))
                                    : CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Controller: Off")));
             }
             return true;
         }},
        {u'l',
         [](C& c, const K& k) {
             if (k.repeat) return true;
             if (c._host) {
                 CNPlaylistController* playlist = c._host->playlist();
                 playlist->toggleLooping(k.direction);
                 c.postFeedback(playlist->loopingInfoAsString());
             }
             return true;
         }},
        {u'm',
         [](C& c, const K& k) {
             if (!k.repeat) c._setVolumeCtrl(kCNVolumeToggleMute, true);
             return true;
         }},
        {u'\t',
         [](C& c, const K& k) {
             if (!k.repeat) c.performAction(k.shift ? kCNActionPreviousScreen : kCNActionNextScreen, true);
             return true;
         }},
        {u' ',
         [](C& c, const K& k) {
             // Normal play and pause are the movie view's; here only fast play ends.
             if (!k.view || !k.view->isPlaying() || k.view->rate() == 1.0f) return false;
             if (k.repeat) return true;
             c.postFeedback(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Movie: Play")));
             c.restoreNormalPlayback();
             return true;
         }},
        {kLeftArrow, [](C& c, const K& k) { return c._keyArrow(k, -1); }},
        {kRightArrow, [](C& c, const K& k) { return c._keyArrow(k, 1); }},
        {kUpArrow, [](C& c, const K& k) { return c._keyVolume(k, kCNActionOptionUp, kCNActionVolumeUp); }},
        {kDownArrow,
         [](C& c, const K& k) { return c._keyVolume(k, kCNActionOptionDown, kCNActionVolumeDown); }},
        // Keys of our own (see the top of this file).
        {u',',
         [](C& c, const K&) {
             c.performAction(kCNActionJumpBackward, true);
             return true;
         }},
        {u'<',
         [](C& c, const K&) {
             c.performAction(kCNActionJumpBackward, true);
             return true;
         }},
        {u'.',
         [](C& c, const K&) {
             c.performAction(kCNActionJumpForward, true);
             return true;
         }},
        {u'>',
         [](C& c, const K&) {
             c.performAction(kCNActionJumpForward, true);
             return true;
         }},
        {u'a', [](C& c, const K& k) { return c._keyAudio(k); }},
        {u'z', [](C& c, const K& k) { return k.command ? c._keySpeechSync(k) : c._keySubtitleDelay(k, -1); }},
        {kEscape, [](C& c, const K& k) { return c._keyEscape(k); }},
        {u'x', [](C& c, const K& k) { return c._keySubtitleDelay(k, 1); }},
        {u't', [](C& c, const K& k) { return c._keySpeed(k, k.direction); }},
        {kBackspace, [](C& c, const K& k) { return c._keySpeed(k, 0); }},
        {u'g', [](C& c, const K& k) { return c._keyScreenshot(k); }},
        {kPageDown, [](C& c, const K& k) { return c._keyChapter(k, 1); }},
        {kPageUp, [](C& c, const K& k) { return c._keyChapter(k, -1); }},
        {kF1, [](C& c, const K& k) { return c._keyHelp(k); }},
        {u'?', [](C& c, const K& k) { return c._keyHelp(k); }},
    };
    return table;
}

bool CNMovieController::_keyAudio(const KeyPress& key) {
    if (key.repeat) return true;
    if (CNPlayerTracks* tracks = key.view ? key.view->playerTracks() : nullptr) {
        tracks->cycleAudioTracks(key.direction);
        postFeedback(tracks->audioInfoAsString());
    }
    return true;
}

bool CNMovieController::_keySubtitleDelay(const KeyPress& key, int32_t direction) {
    if (!_host) return true;
    CNSubtitlesController* subtitles = _host->subtitles();
    subtitles->moveSubtitles(direction * (key.shift ? kSubtitleDelayLargeStep : kSubtitleDelayStep));
    postFeedback(subtitles->delayInfoAsString());
    return true;
}

bool CNMovieController::_keySpeechSync(const KeyPress& key) {
    if (!key.repeat) syncToSpeech(nullptr);
    return true;
}

bool CNMovieController::_keyEscape(const KeyPress&) {
    // Not handled otherwise: the main window's quit.
    return _host && _host->subtitles()->cancelSpeechSync();
}

bool CNMovieController::_keyHelp(const KeyPress& key) {
    // After the key's handling: the panel runs its own modal loop.
    if (!key.repeat) {
        platform::RunLoop::performAfterDelay(this, 0, [this] {
            if (_host) _host->showHelp();
        });
    }
    return true;
}
