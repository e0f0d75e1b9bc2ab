// The MoviePlayer's side of mpv's events: drained on the main thread when mpv wakes it, each
// handed to the step for its kind.

#include "platform/movie/movie_player.h"

#include "platform/core/log.h"
#include "platform/movie/movie_player_tracks.h"

#include <cmath>

#include <mpv/client.h>

namespace platform {
namespace {

int32_t secondsToUnits(double seconds) {
    const double units = std::round(seconds * kMovieTimeScale);
    if (!(units > 0)) return 0;
    return units >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(units);
}

// mpv sends its warnings and worse (requested at creation). Warnings are trace lines, and so
// are the failures expected while mpv tries the hardware decoders and the complaints of the
// null audio output that stands in for a missing audio device.
void logMpvMessage(const mpv_event_log_message* msg) {
    const QString prefix = QString::fromUtf8(msg->prefix);
    const QString message = QString::fromUtf8(msg->text).trimmed();
    const QString text = QStringLiteral("mpv[%1]: %2").arg(prefix, message);
    if (MoviePlayerTracks::isHardwareDecoderProbeMessage(prefix, message) || prefix == u"ao/null") {
        CN_TRACE(QStringLiteral("MoviePlayer: ") + text);
    } else if (msg->log_level <= MPV_LOG_LEVEL_ERROR) {
        log(QStringLiteral("ERROR: MoviePlayer: ") + text);
    } else {
        CN_TRACE(QStringLiteral("WARNING: MoviePlayer: ") + text);
    }
}

}  // namespace

void MoviePlayer::setEventListener(const void* owner, EventListener listener) {
    std::erase_if(_listeners, [owner](const auto& entry) { return entry.first == owner; });
    if (listener) _listeners.emplace_back(owner, std::move(listener));
}

void MoviePlayer::drainEvents() {
    _wakeupPending = false;
    if (!_mpv) return;
    for (;;) {
        mpv_event* event = mpv_wait_event(_mpv.get(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE) break;
        handleEvent(event);
    }
}

void MoviePlayer::handleEvent(mpv_event* event) {
    for (const auto& [owner, listener] : _listeners) listener(event);
    switch (event->event_id) {
        case MPV_EVENT_START_FILE:
            fileStarted(static_cast<const mpv_event_start_file*>(event->data));
            break;
        case MPV_EVENT_FILE_LOADED:
            fileFinishedLoading();
            break;
        case MPV_EVENT_END_FILE:
            fileEnded(static_cast<const mpv_event_end_file*>(event->data));
            break;
        case MPV_EVENT_GET_PROPERTY_REPLY: {
            const auto* prop = static_cast<const mpv_event_property*>(event->data);
            std::optional<int32_t> time;
            if (event->error >= 0 && prop && prop->format == MPV_FORMAT_DOUBLE)
                time = secondsToUnits(*static_cast<const double*>(prop->data));
            stepTimeRead(event->reply_userdata, time);
            break;
        }
        case MPV_EVENT_COMMAND_REPLY:
            commandReplied(event->reply_userdata, event->error);
            break;
        case MPV_EVENT_SEEK:
            if (_seeksAcknowledged == _seeksIssued) _awaitingSeekStart = false;
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            if (_seeksAcknowledged == _seeksIssued && !_awaitingSeekStart) seeksEnded();
            break;
        case MPV_EVENT_PROPERTY_CHANGE:
            propertyChanged(event->reply_userdata, static_cast<const mpv_event_property*>(event->data));
            break;
        case MPV_EVENT_LOG_MESSAGE:
            logMpvMessage(static_cast<const mpv_event_log_message*>(event->data));
            break;
        default:
            break;
    }
}

void MoviePlayer::fileStarted(const mpv_event_start_file* data) {
    _entryId = data ? data->playlist_entry_id : -1;
    if (!_movie && _preload.started) _preload.entryId = _entryId;
}

void MoviePlayer::fileFinishedLoading() {
    CN_TRACE(
        QStringLiteral("MoviePlayer: file loaded at monotonic %1").arg(monotonicText(monotonicSeconds())));
    if (!_movie && _preload.started) _preload.loaded = true;
    // Only after the start of the file loaded last: the end of a file it replaced may still be
    // on its way.
    if (!_movie || _loaded || _entryId < 0) return;
    fileDidLoad();
}

void MoviePlayer::fileEnded(const mpv_event_end_file* data) {
    if (data && !_movie && _preload.started && data->playlist_entry_id == _preload.entryId &&
        data->reason == MPV_END_FILE_REASON_ERROR) {
        // Loaded again with its movie, which then reports the failure.
        _preload.failed = true;
    }
    if (!data || data->playlist_entry_id != _entryId || !_movie) return;
    if (data->reason == MPV_END_FILE_REASON_ERROR) {
        _movie->_failedToPlay = !_loaded || !_outputSeen;
        _failed = true;
        _loaded = false;
        reportFailure(QString::fromUtf8(mpv_error_string(data->error)));
        // A movie that cannot play ends at once, so that a playlist goes on.
        if (_playing) reachedEnd();
    } else if (data->reason == MPV_END_FILE_REASON_EOF && _playing) {
        reachedEndOfFile();
    }
}

void MoviePlayer::reachedEndOfFile() {
    // The end of a loaded file that showed nothing (its reader failed at once) is its failure.
    if (_loaded && !_outputSeen) {
        _movie->_failedToPlay = true;
        reportFailure(QStringLiteral("nothing of it could be read"));
    }
    reachedEnd();
}

void MoviePlayer::reportFailure(const QString& reason) {
    const QString message =
        QStringLiteral("cannot play \"%1\": %2").arg(_movie->url().toDisplayString(), reason);
    log(QStringLiteral("ERROR: MoviePlayer: ") + message);
    emit playbackFailed(message);
}

void MoviePlayer::commandReplied(uint64_t replyId, int error) {
    if (replyId & kStepReply) {
        // A step forward mpv refused (no picture to step, not playing yet) ends at once.
        if (error < 0 && _stepPhase == StepPhase::kForward && (replyId & ~kStepReply) == _stepRequests) {
            stepEnded();
            startNextStep();
        }
        return;
    }
    // mpv merges the seeks queued before one runs into one seek, and a restart may still belong
    // to what ran before (the load, an earlier seek). So: once the last seek issued has its
    // reply, the next seek that starts is the one that includes it, and the restart after that
    // ends them all. A seek mpv refuses ends the wait at once.
    if (!(replyId & kSeekReply)) return;
    const uint64_t id = replyId & ~kSeekReply;
    if (id > _seeksAcknowledged) _seeksAcknowledged = id;
    if (id != _seeksIssued) return;
    if (error < 0) {
        _awaitingSeekStart = false;
        seeksEnded();
    } else {
        _awaitingSeekStart = true;
    }
}

void MoviePlayer::propertyChanged(uint64_t property, const mpv_event_property* prop) {
    if ((property == kFrameDropProperty || property == kDecoderFrameDropProperty) &&
        prop->format == MPV_FORMAT_INT64) {
        _droppedFrames[property - kFrameDropProperty] = *static_cast<int64_t*>(prop->data);
        return;
    }
    if (property == kVideoOutputProperty || property == kAudioOutputProperty) {
        if (prop->format != MPV_FORMAT_INT64) return;  // none between files
        if (!_movie && _preload.started) _preload.output = true;
        // Only once the current movie's file has loaded: the file before it may still report.
        if (_movie && _loaded) _outputSeen = true;
        return;
    }
    if (property == kSpeedProperty && prop->format == MPV_FORMAT_DOUBLE) {
        CN_TRACE(
            QStringLiteral("MoviePlayer: mpv speed %1").arg(*static_cast<double*>(prop->data), 0, 'f', 2));
        return;
    }
    if (!_movie) return;
    if (property == kTimeProperty && prop->format == MPV_FORMAT_DOUBLE) {
        // Until the movie's own file has loaded, a time is the file's before it (one loaded
        // ahead, say): the movie keeps the time it starts at.
        if (!_loaded) return;
        _time = secondsToUnits(*static_cast<double*>(prop->data));
        if (_stepPhase == StepPhase::kForward && _time > _stepFrom) {
            stepEnded();
            startNextStep();
        }
        if (_seekTarget) return;
        emit positionChanged(currentTime());
        if (_emulating) {
            _movie->timeChanged(currentTime(), _rate > 0);
        } else {
            _movie->timeChanged(_time, _rate >= 0);
        }
    } else if (property == kDurationProperty && prop->format == MPV_FORMAT_DOUBLE) {
        const int32_t d = secondsToUnits(*static_cast<double*>(prop->data));
        if (d > 0 && d != _duration) {
            _duration = d;
            emit durationChanged(d);
        }
    } else if (property == kEndReachedProperty && prop->format == MPV_FORMAT_FLAG) {
        const bool eof = *static_cast<int*>(prop->data) != 0;
        const bool reached = eof && !_eof;
        _eof = eof;
        if (reached && _playing && !_emulating && _loaded) reachedEndOfFile();
        if (reached && _stepPhase == StepPhase::kForward) {
            stepEnded();
            startNextStep();
        }
    }
}

}  // namespace platform
