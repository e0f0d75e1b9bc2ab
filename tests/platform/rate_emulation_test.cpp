// Fast forward and rewind beyond what mpv plays: the movie's time moves at the rate (on the fake
// clock), and the picture mpv shows follows it from keyframe to keyframe.

#include "platform/core/run_loop.h"
#include "platform/movie/movie_handle.h"
#include "platform/movie/movie_player.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <mpv/client.h>

#include <cmath>

using namespace platform;
using testing_support::mediaPath;
using testing_support::waitUntil;

namespace {

class RateEmulationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        player = std::make_unique<MoviePlayer>(
            MoviePlayer::Options{QStringLiteral("null"), QStringLiteral("null")});
        int error = 0;
        // 20 s with a keyframe every second.
        movie = MovieHandle::open(QUrl::fromLocalFile(mediaPath(QStringLiteral("gop1s.mp4"))), &error);
        ASSERT_TRUE(movie);
        player->setMovie(movie.get());
        ASSERT_TRUE(waitUntil([&] { return player->isLoaded(); }, testing_support::kEventDeadline));
    }
    void TearDown() override {
        RunLoop::setManualClock(false);
        player.reset();
    }
    // Moves the fake clock one emulation tick and waits for mpv to show the keyframe at or before
    // the new position.
    void tick() {
        RunLoop::advance(MoviePlayer::kEmulationInterval);
        const int32_t target = movie->time();
        waitUntil(
            [&] { return player->pictureTime() <= target + 40 && player->pictureTime() >= target - 1040; },
            testing_support::kEventDeadline);
    }
    // Waits until mpv has settled on the position it was sent to: the seek has ended, and the
    // frame shown is the one there.
    void settle(int32_t expected) {
        waitUntil([&] { return !player->isSeeking() && std::abs(player->pictureTime() - expected) <= 40; },
                  testing_support::kEventDeadline);
    }

    std::unique_ptr<MoviePlayer> player;
    std::unique_ptr<MovieHandle> movie;
};

}  // namespace

TEST_F(RateEmulationTest, FastRatesMoveTimeAndPictureAtTheRate) {
    struct Case {
        float rate;
        int32_t from;
    } cases[] = {{4, 1000}, {8, 1000}, {32, 200}, {128, 0}, {-4, 15000}, {-8, 19000}, {-32, 19500}};
    for (const Case& c : cases) {
        player->stop();
        movie->setTime(c.from);
        settle(c.from);
        // The position moves from the frame the seek showed (the one at or after the time).
        const int32_t start = movie->time();
        RunLoop::setManualClock(true);
        player->setRate(c.rate);
        player->start();
        ASSERT_TRUE(player->isEmulatingRate()) << c.rate;
        const int ticks = c.rate == 128 ? 1 : 4;
        for (int i = 0; i < ticks; ++i) tick();
        const double elapsed = ticks * MoviePlayer::kEmulationInterval;
        const int32_t expected =
            static_cast<int32_t>(std::lround(start + c.rate * elapsed * kMovieTimeScale));
        EXPECT_NEAR(movie->time(), expected, 2) << c.rate;
        // The picture: the keyframe at or before the position, at most one second behind.
        EXPECT_LE(player->pictureTime(), expected + 40) << c.rate;
        EXPECT_GE(player->pictureTime(), expected - 1040) << c.rate;
        player->stop();  // the emulated position follows the clock: stop on the same clock
        RunLoop::setManualClock(false);
    }
}

TEST_F(RateEmulationTest, TimeCallbacksFollowTheEmulatedPosition) {
    movie->setTime(10000);
    settle(10000);
    RunLoop::setManualClock(true);
    int reached = 0;
    movie->callMeWhenTimeReaches(9000, [&] { ++reached; });
    player->setRate(-4);
    player->start();
    tick();  // 9.4 s
    EXPECT_EQ(reached, 0);
    tick();  // 8.8 s
    EXPECT_EQ(reached, 1);
}

TEST_F(RateEmulationTest, NormalSpeedGoesOnFromThePositionReached) {
    movie->setTime(2000);
    settle(2000);
    RunLoop::setManualClock(true);
    player->setRate(8);
    player->start();
    tick();
    tick();              // 4.4 s; the picture shows the keyframe at 4 s
    player->setRate(1);  // playing on, natively, from 4.4 s
    EXPECT_FALSE(player->isEmulatingRate());
    player->stop();
    RunLoop::setManualClock(false);
    settle(4400);
    EXPECT_NEAR(player->pictureTime(), 4400, 40);
    EXPECT_NEAR(movie->time(), 4400, 40);
}

TEST(RenderContextWait, AFileWaitsForTheRenderContext) {
    MoviePlayer player(MoviePlayer::Options{QStringLiteral("libmpv"), QStringLiteral("null")});
    ASSERT_TRUE(player.isValid());
    EXPECT_TRUE(player.needsRenderContext());
    int error = 0;
    auto movie = MovieHandle::open(QUrl::fromLocalFile(mediaPath(QStringLiteral("clip25.mp4"))), &error);
    ASSERT_TRUE(movie);
    player.setMovie(movie.get());
    movie->setTime(700);
    player.start();
    // mpv answers in the order it is asked: a file given it before would be its path now.
    char* path = mpv_get_property_string(player.mpvHandle(), "path");
    EXPECT_EQ(path, nullptr) << path;  // nothing is loaded without a picture to show it in
    mpv_free(path);
    EXPECT_FALSE(player.isLoaded());
    EXPECT_EQ(movie->time(), 700);
    EXPECT_TRUE(player.isPlaying());
    player.setMovie(nullptr);
    EXPECT_EQ(movie->time(), 700);
}

TEST_F(RateEmulationTest, SeeksMpvMergesStillEnd) {
    int jumps = 0;
    movie->callMeWhenTimeJumps([&] { ++jumps; });
    // Queued before the first runs, mpv merges them into one seek and one restart.
    movie->setTime(1000);
    movie->setTime(3000);
    movie->setTime(5000);
    EXPECT_EQ(movie->time(), 5000);
    settle(5000);
    EXPECT_TRUE(waitUntil([&] { return jumps == 1; }, testing_support::kEventDeadline));
    player->start();
    // The time follows playback again instead of staying at the last target.
    EXPECT_TRUE(waitUntil([&] { return movie->time() > 5200; }, testing_support::kEventDeadline));
    player->stop();
}
