#pragma once
// The movie framework: movies opened and probed with libavformat (no decoder is kept), played
// by one libmpv player (movie_player.h).
//
// Every movie uses the same time scale, kMovieTimeScale = 1000 units per second: libmpv
// reports positions in seconds as doubles, so milliseconds keep frame accuracy for any frame
// rate up to 1000 fps while a signed 32-bit time still spans 24 days.
//
// The opened movie, MovieHandle, is in movie_handle.h.

#include "platform/movie/movie_tracks.h"

#include <QSize>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <stop_token>

namespace platform {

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
// Records `error` as the last movie call's error, and as the sticky error when none is kept;
// for the framework's own calls (opening, setting a time).
void setMoviesError(int error);

// Seconds a network open may take before it is given up (default 10).
void setNetworkOpenTimeout(double seconds);

struct MovieProbe {
    qint64 durationMs = 0;  // 0 when unknown (live streams)
    QSize naturalSize;      // of the first video stream (display aspect applied); empty without video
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

}  // namespace platform
