#pragma once
// The movie framework: movies opened and probed with libavformat (no decoder is kept), played
// by one libmpv player (movie_player.h).
//
// Every movie uses the same time scale, kMovieTimeScale = 1000 units per second: libmpv
// reports positions in seconds as doubles, so milliseconds keep frame accuracy for any frame
// rate up to 1000 fps while a signed 32-bit time still spans 24 days.
//
// A MovieHandle is one opened movie. It answers its duration, natural size and frame count
// from the probe, and its time, rate and callbacks either by itself (a stored time, rate 0)
// or, while a MoviePlayer shows it, through that player. All of it lives on the main thread.

#include "platform/movie/movie_tracks.h"

#include <QSize>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>

namespace platform {

class MoviePlayer;

constexpr int kMovieTimeScale = 1000;
// 1.0 in the 16.16 fixed point of rates: normal speed forwards.
constexpr int32_t kFixedOne = 0x10000;

// Error codes of the movie framework (0 = no error), reported by open and kept as the
// "sticky" error until cleared.
enum MovieError : int {
    kMovieNoError = 0,
    kMovieErrorFileNotFound = -43,
    kMovieErrorPermission = -54,
    kMovieErrorNotAMovie = -2048,
    kMovieErrorNoMedia = -2049,
    kMovieErrorNetwork = -2050,
    kMovieErrorTimedOut = -2051,
    kMovieErrorInvalidURL = -2052,
    kMovieErrorPlayback = -2053,
    kMovieErrorServerNotFound = -2054,  // the server answered that it has no such file (404, 410)
};

// Readable text of a movie error code.
QString movieErrorString(int error);

// Framework lifetime: enter before the first movie, exit at termination.
void enterMovies();
void exitMovies();

// The sticky error: the first non-zero error since it was last cleared.
void clearMoviesStickyError();
int getMoviesStickyError();
// The error of the last movie call (0 = success).
int getMoviesError();

// Seconds a network open may take before it is given up (default 10).
void setNetworkOpenTimeout(double seconds);

struct MovieProbe {
    qint64 durationMs = 0;  // 0 when unknown (live streams)
    QSize
        naturalSize;  // of the first video stream as shown (aspect and rotation applied); empty without video
    int rotation = 0;  // degrees clockwise the first video stream is turned to be shown: 0, 90, 180, 270
    bool hasVideo = false;
    bool hasAudio = false;
    quint32 videoFrameCount = 0;  // frames of the first video stream; 0 when unknown
    double videoFrameRate = 0;    // nominal frames per second of the first video stream
    QString formatName;
    // Every video, audio and subtitle track, in file order.
    MovieTrackList tracks;
};

// Probes a file or URL without keeping any decoder. Returns the error code (0 = success).
// Safe on any thread (each call has its own libavformat context); it leaves the sticky error
// alone. A network open gives up, as timed out, soon after `stop` is requested.
int probeMovie(const QUrl& url, MovieProbe* probe, std::stop_token stop = {});

// Whether opening `url` goes over the network (and may take up to the network time-out).
bool isNetworkURL(const QUrl& url);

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
    // Whether the player's last try to show this movie ended in an error before the movie had
    // loaded (it opened, but cannot be played now: gone from its drive, refused by its server).
    bool failedToPlay() const { return _failedToPlay; }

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
    bool _failedToPlay = false;
    MoviePlayer* _player = nullptr;
    Callback _stopCallback;
    Callback _timeCallback;
    int32_t _timeTarget = 0;
    Callback _jumpCallback;
};

}  // namespace platform
