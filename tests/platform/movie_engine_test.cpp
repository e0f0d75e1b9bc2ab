#include "platform/core/run_loop.h"
#include "platform/movie/movie_handle.h"
#include "platform/movie/movie_player.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::headless;
using testing_support::mediaPath;
using testing_support::waitUntil;

namespace {

// A failed open is reported here but the result is returned all the same, so a caller that must
// not go on needs its own ASSERT_TRUE.
std::unique_ptr<MovieHandle> openClip(const QString& name) {
    int error = -1;
    auto movie = MovieHandle::open(QUrl::fromLocalFile(mediaPath(name)), &error);
    EXPECT_EQ(error, kMovieNoError) << name.toStdString();
    return movie;
}

}  // namespace

TEST(MovieEngine, ProbesDurationSizeAndFrames) {
    // Frame counts follow from length and rate: 2 s at 25 fps gives 50, 3 s at 30 fps gives 90. A
    // file with sound only has an invalid size, no frames and a rate of zero.
    struct Case {
        const char* file;
        int duration;
        QSize size;
        quint32 frames;
        double fps;
        bool video;
    } cases[] = {
        {"clip25.mp4", 2000, QSize(320, 240), 50, 25.0, true},
        {"clip30.mkv", 3000, QSize(320, 240), 90, 30.0, true},
        {"tone.m4a", 1000, QSize(), 0, 0.0, false},
    };
    for (const Case& c : cases) {
        auto movie = openClip(QString::fromLatin1(c.file));
        ASSERT_TRUE(movie) << c.file;
        EXPECT_EQ(movie->timeScale(), 1000);
        EXPECT_NEAR(movie->duration(), c.duration, 30) << c.file;
        EXPECT_EQ(movie->naturalSize(), c.size) << c.file;
        EXPECT_NEAR(movie->videoSampleCount(), c.frames, 1) << c.file;
        EXPECT_NEAR(movie->probe().videoFrameRate, c.fps, 0.01) << c.file;
        EXPECT_EQ(movie->hasVideo(), c.video) << c.file;
    }
}

TEST(MovieEngine, BadFilesGiveErrorCodes) {
    struct Case {
        QUrl url;
        int error;
    } cases[] = {
        {QUrl::fromLocalFile(mediaPath(QStringLiteral("not_a_movie.mp4"))), kMovieErrorNotAMovie},
        {QUrl::fromLocalFile(mediaPath(QStringLiteral("does_not_exist.mp4"))), kMovieErrorFileNotFound},
        {QUrl::fromLocalFile(mediaPath(QString())), kMovieErrorNotAMovie},  // a folder
        {QUrl(QStringLiteral("gopher:nothing")), kMovieErrorInvalidURL},
    };
    for (const Case& c : cases) {
        // Cleared first so that the last check sees the error of this open and not one kept from
        // an earlier case.
        clearMoviesStickyError();
        int error = 0;
        EXPECT_FALSE(MovieHandle::open(c.url, &error)) << c.url.toString().toStdString();
        EXPECT_EQ(error, c.error) << c.url.toString().toStdString();
        EXPECT_EQ(getMoviesStickyError(), c.error);
    }
}

TEST(MovieEngine, UnreachableServerTimesOut) {
    // Limits the wait to a second should the connection not be refused outright. Which error comes
    // back is left open; only success is ruled out.
    setNetworkOpenTimeout(1.0);
    int error = 0;
    // A port on loopback nobody listens on: refused at once, never hangs.
    EXPECT_FALSE(MovieHandle::open(QUrl(QStringLiteral("http://127.0.0.1:9/movie.mp4")), &error));
    EXPECT_NE(error, kMovieNoError);
}

// At 30 fps the frames start at 33.3 and 66.7 ms, rounded to 33 and 67. The sign of the rate picks
// the direction, and the answer is the nearest frame strictly beyond the given time: 33 leads on
// to 67, not to 33 again. Before the first frame there is nothing, hence -1.
TEST(MovieEngine, NextFrameTimeFollowsTheFrameGrid) {
    auto movie = openClip(QStringLiteral("clip30.mkv"));
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->nextVideoFrameTime(0, platform::kFixedOne), 33);
    EXPECT_EQ(movie->nextVideoFrameTime(33, platform::kFixedOne), 67);
    EXPECT_EQ(movie->nextVideoFrameTime(50, platform::kFixedOne), 67);
    EXPECT_EQ(movie->nextVideoFrameTime(67, -platform::kFixedOne), 33);
    EXPECT_EQ(movie->nextVideoFrameTime(50, -platform::kFixedOne), 33);
    EXPECT_EQ(movie->nextVideoFrameTime(0, -platform::kFixedOne), -1);
}

TEST(MovieEngine, TimeSetBeforeLoadingIsReadBack) {
    MoviePlayer player(headless().player);
    ASSERT_TRUE(player.isValid());
    auto movie = openClip(QStringLiteral("clip25.mp4"));
    movie->setTime(1200);
    EXPECT_EQ(movie->time(), 1200);
    player.setMovie(movie.get());
    EXPECT_EQ(movie->time(), 1200);
    movie->setTime(800);
    EXPECT_EQ(movie->time(), 800);
    ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
    ASSERT_TRUE(testing_support::settleMovie(*movie));
    EXPECT_NEAR(movie->time(), 800, 40);
    player.setMovie(nullptr);
    EXPECT_NEAR(movie->time(), 800, 40);  // kept by the movie let go
}

TEST(MovieEngine, StepsBeforeLoadingMoveTheStartingTime) {
    // A step given before the file has loaded moves the time the movie will start at by one
    // frame of its grid (25 fps: 40 ms), in the step's direction; none before the first frame.
    const struct {
        int32_t from;
        int direction;
        int32_t expected;
    } cases[] = {{1200, 1, 1240}, {1200, -1, 1160}, {1210, -1, 1200}, {0, -1, 0}};
    MoviePlayer player(headless().player);
    ASSERT_TRUE(player.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.direction);
        auto movie = openClip(QStringLiteral("clip25.mp4"));
        ASSERT_TRUE(movie);
        movie->setTime(c.from);
        player.setMovie(movie.get());
        ASSERT_FALSE(player.isLoaded());
        player.step(c.direction);
        EXPECT_EQ(movie->time(), c.expected);
        ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
        ASSERT_TRUE(testing_support::settleMovie(*movie));
        EXPECT_NEAR(movie->time(), c.expected, 20);
        player.setMovie(nullptr);
    }
}

TEST(MovieEngine, AJumpOrAStartDropsTheStepsStillWaiting) {
    // Steps given faster than mpv makes them wait; a time set or a start given after them
    // supersedes those not yet made (the one in flight ends first).
    MoviePlayer player(headless().player);
    auto movie = openClip(QStringLiteral("clip25.mp4"));
    player.setMovie(movie.get());
    ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
    movie->setTime(400);
    ASSERT_TRUE(testing_support::settleMovie(*movie));
    for (int i = 0; i < 5; ++i) player.step(1);
    EXPECT_TRUE(player.isStepping());
    movie->setTime(1000);
    ASSERT_TRUE(waitUntil([&] { return !player.isStepping() && !player.isSeeking(); },
                          testing_support::kEventDeadline));
    ASSERT_TRUE(testing_support::settleMovie(*movie));
    EXPECT_EQ(player.pictureTime(), 1000);

    // A step back pauses mpv: the movie plays on only if none is made after the start.
    for (int i = 0; i < 5; ++i) player.step(-1);
    player.start();
    EXPECT_TRUE(waitUntil([&] { return player.pictureTime() > 1400; }, testing_support::kEventDeadline))
        << player.pictureTime();
    EXPECT_FALSE(player.isStepping());
    EXPECT_TRUE(player.isPlaying());
    player.stop();
    player.setMovie(nullptr);
}

TEST(MovieEngine, PlaysWithOneCallbackPerFrameAndOneEnd) {
    MoviePlayer player(headless().player);
    auto movie = openClip(QStringLiteral("clip25.mp4"));
    int frames = 0, ends = 0, jumps = 0;
    std::function<void()> rearm = [&] {
        const int32_t next = movie->nextVideoFrameTime(movie->time(), movie->rate() ? movie->rate() : 65536);
        if (next >= 0)
            movie->callMeWhenTimeReaches(next, [&] {
                ++frames;
                rearm();
            });
    };
    player.setMovie(movie.get());
    movie->callMeWhenStopped([&] { ++ends; });
    movie->callMeWhenTimeJumps([&] { ++jumps; });
    rearm();
    player.start();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(movie->rate(), 65536);
    ASSERT_TRUE(waitUntil([&] { return ends > 0; }, testing_support::kEventDeadline));
    ASSERT_TRUE(testing_support::settleMovie(*movie));  // what mpv had still to say has come
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(movie->rate(), 0);
    EXPECT_GE(frames, 45);
    EXPECT_LE(frames, 50);
    EXPECT_NEAR(movie->time(), movie->duration(), 60);
}

TEST(MovieEngine, NegativeRateRewindsByEmulation) {
    MoviePlayer player(headless().player);
    auto movie = openClip(QStringLiteral("longgop.mp4"));
    player.setMovie(movie.get());
    movie->setTime(5000);
    ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
    // On the manual clock: the position moves back 8 s per second from 5 s, one tick at a time.
    RunLoop::setManualClock(true);
    player.setRate(-8.0f);
    player.start();
    EXPECT_TRUE(player.isEmulatingRate());
    RunLoop::advance(0.3);
    EXPECT_NEAR(movie->time(), 5000 - 8 * 300, 1);
    EXPECT_TRUE(player.isPlaying());
    // The first tick past the beginning (at 0.75 s) stops the movie there.
    RunLoop::advance(0.5);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isEmulatingRate());
    EXPECT_EQ(movie->time(), 0);
    RunLoop::setManualClock(false);
}

TEST(MovieEngine, MpvWarningsAndErrorsKeepTheirLevel) {
    // A Matroska file with a damaged middle: mpv warns that it drops the index (a trace line)
    // and reports the damage it skips as errors (always written).
    struct Case {
        bool tracing;
        int warnings;
    } cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases) {
        gTracingEnabled = c.tracing;
        testing_support::LogCapture log;
        {
            MoviePlayer player(headless().player);
            auto movie = openClip(QStringLiteral("damaged.mkv"));
            ASSERT_TRUE(movie);
            player.setMovie(movie.get());
            ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
            player.start();
            ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }, testing_support::kEventDeadline));
        }
        gTracingEnabled = false;
        EXPECT_EQ(log.count(QStringLiteral("WARNING: MoviePlayer: mpv[mkv]: Discarding potentially broken")),
                  c.warnings)
            << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(log.count(QStringLiteral("mpv[mkv]: Discarding")), c.warnings);
        EXPECT_GE(log.count(QStringLiteral("ERROR: MoviePlayer: mpv[mkv]: Corrupt file detected")), 1);
    }
}

TEST(MovieEngine, WithoutAnAudioDeviceTheLogSaysSoOnce) {
    testing_support::LogCapture log;
    if (MoviePlayer::audioDeviceAvailable()) GTEST_SKIP() << "this machine has somewhere to play sound";
    // Two players with mpv's default audio output play a movie with sound.
    for (int i = 0; i < 2; ++i) {
        MoviePlayer player(MoviePlayer::Options{QStringLiteral("null"), QString()});
        auto movie = openClip(QStringLiteral("clip25.mp4"));
        player.setMovie(movie.get());
        ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
        player.start();
        ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }, testing_support::kEventDeadline));
    }
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("MoviePlayer: no audio device; movies play without sound.")});
}
