// The keyboard after a window of the player closed, on a screen without a window manager: the
// alert about a file that cannot be opened, closed with Return, then the preferences window,
// closed with Escape; the menu keys (Ctrl+U: Open URL) work at once afterwards, without a
// click on the picture. A movie paused because another window took the keys plays again when the
// player has them back.

#include "e2e/e2e_test.h"

#include "support/test_support.h"

#include <QRegularExpression>

namespace e2e {
namespace {

using FocusTest = PlayerTest;

TEST_F(FocusTest, MenuKeysWorkRightAfterAnAlertAndThePreferencesClosed) {
    const QString blue = colourClip(kBlue, 60);
    ASSERT_FALSE(blue.isEmpty());
    ASSERT_TRUE(player->start({blue}));

    // A second invocation with a file that is not there: the alert.
    EXPECT_EQ(player->send({player->folder() + QStringLiteral("/missing.mp4")}), 0);
    const QString alert = QStringLiteral("cannot be opened");
    ASSERT_TRUE(player->waitForWindow(alert, 30));
    ASSERT_TRUE(player->typeInto(alert, QStringLiteral("Return"), 30));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !PlayerProcess::windowShown(alert); }, 30));

    player->key(QStringLiteral("ctrl+u"));
    EXPECT_TRUE(player->waitForWindow(QStringLiteral("Open URL"), 30)) << "Ctrl+U after the alert";
    ASSERT_TRUE(player->typeInto(QStringLiteral("Open URL"), QStringLiteral("Escape"), 30));
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return !PlayerProcess::windowShown(QStringLiteral("Open URL")); }, 30));

    // The preferences window (not modal), closed again.
    player->key(QStringLiteral("ctrl+shift+p"));
    ASSERT_TRUE(player->waitForWindow(QStringLiteral("Cinelle Preferences"), 30));
    ASSERT_TRUE(player->typeInto(QStringLiteral("Cinelle Preferences"), QStringLiteral("Escape"), 30));
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return !PlayerProcess::windowShown(QStringLiteral("Cinelle Preferences")); }, 30));
    player->key(QStringLiteral("ctrl+u"));
    EXPECT_TRUE(player->waitForWindow(QStringLiteral("Open URL"), 30)) << "Ctrl+U after the preferences";
}

// The seconds of the last time the on-screen display showed (its text traced), or -1.
int lastTimeShown(PlayerProcess& player) {
    const QString log = player.log();
    const qsizetype at = log.lastIndexOf(QStringLiteral("Set Text: Time: "));
    if (at < 0) return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Set Text: Time: (\\d+):(\\d\\d):(\\d\\d)/")).match(log.mid(at));
    return m.hasMatch() ? m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt()
                        : -1;
}

// The alert about a missing file handed over takes the keys; whether it came.
bool alertTakesTheKeys(PlayerProcess& player) {
    if (player.send({player.folder() + QStringLiteral("/missing.mp4")}) != 0) return false;
    return player.waitForWindow(QStringLiteral("cannot be opened"), 30) &&
           testing_support::waitUntil(
               [&] {
                   return PlayerProcess::focusedWindowTitle().contains(QStringLiteral("cannot be opened"));
               },
               30);
}

// The alert answered: the main window has the keys again; whether it has.
bool alertGivesThemBack(PlayerProcess& player) {
    const QString becameKey = QStringLiteral("BEGIN: -[CNAppController windowDidBecomeKey:]");
    const int before = player.logCount(becameKey);
    return player.typeInto(QStringLiteral("cannot be opened"), QStringLiteral("Return"), 30) &&
           player.waitForLog(becameKey, 30, before + 1);
}

// Starts the player on a minute of blue, pausing on losing the keys as `pauseOnDeactivate` says,
// and shows the time; whether it got there.
bool playsShowingTheTime(PlayerProcess& player, bool pauseOnDeactivate) {
    const QString blue = colourClip(kBlue, 60);
    if (blue.isEmpty()) return false;
    player.setSetting(QStringLiteral("CNPauseOnDeactivate"), pauseOnDeactivate);
    if (!player.start({blue})) return false;
    player.key(QStringLiteral("d"));
    return player.waitForLog(QStringLiteral("Set Text: Time: "), 30);
}

TEST_F(FocusTest, AMoviePausedByLosingTheKeysPlaysAgainWhenThePlayerHasThemBack) {
    ASSERT_TRUE(playsShowingTheTime(*player, true));

    // Playing: paused while the alert has the keys, playing again after it.
    const QString stop = QStringLiteral("CNMovieView: Stop Playing movie");
    const QString start = QStringLiteral("CNMovieView: Start Playing movie");
    int stops = player->logCount(stop);
    ASSERT_TRUE(alertTakesTheKeys(*player));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("Saved movie state: playing: 1"), 30));
    EXPECT_TRUE(player->waitForLog(stop, 30, stops + 1)) << "paused";
    const int pausedAt = lastTimeShown(*player);
    int starts = player->logCount(start);
    ASSERT_TRUE(alertGivesThemBack(*player));
    EXPECT_EQ(player->logCount(start), starts + 1);
    EXPECT_TRUE(testing_support::waitUntil([&] { return lastTimeShown(*player) >= pausedAt + 2; }, 30))
        << "the time goes on from " << pausedAt << ": " << lastTimeShown(*player);

    // Paused by the user: still paused after the alert.
    player->key(QStringLiteral("space"));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("Set Text: Movie: Pause"), 30));
    starts = player->logCount(start);
    ASSERT_TRUE(alertTakesTheKeys(*player));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("Saved movie state: playing: 0"), 30));
    ASSERT_TRUE(alertGivesThemBack(*player));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("Restored movie state: playing: 0"), 30));
    EXPECT_EQ(player->logCount(start), starts) << "the movie the user paused stays paused";
}

TEST_F(FocusTest, WithoutPausingOnLosingTheKeysTheMoviePlaysOnUnderAnAlert) {
    ASSERT_TRUE(playsShowingTheTime(*player, false));
    ASSERT_TRUE(alertTakesTheKeys(*player));
    const int shownAtTheAlert = lastTimeShown(*player);
    EXPECT_TRUE(
        testing_support::waitUntil([&] { return lastTimeShown(*player) >= shownAtTheAlert + 2; }, 30));
    EXPECT_TRUE(PlayerProcess::windowShown(QStringLiteral("cannot be opened")));
    EXPECT_EQ(player->logCount(QStringLiteral("Saved movie state")), 0);
    ASSERT_TRUE(alertGivesThemBack(*player));
}

}  // namespace
}  // namespace e2e
