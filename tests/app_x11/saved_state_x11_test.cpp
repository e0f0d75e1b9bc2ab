// The real player on the X server, killed while it plays: the state it saved on its own on the
// way (at the change of movie, and at each interval of playing, shortened here to two seconds)
// brings the next launch back to the same movie, close to where it was.

#include "settings/keys.h"
#include "platform/movie/movie_engine.h"

#include "support/player_process.h"
#include "support/test_support.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdio>

using testing_support::waitUntil;

namespace {

constexpr double kAutosaveInterval = 2.0;

// The saved state in the player's settings file as it is on disk now.
QVariantMap savedState(const PlayerProcess& player) {
    return player.savedSettings().value(CNSavedState).toMap();
}

double savedSeconds(const QVariantMap& state) {
    return state.value(QStringLiteral("CNSavedTime")).toDouble() / platform::kMovieTimeScale;
}

// Whether most of the screen's middle shows the colour `rgb` (within a small tolerance).
bool middleShows(const QImage& shot, QRgb rgb) {
    const QRect middle(shot.width() / 4, shot.height() / 4, shot.width() / 2, shot.height() / 2);
    return PlayerProcess::pixelsNear(shot, middle, rgb, 23) * 10 >= middle.width() * middle.height() * 8;
}

}  // namespace

TEST(SavedStateOnX, APlayerKilledWhilePlayingResumesTheSameMovieCloseToWhereItWas) {
    const QString missing = PlayerProcess::missingForWholePlayerTests();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    PlayerProcess player;
    player.setSetting(CNOnLaunchDefaultAction, 1);
    player.setSetting(CNPlaylistAutoPlay, true);
    player.setSetting(CNPlaylistAutoNext, true);
    player.setSetting(CNPlaylistDefaultArrangement, 0);
    player.setSetting(CNPlaylistDefaultLooping, 0);
    player.setSetting(CNAutoloadSubtitles, false);
    player.setSetting(CNDefaultMovieSize, 3);  // the picture fills the screen
    player.setEnvironment(QStringLiteral("CINELLE_AUTOSAVE_INTERVAL"), QString::number(kAutosaveInterval));
    // Half a second of a test pattern, then 80 s of grey 0x404040.
    const QString first = player.copy(QStringLiteral("media/short.mp4"), QStringLiteral("a.mp4"));
    const QString second = player.copy(QStringLiteral("media/grey80.mp4"), QStringLiteral("b.mp4"));
    const QRgb grey = qRgb(0x40, 0x40, 0x40);
    auto greyShown = [&](const QImage& shot) { return middleShows(shot, grey); };

    QElapsedTimer playing;
    ASSERT_TRUE(player.launch({first, second}));
    // The second movie became current: the state on disk says so, without any quit.
    ASSERT_TRUE(waitUntil([&] { return savedState(player).value("CNSavedIndex").toInt() == 1; }, 30));
    playing.start();
    ASSERT_TRUE(PlayerProcess::waitForScreen(greyShown, 30));
    // Then, an interval of playing later, its place in the movie, and a later one after the next.
    ASSERT_TRUE(waitUntil([&] { return savedSeconds(savedState(player)) > 0; }, 30));
    const double firstSave = savedSeconds(savedState(player));
    ASSERT_TRUE(waitUntil([&] { return savedSeconds(savedState(player)) > firstSave; }, 30));
    ASSERT_TRUE(player.kill());  // SIGKILL: no quit, nothing saved on the way out
    const double killedAt = playing.elapsed() / 1000.0;
    const QVariantMap atKill = savedState(player);
    EXPECT_EQ(atKill.value("CNSavedPlaylist").toStringList().size(), 2);
    EXPECT_EQ(atKill.value("CNSavedIndex").toInt(), 1);
    const double savedAt = savedSeconds(atKill);

    // Launched without files: the second movie again, at the saved place, playing on from it (the
    // next periodic save says where it is).
    ASSERT_TRUE(player.launch({}));
    EXPECT_TRUE(PlayerProcess::waitForScreen(greyShown, 30));
    EXPECT_TRUE(waitUntil([&] { return savedSeconds(savedState(player)) >= savedAt + 1; }, 30));
    // Escape quits (typed again until the player has the keys); the quit saves the state.
    EXPECT_NE(player.quitWithEscape(30), -1);
    const QVariantMap atQuit = savedState(player);
    EXPECT_EQ(atQuit.value("CNSavedPlaylist"), atKill.value("CNSavedPlaylist"));
    EXPECT_EQ(atQuit.value("CNSavedIndex").toInt(), 1);
    EXPECT_GE(savedAt, kAutosaveInterval / 2) << "saved by the periodic save while playing";
    EXPECT_GE(savedSeconds(atQuit), savedAt + 1) << "the restarted player went on from the saved place";
    // The kill came just after a save; the movie started after the clock did.
    EXPECT_LE(killedAt - savedAt, kAutosaveInterval + 20) << "close to where it was killed";
    if (HasFailure()) std::fprintf(stderr, "%s\n", qPrintable(player.log()));
}
