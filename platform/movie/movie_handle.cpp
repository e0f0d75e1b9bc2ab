// The opened movie's own state and callbacks; what a player shows it asks that player.

#include "platform/movie/movie_handle.h"
#include "platform/movie/movie_player.h"

#include "platform/core/log.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::unique_ptr<MovieHandle> MovieHandle::open(const QUrl& url, int* error) {
    MovieProbe probe;
    const double started = monotonicSeconds();
    const int result = probeMovie(url, &probe);
    CN_TRACE(QStringLiteral("MovieHandle: probed %1 in %2 ms, done at monotonic %3")
                 .arg(url.toDisplayString(), QString::number((monotonicSeconds() - started) * 1000.0, 'f', 1),
                      monotonicText(monotonicSeconds())));
    return openProbed(url, probe, result, error);
}

std::unique_ptr<MovieHandle> MovieHandle::openProbed(const QUrl& url, const MovieProbe& probe, int result,
                                                     int* error) {
    setMoviesError(result);
    if (error) *error = result;
    if (result != kMovieNoError) return nullptr;
    return std::unique_ptr<MovieHandle>(new MovieHandle(url, probe));
}

MovieHandle::~MovieHandle() {
    if (_player) _player->movieDestroyed(this);
}

int32_t MovieHandle::duration() const {
    if (_player) return _player->movieDuration(this);
    return static_cast<int32_t>(std::min<qint64>(_probe.durationMs, INT32_MAX));
}

int32_t MovieHandle::time() const {
    return _player ? _player->movieTime(this) : _storedTime;
}

void MovieHandle::setTime(int32_t t) {
    setMoviesError(kMovieNoError);
    if (t < 0) t = 0;
    const int32_t d = duration();
    if (d > 0 && t > d) t = d;
    if (_player) {
        _player->setMovieTime(this, t);
    } else {
        _storedTime = t;
    }
}

int32_t MovieHandle::rate() const {
    return _player ? _player->movieRate(this) : 0;
}

int32_t MovieHandle::nextVideoFrameTime(int32_t from, int32_t rate) const {
    const double fps = _probe.videoFrameRate;
    if (!_probe.hasVideo || fps <= 0) return -1;
    // Frame k shows at round(k * 1000 / fps) units; times read from the player are rounded the
    // same way, so "time >= next frame time" holds exactly when frame k is shown.
    auto frameTime = [fps](long long k) { return static_cast<long long>(std::llround(k * 1000.0 / fps)); };
    const long long index = static_cast<long long>(std::floor((from + 0.5) * fps / 1000.0));
    long long t;
    if (rate >= 0) {
        t = frameTime(index + 1);
        const int32_t d = duration();
        if (d > 0 && t > d) return -1;
    } else {
        const long long k = frameTime(index) == from ? index - 1 : index;
        if (k < 0) return -1;
        t = frameTime(k);
    }
    return static_cast<int32_t>(std::min<long long>(t, INT32_MAX));
}

void MovieHandle::firedStop() {
    if (auto cb = std::move(_stopCallback)) {
        _stopCallback = nullptr;
        cb();
    }
}

void MovieHandle::timeChanged(int32_t t, bool forwards) {
    if (!_timeCallback) return;
    if (forwards ? t < _timeTarget : t > _timeTarget) return;
    auto cb = std::move(_timeCallback);
    _timeCallback = nullptr;
    cb();
}

void MovieHandle::timeJumped() {
    if (auto cb = std::move(_jumpCallback)) {
        _jumpCallback = nullptr;
        cb();
    }
}

}  // namespace platform
