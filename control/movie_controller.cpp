#include "control/movie_controller.h"

#include "control/movie_controller_host.h"
#include "control/power_actions.h"
#include "overlays/feedback_overlay.h"
#include "platform/core/application.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "platform/window/window_layer.h"
#include "playback/full_screen_window.h"
#include "playback/movie_view.h"
#include "playlist/playlist_controller.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitling/subtitles_controller.h"

#include <QPointer>

namespace {

QString number(long long value) {
    return QString::number(value);
}

// The position of the main window's screen in `screens`: the screen holding the window's
// centre, else the window system's screen of the window; 0 when neither is listed.
qsizetype indexOfWindowScreen(const QList<platform::Screen>& screens, const CNFullScreenWindow* window) {
    if (!window) return 0;
    const QPointF centre = window->frame().center();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i].frame.contains(centre)) return i;
    }
    // Reached when the centre lies in no listed frame, for instance when the window is partly off
    // the screens. Entries without a Qt screen are skipped, so they cannot match a window that has
    // none either.
    QScreen* qtScreen = window->screen();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i].qtScreen && screens[i].qtScreen == qtScreen) return i;
    }
    return 0;
}

// How long the feedback text takes to be fully up and seen.
double feedbackShowingTime() {
    CNFeedbackOverlay* overlay = CNFeedbackOverlay::sharedFeedbackOverlay();
    return overlay->fadingInInterval() + overlay->fadingDelayInterval();
}

}  // namespace

// Both the host and its movie view may be absent here; the view's actions then do nothing. The
// observers capture this and must be removed before the controller goes.
CNMovieController::CNMovieController(CNMovieControllerHost* host) : _host(host) {
    _forceMuted = false;
    _observers.add(CNPlaylistMovieChangedNotification,
                   [this](const platform::Notification& n) { currentMovieChanged(n); });
    _observers.add(CNMovieInterestingTimeNotification,
                   [this](const platform::Notification& n) { movieInterestingTime(n); });
    _observers.add(CNMovieViewSizeChangedNotification,
                   [this](const platform::Notification& n) { movieViewSizeChanged(n); });
    _observers.add(CNPlaylistChangedNotification,
                   [this](const platform::Notification& n) { playlistChanged(n); });
    _observers.add(platform::kWindowDidResizeNotification,
                   [this](const platform::Notification& n) { windowDidResize(n); });
    _repeatingAction = -1;
    _repeatingActionFeedback = false;
    _movieView = _host ? _host->movieView() : nullptr;
}

CNMovieController::~CNMovieController() {
    stopRepeatingAction();
    disconnectAppleRemote();
    // Drops the delayed requests made under this controller: the two steps of a screen change, a
    // sleep or a quit.
    platform::RunLoop::cancelPreviousPerformRequests(this);
    _observers.removeAll();
}

CNMovieView* CNMovieController::movieView() {
    // A controller made before the main interface takes the movie view once there is one.
    if (!_movieView && _host) _movieView = _host->movieView();
    return _movieView.data();
}

void CNMovieController::postFeedback(const QString& text) const {
    CNFeedbackOverlay::sharedFeedbackOverlay()->postFeedback(text);
}

// Dispatch

std::span<const CNMovieController::ActionRow> CNMovieController::actionTable() {
    using C = CNMovieController;
    // Static because the returned span only refers to the rows; a local array would be gone by the
    // time performAction reads it. Opposite actions share one method and differ in the 1 or -1
    // their row passes.
    static const ActionRow table[] = {
        {kCNActionStartStop, [](C& c, bool feedback) { c._startStop(feedback); }},
        {kCNActionFastRewind, [](C& c, bool feedback) { c._fastRewind(feedback); }},
        {kCNActionFastForward, [](C& c, bool feedback) { c._fastForward(feedback); }},
        {kCNActionStepBackward, [](C& c, bool feedback) { c._step(-1, feedback); }},
        {kCNActionStepForward, [](C& c, bool feedback) { c._step(1, feedback); }},
        {kCNActionJumpBackward, [](C& c, bool feedback) { c._jump(-1, feedback); }},
        {kCNActionJumpForward, [](C& c, bool feedback) { c._jump(1, feedback); }},
        {kCNActionVolumeUp, [](C& c, bool feedback) { c._setVolumeCtrl(kCNVolumeUp, feedback); }},
        {kCNActionVolumeDown, [](C& c, bool feedback) { c._setVolumeCtrl(kCNVolumeDown, feedback); }},
        {kCNActionNextSubtitles, [](C& c, bool feedback) { c._cycleSubtitles(1, feedback); }},
        {kCNActionPreviousSubtitles, [](C& c, bool feedback) { c._cycleSubtitles(-1, feedback); }},
        {kCNActionNextScreen, [](C& c, bool feedback) { c._switchScreen(1, feedback); }},
        {kCNActionPreviousScreen, [](C& c, bool feedback) { c._switchScreen(-1, feedback); }},
        {kCNActionSleep, [](C& c, bool feedback) { c._sleep(feedback); }},
        {kCNActionQuit, [](C& c, bool feedback) { c._quit(feedback); }},
    };
    return table;
}

void CNMovieController::performAction(int32_t action, bool feedback) {
    for (const ActionRow& row : actionTable()) {
        if (row.action == action) {
            row.run(*this, feedback);
            return;
        }
    }
    // Any other code has no effect.
}

void CNMovieController::_cycleSubtitles(int32_t direction, bool feedback) {
    if (!_host) return;
    CNSubtitlesController* subtitles = _host->subtitles();
    subtitles->cycleSubtitles(direction);
    // Read after the cycling, so the text names the new choice.
    if (feedback) postFeedback(subtitles->currentInfoAsString());
}

// Repeating actions

void CNMovieController::startRepeatingAction(int32_t action, double interval, bool feedback) {
    // Ends any earlier repetition first, so at most one timer runs. The action and its feedback
    // flag are then stored before the timer fires, because repeatingActionTimer reads them from
    // the fields.
    stopRepeatingAction();
    _repeatingAction = action;
    _repeatingActionFeedback = feedback;
    _repeatingActionTimer = platform::Timer::scheduledTimer(
        interval, true, [this](platform::Timer& t) { repeatingActionTimer(t); });
    // Once at once, then once per interval. The action may stop the repetition itself.
    std::shared_ptr<platform::Timer> timer = _repeatingActionTimer;
    // The local reference keeps the timer alive during this call: if the action calls
    // stopRepeatingAction, the field is reset while the timer is still running its callback.
    timer->fire();
}

void CNMovieController::stopRepeatingAction() {
    if (!_repeatingActionTimer) return;
    // Invalidating ends the firing even if another reference exists, such as the one held in
    // startRepeatingAction; resetting the field alone would not.
    _repeatingActionTimer->invalidate();
    _repeatingActionTimer.reset();
}

void CNMovieController::repeatingActionTimer(platform::Timer&) {
    performAction(_repeatingAction, _repeatingActionFeedback);
}

bool CNMovieController::isRepeating() const {
    return _repeatingActionTimer && _repeatingActionTimer->isValid();
}

// Forced mute

void CNMovieController::setForceMuted(bool muted) {
    // The flag means that the mute belongs to this controller, not merely that the view is muted.
    // A request equal to the flag leaves the view untouched, even if its mute was changed
    // elsewhere meanwhile.
    if (muted == _forceMuted) return;
    if (CNMovieView* view = movieView()) view->setMuted(muted);
    _forceMuted = muted;
}

// Volume

void CNMovieController::_setVolumeCtrl(int32_t control, bool feedback) {
    CNMovieView* view = movieView();
    if (!view) return;
    if (control == kCNVolumeToggleMute) {
        view->setMuted(!view->isMuted());
        if (feedback) postFeedback(view->mutedInfoAsString());
        return;
    }
    const float v = view->volume();
    const double d = static_cast<double>(v);
    if (view->isMuted()) {
        // This holds for the full and silent controls too: while muted, they leave the level as it
        // is.
        view->setMuted(false);  // a volume key while muted only brings the sound back
    } else {
        float level = v;
        switch (control) {
            case kCNVolumeUp:
                // Steps grow with the level: 0.05 goes to 0.06, 0.5 to 0.6 and 2.0 to 2.25. The
                // limits lie just below 0.1 and 2.0 because repeated float additions may end
                // slightly short of them; a level of 0.0999 still takes the 0.1 step.
                level = v + (d <= 0.099 ? 0.01f : (d <= 1.99 ? 0.1f : 0.25f));
                break;
            case kCNVolumeDown:
                // Here the limits lie just above the round values, so that the way down mirrors
                // the way up: 2.25 goes to 2.0, then 1.9, and 0.1 goes to 0.09. Below 0.01 the
                // result would turn negative and is set to 0.
                level = v - (d < 0.11 ? 0.01f : (d < 2.1 ? 0.1f : 0.25f));
                if (level < 0.0f) level = 0.0f;
                break;
            case kCNVolumeFull:
                // Only ever raises the level: 0.4 becomes 1.0, while 1.5 stays.
                level = v < 1.0f ? 1.0f : v;
                break;
            case kCNVolumeSilent:
                level = std::min(0.0f, v);
                break;
            default:
                break;
        }
        view->setVolume(level);
    }
    if (feedback) postFeedback(view->volumeInfoAsString());
}

// Fast play

void CNMovieController::_fastForward(bool feedback) {
    CNMovieView* view = movieView();
    if (!view) return;
    const float r = view->rate();
    float rate = r;
    // A rewinding movie, or any rate below 1, starts at 2. Further presses double it: 1, 2, 4 and
    // so on up to 128, where it stays.
    if (r < 1.0f) {
        rate = 2.0f;
    } else if (r < 128.0f) {
        rate = 2.0f * r;
    }
    // A mute that is already on is not claimed as forced, so the user's own mute outlasts fast
    // play. If the sound was brought back during fast play, the flag is still set and the next
    // speed step leaves the sound on.
    if (!view->isMuted()) setForceMuted(true);
    if (feedback)
        postFeedback(
            CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Fast Forward x%d")),
                               {number(static_cast<int>(rate))}));
    view->setRate(rate);
    CN_TRACE(QStringLiteral("CNMovieController: Fast Forward with rate: x%1").arg(static_cast<int>(rate)));
}

void CNMovieController::_fastRewind(bool feedback) {
    CNMovieView* view = movieView();
    if (!view) return;
    const float r = view->rate();
    float rate = r;
    // Any forward rate turns straight to -2, so a press at 16 gives -2 and not -16. Later presses
    // double it down to -128, where it stays. The text and the trace show the rate without its
    // sign.
    if (r > 0.0f) {
        rate = -2.0f;
    } else if (r > -128.0f) {
        rate = 2.0f * r;
    }
    if (!view->isMuted()) setForceMuted(true);
    if (feedback)
        postFeedback(
            CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Fast Rewind x%d")),
                               {number(static_cast<int>(-rate))}));
    view->setRate(rate);
    CN_TRACE(QStringLiteral("CNMovieController: Fast Rewind with rate: x%1").arg(static_cast<int>(-rate)));
}

void CNMovieController::restoreNormalPlayback() {
    CNMovieView* view = movieView();
    if (!view) return;
    view->setRate(1.0f);
    CN_TRACE(QStringLiteral("CNMovieController: Restoring normal playback."));
    // Done after the rate is back to 1, so no sound is let through at the fast speed.
    if (_forceMuted) setForceMuted(false);
}

// Play and pause

void CNMovieController::_startStop(bool feedback) {
    CNMovieView* view = movieView();
    if (!view) return;
    // Three cases: at x8 a press returns to normal speed and the movie plays on, the next press
    // pauses it, and a third starts it again. The fast case must be tested first, since the movie
    // counts as playing there too.
    if (view->isPlaying() && view->rate() != 1.0f) {
        restoreNormalPlayback();
        if (_host) _host->scheduleCursorHide();
    } else if (view->isPlaying()) {
        view->stop();
    } else {
        view->start();
        if (_host) _host->scheduleCursorHide();
    }
    // Asks the view after the change, so leaving fast play reads as Play, and a movie that did not
    // start reads as Pause.
    if (feedback)
        postFeedback(view->isPlaying() ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Movie: Play"))
                                       : CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Movie: Pause")));
}

// Step, jump, beginning and end, previous and next

void CNMovieController::_step(int32_t direction, bool feedback) {
    CNMovieView* view = movieView();
    if (!view) return;
    if (direction == 1) {
        view->stepForward();
        if (feedback) postFeedback(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Step Forward")));
    } else if (direction == -1) {
        view->stepBack();
        if (feedback) postFeedback(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Step Backward")));
    }
}

void CNMovieController::_jump(int32_t direction, bool feedback) {
    CNMovieView* view = movieView();
    if (!view) return;
    // Whole seconds, read at each jump, so a changed preference applies from the next press.
    const long long interval = CNUserDefaults::standardUserDefaults()->integerForKey(CNJumpInterval);
    view->jump(direction, static_cast<double>(interval));
    if (feedback) {
        postFeedback(CNStringWithFormat(
            direction == -1 ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Jump Backward %d s"))
                            : CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Jump Forward %d s")),
            {number(interval)}));
    }
}

void CNMovieController::_beginEnd(int32_t direction, bool feedback) {
    CNMovieView* view = movieView();
    if (!view) return;
    if (direction == 1) {
        if (feedback) postFeedback(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Movie: End")));
        view->gotoEnd();
    } else if (direction == -1) {
        if (feedback) postFeedback(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Movie: Beginning")));
        view->gotoBeginning();
    }
}

void CNMovieController::_prevNext(int32_t direction, bool feedback) {
    // Other directions are refused here because the branch below takes everything but 1 as
    // previous.
    if (!_host || (direction != 1 && direction != -1)) return;
    CNPlaylistController* playlist = _host->playlist();
    if (direction == 1) {
        playlist->playNext();
    } else {
        playlist->playPrevious();
    }
    if (feedback) {
        // The movie current now: the end-of-list rule may have kept or restarted the list.
        postFeedback(CNStringWithFormat(
            direction == 1 ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Next: %@"))
                           : CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Previous: %@")),
            {_host->playlist()->currentInfoAsString()}));
    }
}

// Screens

void CNMovieController::_switchScreen(int32_t direction, bool feedback) {
    if (direction != 1 && direction != -1) return;
    CNFullScreenWindow* window = _host ? _host->window() : nullptr;
    const QList<platform::Screen> screens =
        (window ? window->screens() : platform::ScreenList::system()).screens();
    const qsizetype count = screens.size();
    if (count < 2 || !_host) return;
    const qsizetype start = indexOfWindowScreen(screens, window);
    qsizetype i = start;
    for (;;) {
        // The walk wraps at both ends. With three screens, going forward from 2 gives 3 and then
        // 0; going back from 0 gives -1 and then 2. Entries that are not device screens are passed
        // over.
        i += direction;
        if (i == -1) {
            i = count - 1;
        } else if (i >= count) {
            i = 0;
        }
        if (screens[i].isDeviceScreen) break;
        if (i == start) return;  // no other real screen
    }
    // Stored at once, ahead of the delayed move, and also when there is no window to move.
    CNUserDefaults::standardUserDefaults()->setInteger(i, CNMainWindowScreen);
    const double delay = feedback ? feedbackShowingTime() + 0.1 : 0.0;
    if (window) {
        // The feedback is seen first, then the window fades out and comes back on the new screen.
        QPointer<CNFullScreenWindow> target(window);
        // Copied, because the list is gone when the delayed step runs. The window is held by a
        // guarded pointer, which turns null if the window is destroyed during the wait.
        const platform::Screen screen = screens[i];
        platform::RunLoop::performAfterDelay(this, delay, [target] {
            if (CNFullScreenWindow* w = target.data()) w->hide();
        });
        // The window changes screen only once its fade-out has had time to finish. With a showing
        // time of 1.0 s and a fade of 0.5 s, hiding begins at 1.1 s and the new screen is taken at
        // 1.6 s.
        platform::RunLoop::performAfterDelay(this, delay + window->fadingOutInterval(), [target, screen] {
            if (CNFullScreenWindow* w = target.data()) w->adoptScreen(&screen);
        });
    }
    if (feedback)
        postFeedback(direction == 1
                         ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Screen: Next"))
                         : CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Screen: Previous")));
}

// Sleep and quit

void CNMovieController::_sleep(bool feedback) {
    const double delay = feedbackShowingTime();
    // The login manager answers later; a refusal (none on the system) is said on the screen.
    platform::RunLoop::performAfterDelay(this, delay, [] {
        CNPowerActions::sleep([](bool accepted, const QString&) {
            if (!accepted)
                CNFeedbackOverlay::sharedFeedbackOverlay()->postFeedback(
                    CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Sleep is not available")));
        });
    });
    if (feedback) postFeedback(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Sleep")));
}

void CNMovieController::_quit(bool feedback) {
    // Without feedback there is no text to wait for, so the delay is zero.
    const double delay = feedback ? feedbackShowingTime() : 0.0;
    // Terminating releases this controller: the request touches nothing of it.
    platform::RunLoop::performAfterDelay(this, delay, [] { platform::Application::shared()->terminate(); });
    if (feedback) postFeedback(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Quit")));
}
