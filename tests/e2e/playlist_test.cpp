// A playlist played by the real player: one movie after the other, a broken movie in the
// middle skipped with its alert, each looping mode typed with `l` (its feedback read on the
// screen) acting at the end of a movie, and the player quitting by itself at the end; a movie
// that opens from its server but cannot be played from it, skipped with the same alert.

#include "e2e/e2e_test.h"

#include "support/movie_server.h"
#include "support/test_support.h"

#include <QFile>

namespace e2e {
namespace {

using PlaylistTest = PlayerTest;

TEST_F(PlaylistTest, ABrokenMovieIsSkippedWithItsAlertAndEachLoopingModeActsAtTheEnd) {
    const QString red = colourClip(kRed, 2);
    const QString green = colourClip(kGreen, 4);
    ASSERT_FALSE(red.isEmpty() || green.isEmpty());
    const QString first = player->folder() + QStringLiteral("/a red.mp4");
    const QString last = player->folder() + QStringLiteral("/c green.mp4");
    ASSERT_TRUE(QFile::copy(red, first));
    const QString broken =
        player->copy(QStringLiteral("media/not_a_movie.mp4"), QStringLiteral("b broken.mp4"));
    ASSERT_TRUE(QFile::copy(green, last));
    player->setSetting(QStringLiteral("CNPlaylistAutoQuit"), true);
    auto shows = [](QRgb colour) {
        return PlayerProcess::waitForScreen([&](const QImage& shot) { return middleShows(shot, colour); },
                                            30);
    };

    ASSERT_TRUE(player->launch({first, broken, last}));
    // The alert names the broken movie; once it is answered the list goes on without it.
    const QString alert =
        QStringLiteral("\u201c%1\u201d cannot be opened").arg(QStringLiteral("b broken.mp4"));
    ASSERT_TRUE(player->waitForWindow(alert, 30));
    EXPECT_TRUE(player->typeInto(alert, QStringLiteral("Return")));
    ASSERT_TRUE(shows(kGreen));

    // Looping one movie: the green one starts again at its end.
    QString read;
    player->key(QStringLiteral("l"));
    read = player->waitForText(kFeedback, QStringLiteral("Loop: One"), 30);
    EXPECT_TRUE(read.contains(QStringLiteral("Loop: One"))) << read.toStdString();
    EXPECT_TRUE(player->waitForLog(QStringLiteral("Restarting current movie."), 30));
    // Looping the list: after the green one, the red one again; the broken one is not met again.
    player->key(QStringLiteral("l"));
    read = player->waitForText(kFeedback, QStringLiteral("Loop: All"), 30);
    EXPECT_TRUE(read.contains(QStringLiteral("Loop: All"))) << read.toStdString();
    EXPECT_TRUE(player->waitForLog(QStringLiteral("Looping is On. Restarting playlist."), 30));
    EXPECT_TRUE(shows(kRed));
    EXPECT_TRUE(shows(kGreen));
    // Off again: the end of the list quits.
    player->key(QStringLiteral("l"));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("Set Text: Loop: Off"), 30));
    EXPECT_EQ(player->waitForExit(30), 0);

    const QString log = player->log();
    EXPECT_EQ(log.count(QStringLiteral("ERROR: CNPlaylistController: QT failed to open movie.")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Next movie: ") + QUrl::fromLocalFile(broken).toString()), 0);
    EXPECT_EQ(log.count(QStringLiteral("Next movie: ") + QUrl::fromLocalFile(first).toString()), 2);
    EXPECT_EQ(log.count(QStringLiteral("Next movie: ") + QUrl::fromLocalFile(last).toString()), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("Playlist finished. Looping is Off. AutoQuit is ON.")));
}

TEST_F(PlaylistTest, AMovieItsServerCannotSeekInIsSkippedWithTheOpenFailureAlert) {
    // 2 MiB between the pictures and the index: far more than a reader keeps to go back in.
    QFile clip(testing_support::mediaPath(QStringLiteral("short.mp4")));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray padded = testing_support::withPaddingBeforeIndex(clip.readAll(), 2 << 20);
    ASSERT_FALSE(padded.isEmpty());
    const QString indexLast = player->write(QStringLiteral("index-last.mp4"), padded);
    const QString green = colourClip(kGreen, 2);
    ASSERT_FALSE(green.isEmpty());
    // After the URL in the list, by name or by path.
    const QString after = player->folder() + QStringLiteral("/later green.mp4");
    ASSERT_TRUE(QFile::copy(green, after));
    testing_support::MovieServer server(indexLast, 0);
    server.ranges = false;
    ASSERT_TRUE(server.listen());
    const QString url = server.url(QStringLiteral("index-last.mp4")).toString();
    player->setSetting(QStringLiteral("CNPlaylistAutoQuit"), true);

    ASSERT_TRUE(player->launch({url, after}));
    const QString alert = QStringLiteral("\u201cindex-last.mp4\u201d cannot be opened");
    ASSERT_TRUE(player->waitForWindow(alert, 30));
    EXPECT_TRUE(player->running());
    EXPECT_GT(server.rangeRequests, 0) << "the reader asked to seek and was refused";
    EXPECT_EQ(player->logCount(QStringLiteral("Next movie: ") + QUrl::fromLocalFile(after).toString()), 0)
        << "the URL comes first";
    EXPECT_TRUE(player->typeInto(alert, QStringLiteral("Return")));
    // The list goes on with the next movie, and ends as usual.
    EXPECT_TRUE(
        PlayerProcess::waitForScreen([](const QImage& shot) { return middleShows(shot, kGreen); }, 30));
    EXPECT_EQ(player->waitForExit(30), 0);
    const QString log = player->log();
    EXPECT_EQ(log.count(QStringLiteral("ERROR: CNPlaylistController: Cannot play ") + url), 1);
    EXPECT_EQ(log.count(QStringLiteral("Next movie: ") + QUrl::fromLocalFile(after).toString()), 1);
    EXPECT_EQ(log.count(QStringLiteral("Playlist finished. Looping is Off. AutoQuit is ON.")), 1);
}

}  // namespace
}  // namespace e2e
