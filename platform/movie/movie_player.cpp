#include "platform/movie/movie_player.h"

#include "platform/core/file_names.h"
#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_player_tracks.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <clocale>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <mpv/client.h>

namespace platform {
namespace {

QByteArray unitsToSecondsText(double units) {
    return QByteArray::number(units / kMovieTimeScale, 'f', 6);
}

QByteArray mpvLocation(const QUrl& url) {
    return url.isLocalFile() ? FileNames::encode(url.toLocalFile()) : url.toEncoded();
}

// Whether the session has anywhere to play sound: a sound server (PulseAudio, PipeWire, JACK),
// an ALSA playback device, or an ALSA configuration that may name one elsewhere. Without any,
// each audio output mpv tries fails with a screenful of lines from mpv and the sound libraries.
bool probeAudioDevice() {
    for (const char* name : {"PULSE_SERVER", "JACK_DEFAULT_SERVER"}) {
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        for (const char* socket : {"/pulse/native", "/pipewire-0"}) {
            if (QFileInfo::exists(runtime + QLatin1String(socket))) return true;
        }
    }
    if (!QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*D*p")}, QDir::System).isEmpty())
        return true;
    return QFileInfo::exists(QDir::homePath() + QStringLiteral("/.asoundrc")) ||
           QFileInfo::exists(QStringLiteral("/etc/asound.conf"));
}

}  // namespace

bool MoviePlayer::audioDeviceAvailable() {
    static const bool available = [] {
        const bool found = probeAudioDevice();
        // Said once, tracing or not; playing without sound is no error of the movie.
        if (!found) logAlways(QStringLiteral("MoviePlayer: no audio device; movies play without sound."));
        return found;
    }();
    return available;
}

MoviePlayer::MoviePlayer(const Options& options) {
    const double started = monotonicSeconds();
    // libmpv refuses to start unless numbers are formatted in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    _mpv = createMpvCore();
    if (!_mpv) {
        log(QStringLiteral("ERROR: MoviePlayer: mpv_create() failed; movies cannot be played."));
        return;
    }
    auto opt = [this](const char* name, const QByteArray& value) {
        const int err = mpv_set_option_string(_mpv.get(), name, value.constData());
        if (err < 0) {
            log(QStringLiteral("ERROR: MoviePlayer: option %1=%2 refused: %3")
                    .arg(QLatin1String(name), QString::fromUtf8(value),
                         QString::fromUtf8(mpv_error_string(err))));
        }
    };
    opt("vo", options.videoOutput.toUtf8());
    _needsRenderContext = options.videoOutput == QLatin1String("libmpv");
    _renderReady = !_needsRenderContext;
    if (!options.audioOutput.isEmpty()) {
        opt("ao", options.audioOutput.toUtf8());
    } else if (!audioDeviceAvailable()) {
        opt("ao", "null");
    }
    // The player turns pictures itself (a filter per movie): mpv's software renderer asserts on
    // a turned picture and ends the process.
    opt("video-rotate", "no");
    opt("idle", "yes");
    opt("keep-open", "yes");
    opt("pause", "yes");
    // The player draws its own subtitles: mpv must neither load nor show any.
    opt("sid", "no");
    opt("sub-auto", "no");
    opt("audio-file-auto", "no");
    opt("input-default-bindings", "no");
    opt("input-vo-keyboard", "no");
    // No scripts: neither those of a folder nor the ones built into libmpv (statistics page,
    // console, automatic profiles), which would each start a Lua state for nothing.
    opt("load-scripts", "no");
    opt("load-stats-overlay", "no");
    opt("load-osd-console", "no");
    opt("load-auto-profiles", "no");
    opt("ytdl", "no");
    opt("osd-level", "0");
    opt("audio-display", "no");
    opt("volume-max", "1000");
    opt("network-timeout", "10");
    opt("hr-seek-framedrop", "yes");
    // A speed other than the movie's own keeps the voice's pitch (scaletempo).
    opt("audio-pitch-correction", "yes");
    if (mpv_initialize(_mpv.get()) < 0) {
        log(QStringLiteral("ERROR: MoviePlayer: mpv_initialize() failed; movies cannot be played."));
        _mpv.reset();
        return;
    }
    mpv_request_log_messages(_mpv.get(), "warn");
    mpv_observe_property(_mpv.get(), kTimeProperty, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(_mpv.get(), kDurationProperty, "duration", MPV_FORMAT_DOUBLE);
    // Before the end: a file's first output is announced before an end that follows it at once.
    mpv_observe_property(_mpv.get(), kVideoOutputProperty, "video-out-params/w", MPV_FORMAT_INT64);
    mpv_observe_property(_mpv.get(), kAudioOutputProperty, "audio-out-params/samplerate", MPV_FORMAT_INT64);
    mpv_observe_property(_mpv.get(), kEndReachedProperty, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(_mpv.get(), kFrameDropProperty, "frame-drop-count", MPV_FORMAT_INT64);
    mpv_observe_property(_mpv.get(), kDecoderFrameDropProperty, "decoder-frame-drop-count", MPV_FORMAT_INT64);
    mpv_observe_property(_mpv.get(), kSpeedProperty, "speed", MPV_FORMAT_DOUBLE);
    mpv_set_wakeup_callback(
        _mpv.get(),
        [](void* ctx) {
            auto* self = static_cast<MoviePlayer*>(ctx);
            if (!self->_wakeupPending.exchange(true))
                QMetaObject::invokeMethod(self, "drainEvents", Qt::QueuedConnection);
        },
        this);
    CN_TRACE(QStringLiteral("MoviePlayer: mpv started in %1 ms, at monotonic %2")
                 .arg(QString::number((monotonicSeconds() - started) * 1000.0, 'f', 1),
                      monotonicText(monotonicSeconds())));
}

MoviePlayer::~MoviePlayer() {
    stopEmulation();
    if (_movie) {
        _movie->_storedTime = currentTime();
        _movie->_player = nullptr;
    }
    // The core is destroyed now, or with the last render context still drawing for it.
    if (_mpv) mpv_set_wakeup_callback(_mpv.get(), nullptr, nullptr);
    _mpv.reset();
}

void MoviePlayer::command(std::initializer_list<const char*> args, uint64_t replyId) {
    if (!_mpv) return;
    std::vector<const char*> argv(args);
    argv.push_back(nullptr);
    const int err = mpv_command_async(_mpv.get(), replyId, argv.data());
    if (err < 0) {
        log(QStringLiteral("ERROR: MoviePlayer: command %1 failed: %2")
                .arg(QLatin1String(argv[0]), QString::fromUtf8(mpv_error_string(err))));
    }
}

void MoviePlayer::setFlag(const char* name, bool value) {
    if (!_mpv) return;
    int flag = value ? 1 : 0;
    mpv_set_property_async(_mpv.get(), 0, name, MPV_FORMAT_FLAG, &flag);
}

void MoviePlayer::setDouble(const char* name, double value) {
    if (!_mpv) return;
    mpv_set_property_async(_mpv.get(), 0, name, MPV_FORMAT_DOUBLE, &value);
}

void MoviePlayer::setMovie(MovieHandle* movie) {
    if (movie == _movie) return;
    stopEmulation();
    if (_movie) {
        _movie->_storedTime = currentTime();
        _movie->_player = nullptr;
    }
    if (movie && movie->_player && movie->_player != this) movie->_player->setMovie(nullptr);
    _movie = movie;
    const Preload preloaded = std::exchange(_preload, Preload());
    _loaded = false;
    _outputSeen = false;
    _failed = false;
    _eof = false;
    _entryId = -1;
    _loadDeferred = false;
    _playing = false;
    _time = 0;
    _duration = 0;
    _pendingTime.reset();
    _seekTarget.reset();
    _seeksAcknowledged = _seeksIssued;
    _awaitingSeekStart = false;
    resetSteps();
    if (!_movie) {
        command({"stop"});
        emit playingChanged(false);
        return;
    }
    _movie->_player = this;
    _movie->_failedToPlay = false;
    applyRotation(_movie->probe().rotation);
    _time = _movie->_storedTime;
    emit playingChanged(false);
    if (!_mpv) return;
    if (!_renderReady) {
        // Commands wait as they do for a load; the time read meanwhile is the movie's own.
        _loadDeferred = true;
        return;
    }
    if (preloaded.started && !preloaded.failed && preloaded.url == _movie->url() && _time == 0) {
        // The file loading (or loaded) already is this movie's, at its beginning.
        CN_TRACE(QStringLiteral("MoviePlayer: %1 was loaded ahead").arg(preloaded.url.toDisplayString()));
        _entryId = preloaded.entryId;
        _outputSeen = preloaded.output;
        if (preloaded.loaded) fileDidLoad();
        return;
    }
    loadCurrentMovie();
}

void MoviePlayer::applyRotation(int degrees) {
    // Set before the movie loads (the commands run in order), or changed live for a movie
    // loaded ahead.
    const char* filter = degrees == 90    ? "lavfi=[transpose=clock]"
                         : degrees == 180 ? "lavfi=[hflip,vflip]"
                         : degrees == 270 ? "lavfi=[transpose=cclock]"
                                          : "";
    if (std::strcmp(filter, _rotationFilter) == 0) return;
    _rotationFilter = filter;
    command({"set", "vf", filter});
}

void MoviePlayer::preload(const QUrl& url) {
    if (_movie || !_mpv || !url.isValid() || !_preload.url.isEmpty()) return;
    _preload = Preload();
    _preload.url = url;
    if (_renderReady) startPreload();
}

void MoviePlayer::startPreload() {
    _preload.started = true;
    const QByteArray location = mpvLocation(_preload.url);
    CN_TRACE(QStringLiteral("MoviePlayer: loading %1 ahead at monotonic %2")
                 .arg(_preload.url.toDisplayString(), monotonicText(monotonicSeconds())));
    command({"loadfile", location.constData(), "replace", "start=0.000000,pause=yes"});
    setFlag("pause", true);
}

void MoviePlayer::loadCurrentMovie() {
    _loadDeferred = false;
    _loaded = false;
    _outputSeen = false;
    _eof = false;
    _entryId = -1;
    const int32_t start = _pendingTime.value_or(_time);
    _pendingTime.reset();
    _seekTarget.reset();
    _seeksAcknowledged = _seeksIssued;
    _awaitingSeekStart = false;
    resetSteps();
    _time = start;
    const QByteArray location = mpvLocation(_movie->url());
    const QByteArray startOption = "start=" + unitsToSecondsText(start) + ",pause=yes";
    CN_TRACE(QStringLiteral("MoviePlayer: loadfile at monotonic %1").arg(monotonicText(monotonicSeconds())));
    command({"loadfile", location.constData(), "replace", startOption.constData()});
    setFlag("pause", true);
}

void MoviePlayer::setRenderContextReady(bool ready) {
    if (!_needsRenderContext || ready == _renderReady) return;
    _renderReady = ready;
    if (!ready) {
        // A file loaded ahead lost its picture too: it is loaded again with the next context.
        if (!_movie && _preload.started) {
            _preload.started = _preload.loaded = _preload.failed = false;
            _preload.entryId = -1;
            command({"stop"});
        }
        // mpv lost its picture with the context: the movie is loaded again with the next one.
        if (_movie && (_loaded || !_loadDeferred)) {
            const int32_t t = currentTime();
            stopEmulation();
            _pendingTime = t;
            _loaded = false;
            _loadDeferred = true;
            resetSteps();
            command({"stop"});
        }
        return;
    }
    if (_movie && _loadDeferred && _mpv) loadCurrentMovie();
    if (!_movie && !_preload.url.isEmpty() && !_preload.started && _mpv) startPreload();
}

int32_t MoviePlayer::currentTime() const {
    if (_emulating) {
        const double end = _movie ? movieDuration(_movie) : 0;
        return static_cast<int32_t>(std::lround(std::clamp(emulatedTime(), 0.0, std::max(end, 0.0))));
    }
    if (_pendingTime) return *_pendingTime;
    if (_seekTarget) return *_seekTarget;
    return _time;
}

int32_t MoviePlayer::movieTime(const MovieHandle* movie) const {
    return movie == _movie ? currentTime() : movie->_storedTime;
}

int32_t MoviePlayer::movieDuration(const MovieHandle* movie) const {
    if (movie == _movie && _duration > 0) return _duration;
    return static_cast<int32_t>(std::min<qint64>(movie->_probe.durationMs, INT32_MAX));
}

int32_t MoviePlayer::movieRate(const MovieHandle* movie) const {
    if (movie != _movie || !_playing) return 0;
    return static_cast<int32_t>(std::lround(static_cast<double>(_rate) * kFixedOne));
}

long long MoviePlayer::droppedFrameCount() const {
    if (!_mpv) return 0;
    // Observed, not read: a read would wait for mpv while it may be waiting for a frame drawn
    // on this thread.
    return _droppedFrames[0] + _droppedFrames[1];
}

void MoviePlayer::movieDestroyed(MovieHandle* movie) {
    if (movie == _movie) setMovie(nullptr);
}

void MoviePlayer::seekTo(int32_t time, bool exact) {
    const QByteArray target = unitsToSecondsText(time);
    _seeking = true;
    ++_seeksIssued;
    command({"seek", target.constData(), exact ? "absolute+exact" : "absolute+keyframes"},
            kSeekReply | _seeksIssued);
}

void MoviePlayer::setMovieTime(MovieHandle* movie, int32_t time) {
    if (movie != _movie) {
        movie->_storedTime = time;
        return;
    }
    _eof = false;
    _steps.clear();  // an absolute time supersedes the steps still waiting
    if (_emulating) {
        _virtualTime = time;
        _lastTick = now();
        return;
    }
    if (!_loaded) {
        _pendingTime = time;
        return;
    }
    _seekTarget = time;
    seekTo(time, true);
}

void MoviePlayer::applyPlayState() {
    if (!_loaded) return;
    const bool native = _rate > 0 && _rate <= kMaxNativeRate;
    if (_playing && !native) {
        startEmulation();
        return;
    }
    if (_emulating) {
        // Native play or the pause goes on from the position reached, not from the last
        // keyframe shown.
        const int32_t t = currentTime();
        stopEmulation();
        _seekTarget = t;
        seekTo(t, true);
    }
    if (native) setDouble("speed", nativeSpeed());
    setFlag("pause", !_playing);
}

void MoviePlayer::start() {
    if (!_movie) return;
    const bool wasPlaying = _playing;
    _playing = _rate != 0.0f;
    if (!_playing) return;
    _steps.clear();
    applyPlayState();
    if (!wasPlaying) emit playingChanged(true);
    if (_loaded && _eof && _rate > 0) {
        // Started at its end: the movie stops again at once, as it would by playing there.
        RunLoop::performAfterDelay(this, 0, [this, movie = _movie] {
            if (_movie == movie && _playing && _eof) reachedEnd();
        });
    }
}

void MoviePlayer::stop() {
    if (!_playing) return;
    _playing = false;
    applyPlayState();
    emit playingChanged(false);
}

void MoviePlayer::setRate(float rate) {
    if (!std::isfinite(rate)) return;
    if (_emulating) {
        // The position reached so far moved at the old rate.
        _virtualTime = emulatedTime();
        _lastTick = now();
    }
    _rate = rate;
    if (rate == 0.0f) {
        stop();
        return;
    }
    if (_playing) applyPlayState();
}

void MoviePlayer::setVolume(float volume) {
    if (!std::isfinite(volume)) return;
    _volume = std::clamp(volume, 0.0f, kMaxVolume);
    setDouble("volume", static_cast<double>(_volume) * 100.0);
}

void MoviePlayer::setMuted(bool muted) {
    _muted = muted;
    setFlag("mute", muted);
}

void MoviePlayer::gotoBeginning() {
    if (_movie) setMovieTime(_movie, 0);
}

void MoviePlayer::gotoEnd() {
    if (_movie) setMovieTime(_movie, movieDuration(_movie));
}

void MoviePlayer::startEmulation() {
    if (!_emulating) {
        _emulating = true;
        _virtualTime = _seekTarget ? *_seekTarget : _time;
        _lastTick = now();
        _emulationSeekInFlight = false;
        setFlag("pause", true);
    }
    if (!_emulationTimer) {
        _emulationTimer =
            Timer::scheduledTimer(kEmulationInterval, true, [this](Timer&) { emulationTick(); });
    }
}

void MoviePlayer::stopEmulation() {
    if (_emulationTimer) {
        _emulationTimer->invalidate();
        _emulationTimer.reset();
    }
    _emulating = false;
    _emulationSeekInFlight = false;
}

double MoviePlayer::emulatedTime() const {
    return _virtualTime + static_cast<double>(_rate) * (now() - _lastTick) * kMovieTimeScale;
}

void MoviePlayer::seekToEmulatedPosition() {
    const double end = _movie ? movieDuration(_movie) : 0;
    _lastEmulationSeek =
        static_cast<int32_t>(std::lround(std::clamp(emulatedTime(), 0.0, std::max(end, 0.0))));
    _emulationSeekInFlight = true;
    seekTo(_lastEmulationSeek, false);
}

void MoviePlayer::emulationTick() {
    if (!_emulating || !_movie) return;
    const double t = now();
    _virtualTime = emulatedTime();
    _lastTick = t;
    const double end = movieDuration(_movie);
    if (_rate > 0 && end > 0 && _virtualTime >= end) {
        _virtualTime = end;
        stopEmulation();
        _seekTarget = static_cast<int32_t>(end);
        seekTo(static_cast<int32_t>(end), true);
        reachedEnd();
        return;
    }
    if (_rate < 0 && _virtualTime <= 0) {
        // Rewound to the beginning: the movie stops there.
        _virtualTime = 0;
        stopEmulation();
        _playing = false;
        _seekTarget = 0;
        seekTo(0, true);
        emit playingChanged(false);
        return;
    }
    if (!_emulationSeekInFlight) seekToEmulatedPosition();
    emit positionChanged(currentTime());
    // The movie's time moves on with the virtual position, whatever keyframe is on screen.
    if (_emulating && _movie) _movie->timeChanged(currentTime(), _rate > 0);
}

void MoviePlayer::seeksEnded() {
    const bool emulationSeek = _emulationSeekInFlight;
    const bool exactSeek = _seekTarget.has_value();
    _emulationSeekInFlight = false;
    _seekTarget.reset();
    _seeking = false;
    // A seek ends a step back, and makes mpv forget a step forward not yet made.
    if (_stepPhase == StepPhase::kForward || _stepPhase == StepPhase::kBackward) stepEnded();
    if (!_movie) return;
    if (_emulating) {
        // The picture follows the position as closely as decoding allows, between ticks too.
        const int32_t target = currentTime();
        if (std::abs(target - _lastEmulationSeek) >= kEmulationMinimumStep) seekToEmulatedPosition();
        return;
    }
    if (exactSeek || !emulationSeek) _movie->timeJumped();
    startNextStep();
}

void MoviePlayer::setSpeed(double speed) {
    if (!std::isfinite(speed) || !(speed > 0)) return;
    _speed = speed;
    // Paused too, so that the next start plays at it at once.
    if (_loaded && !_emulating && _rate > 0 && _rate <= kMaxNativeRate) setDouble("speed", nativeSpeed());
}

void MoviePlayer::reachedEnd() {
    _playing = false;
    stopEmulation();
    emit playingChanged(false);
    if (_movie) _movie->firedStop();
}

void MoviePlayer::fileDidLoad() {
    _loaded = true;
    if (_pendingTime) {
        const int32_t t = *_pendingTime;
        _pendingTime.reset();
        _seekTarget = t;
        seekTo(t, true);
    }
    setDouble("volume", static_cast<double>(_volume) * 100.0);
    setFlag("mute", _muted);
    applyPlayState();
    emit fileLoaded();
}

}  // namespace platform
