// MoviePlayer's frame steps: the queue of steps given faster than mpv makes them.

#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_player.h"

#include <mpv/client.h>

namespace platform {

void MoviePlayer::step(int direction) {
    if (!_movie) return;
    stop();
    const int32_t rate = direction > 0 ? kFixedOne : -kFixedOne;
    if (!_loaded) {
        const int32_t next = _movie->nextVideoFrameTime(currentTime(), rate);
        if (next >= 0) _pendingTime = next;
        return;
    }
    if (!_movie->hasVideo()) return;  // mpv steps pictures only
    _steps.push_back(direction > 0 ? 1 : -1);
    startNextStep();
}

void MoviePlayer::startNextStep() {
    if (_stepPhase != StepPhase::kIdle || _steps.empty() || !_loaded || _seeking || !_mpv) return;
    _stepPhase = StepPhase::kReadingTime;
    if (_stepWatchdog) _stepWatchdog->invalidate();
    mpv_get_property_async(_mpv.get(), kStepReply | ++_stepRequests, "time-pos", MPV_FORMAT_DOUBLE);
    _stepWatchdog = Timer::scheduledTimer(kStepWatchdog, false, [this](Timer&) {
        CN_TRACE(QStringLiteral("MoviePlayer: a frame step had no answer from mpv; the next one goes on"));
        stepEnded();
        startNextStep();
    });
}

void MoviePlayer::stepTimeRead(uint64_t replyId, std::optional<int32_t> time) {
    if (replyId != (kStepReply | _stepRequests) || _stepPhase != StepPhase::kReadingTime) return;
    _stepPhase = StepPhase::kIdle;
    if (time) _time = *time;
    // A seek given since waits for its end, which starts the step then.
    if (_seeking || _steps.empty()) {
        stepEnded();
        return;
    }
    const int direction = _steps.front();
    _steps.pop_front();
    if (direction > 0) {
        if (_eof) {
            // At the end already: there is no frame to step to.
            stepEnded();
            startNextStep();
            return;
        }
        _stepPhase = StepPhase::kForward;
        _stepFrom = _time;
        command({"frame-step"}, kStepReply | _stepRequests);
    } else {
        // A step back is a seek for mpv: it ends with the seeks.
        _stepPhase = StepPhase::kBackward;
        _seeking = true;
        ++_seeksIssued;
        command({"frame-back-step"}, kSeekReply | _seeksIssued);
    }
}

void MoviePlayer::stepEnded() {
    _stepPhase = StepPhase::kIdle;
    if (_stepWatchdog) _stepWatchdog->invalidate();
    _stepWatchdog.reset();
}

void MoviePlayer::resetSteps() {
    _steps.clear();
    _stepPhase = StepPhase::kIdle;
    ++_stepRequests;  // a time read still on its way is forgotten
    _seeking = false;
    if (_stepWatchdog) _stepWatchdog->invalidate();
    _stepWatchdog.reset();
}

}  // namespace platform
