#pragma once
// One opened movie. It answers its duration, natural size and frame count from the probe
// (movie_engine.h), and its time, rate and callbacks either by itself (a stored time, rate 0)
// or, while a MoviePlayer shows it, through that player. All of it lives on the main thread.

#include "platform/movie/movie_engine.h"

#include <QSize>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class MoviePlayer;

class MovieHandle {
  public:
    using Callback = std::function<void()>;

    // Opens `url` (probing it); nullptr on failure with the error in `*error` and the sticky error.
    static std::unique_ptr<MovieHandle> open(const QUrl& url, int* error = nullptr);
    // The same with the probe already made (`result` is what probeMovie answered for `url`).
    static std::unique_ptr<MovieHandle> openProbed(const QUrl& url, const MovieProbe& probe, int result,
                                                   int* error = nullptr);
    ~MovieHandle();
    MovieHandle(const MovieHandle&) = delete;
    MovieHandle& operator=(const MovieHandle&) = delete;

    QUrl url() const { return _url; }
    const MovieProbe& probe() const { return _probe; }

    int timeScale() const { return kMovieTimeScale; }
    int32_t duration() const;
    int32_t time() const;
    void setTime(int32_t time);
    // The playing rate in 16.16 fixed point; 0 while stopped.
    int32_t rate() const;
    QSize naturalSize() const { return _probe.naturalSize; }
    quint32 videoSampleCount() const { return _probe.videoFrameCount; }
    bool hasVideo() const { return _probe.hasVideo; }
    const MovieTrackList& tracks() const { return _probe.tracks; }
    // Time of the next video frame after `from` in the direction of `rate` (16.16 fixed,
    // negative = backwards); -1 when there is none.
    int32_t nextVideoFrameTime(int32_t from, int32_t rate) const;
    // Whether the movie is still loading its time table (the end reached is then only the end
    // of what has loaded). libmpv waits for its cache instead, so this stays false.
    bool needsTimeTable() const { return false; }

    // One-shot callbacks, delivered on the main thread while a player shows this movie: when
    // the movie stops at its end; when the time reaches `time` in the direction of play; at
    // the next jump of the time (a seek). Each fires once and must be scheduled again.
    void callMeWhenStopped(Callback cb) { _stopCallback = std::move(cb); }
    void callMeWhenTimeReaches(int32_t time, Callback cb) {
        _timeTarget = time;
        _timeCallback = std::move(cb);
    }
    void callMeWhenTimeJumps(Callback cb) { _jumpCallback = std::move(cb); }
    void cancelStopCallback() { _stopCallback = nullptr; }
    void cancelTimeCallback() { _timeCallback = nullptr; }
    void cancelJumpCallback() { _jumpCallback = nullptr; }

    MoviePlayer* player() const { return _player; }

  private:
    MovieHandle(const QUrl& url, const MovieProbe& probe) : _url(url), _probe(probe) {}
    friend class MoviePlayer;

    // Called by the player.
    void firedStop();
    void timeChanged(int32_t time, bool forwards);
    void timeJumped();

    QUrl _url;
    MovieProbe _probe;
    int32_t _storedTime = 0;
    MoviePlayer* _player = nullptr;
    Callback _stopCallback;
    Callback _timeCallback;
    int32_t _timeTarget = 0;
    Callback _jumpCallback;
};

}  // namespace platform
