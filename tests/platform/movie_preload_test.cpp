// A file loaded ahead of its movie (the first movie of a launch, while the window fades in).

#include "platform/movie/movie_handle.h"
#include "platform/movie/movie_player.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace platform;
using testing_support::headless;
using testing_support::mediaPath;
using testing_support::waitUntil;

namespace {

// Sets short clips on headless players and checks how a file loaded ahead passes to the movie set
// after it. preload names the file at once in preloadedURL, setMovie empties that again, and
// fileLoaded is expected once per movie whether the early load was used, still running or of no
// use. Playback then confirms which file is really open, by its length.
QUrl clipURL(const char* name) {
    return QUrl::fromLocalFile(mediaPath(QString::fromLatin1(name)));
}

}  // namespace

TEST(MoviePreload, TheMovieSetNextTakesOverOrReplacesTheFileLoadedAhead) {
    const struct Case {
        const char* what;
        const char* preloaded;
        const char* movie;
        int32_t startTime;
        bool waitForPreload;
        bool loadedAtOnce;  // the movie's file is loaded the moment it is set
        int32_t duration;
    } cases[] = {
        {"same file, loaded", "clip25.mp4", "clip25.mp4", 0, true, true, 2000},
        {"same file, still loading", "clip25.mp4", "clip25.mp4", 0, false, false, 2000},
        {"another file", "clip25.mp4", "clip30.mkv", 0, true, false, 3000},
        {"same file, not at its beginning", "clip25.mp4", "clip25.mp4", 1200, true, false, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoviePlayer player(headless().player);
        ASSERT_TRUE(player.isValid());
        int loads = 0;
        QObject::connect(&player, &MoviePlayer::fileLoaded, [&] { ++loads; });
        player.preload(clipURL(c.preloaded));
        EXPECT_EQ(player.preloadedURL(), clipURL(c.preloaded));
        if (c.waitForPreload) {
            ASSERT_TRUE(waitUntil([&] { return player.isPreloadLoaded(); }, testing_support::kEventDeadline));
        }
        EXPECT_EQ(loads, 0);  // nothing is announced before the movie is set

        int error = -1;
        auto movie = MovieHandle::open(clipURL(c.movie), &error);
        ASSERT_TRUE(movie);
        movie->setTime(c.startTime);
        player.setMovie(movie.get());
        EXPECT_TRUE(player.preloadedURL().isEmpty());
        EXPECT_EQ(player.isLoaded(), c.loadedAtOnce);
        ASSERT_TRUE(waitUntil([&] { return player.isLoaded(); }, testing_support::kEventDeadline));
        ASSERT_TRUE(testing_support::settleMovie(*movie));  // a second load would come before
        EXPECT_EQ(loads, 1);
        EXPECT_NEAR(movie->time(), c.startTime, 40);

        // It plays the movie's own file (mpv reports its duration).
        player.start();
        ASSERT_TRUE(
            waitUntil([&] { return movie->time() >= c.startTime + 200; }, testing_support::kEventDeadline));
        EXPECT_NEAR(movie->duration(), c.duration, 40);
        // To its end, which is no failure: its picture came, if only while it was loaded ahead.
        ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }, testing_support::kEventDeadline));
        EXPECT_FALSE(movie->failedToPlay());
        player.setMovie(nullptr);
    }
}

TEST(MoviePreload, OnlyTheFirstFileAndOnlyBeforeAMovie) {
    MoviePlayer player(headless().player);
    player.preload(clipURL("clip25.mp4"));
    player.preload(clipURL("clip30.mkv"));
    EXPECT_EQ(player.preloadedURL(), clipURL("clip25.mp4"));

    MoviePlayer other(headless().player);
    int error = -1;
    auto movie = MovieHandle::open(clipURL("clip30.mkv"), &error);
    ASSERT_TRUE(movie);
    other.setMovie(movie.get());
    other.preload(clipURL("clip25.mp4"));
    EXPECT_TRUE(other.preloadedURL().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return other.isLoaded(); }, testing_support::kEventDeadline));
    EXPECT_NEAR(movie->duration(), 3000, 40);
    other.setMovie(nullptr);
}
