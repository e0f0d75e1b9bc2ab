// Subtitles beside a movie, found by the real player when it opens the movie and shown at
// their times: a SubRip file's lines read at the bottom of the picture and gone between its
// entries, and a VobSub pair's picture drawn where its rectangle says, read as text too.
//
// The movie is 160x120 (4:3) of grey, shown 960x720 in the middle of the 1280x720 screen.

#include "e2e/e2e_test.h"

#include "support/test_support.h"

#include <QFile>

namespace e2e {
namespace {

constexpr QRect kPicture(160, 0, 960, 720);

// The bright (white) pixels of `shot` in `area`.
int bright(const QImage& shot, const QRect& area) {
    return PlayerProcess::brightPixels(shot, area);
}

using SubtitlesTest = PlayerTest;

TEST_F(SubtitlesTest, ASubRipFilesLinesShowAtTheirTimesAtTheBottomOfThePicture) {
    const QString movie = player->copy(QStringLiteral("media/gop1s.mp4"), QStringLiteral("Film.mp4"));
    player->write(QStringLiteral("Film.srt"),
                  "1\n00:00:01,000 --> 00:00:03,000\nFIRST TEXT LINE\n\n"
                  "2\n00:00:05,000 --> 00:00:07,000\n<i>SECOND</i> TEXT LINE\n\n");
    ASSERT_TRUE(player->start({movie}));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("CNMovie: 1 supported subtitle streams found."), 30));

    ASSERT_TRUE(player->pauseAt(2));
    EXPECT_EQ(player->waitForText(kBottom, QStringLiteral("FIRST TEXT LINE"), 30),
              QStringLiteral("FIRST TEXT LINE"));
    // Nothing of it above the bottom of the picture.
    EXPECT_EQ(bright(PlayerProcess::screenshot(), QRect(160, 120, 960, 400)), 0);
    // Between the entries, nothing; then the second one (its markup drawn, not shown as text).
    ASSERT_TRUE(player->pauseAt(4));
    EXPECT_TRUE(
        PlayerProcess::waitForScreen([](const QImage& shot) { return bright(shot, kBottom) == 0; }, 30));
    ASSERT_TRUE(player->pauseAt(6));
    EXPECT_EQ(player->waitForText(kBottom, QStringLiteral("SECOND TEXT LINE"), 30),
              QStringLiteral("SECOND TEXT LINE"));
    // And after the last one, nothing again.
    ASSERT_TRUE(player->pauseAt(8));
    EXPECT_TRUE(
        PlayerProcess::waitForScreen([](const QImage& shot) { return bright(shot, kBottom) == 0; }, 30));
}

TEST_F(SubtitlesTest, AVobSubPictureShowsInItsRectangleAtItsTime) {
    const QString movie = player->copy(QStringLiteral("media/gop1s.mp4"), QStringLiteral("Film.mp4"));
    player->copy(QStringLiteral("subtitles/vobsub/one.idx"), QStringLiteral("Film.idx"));
    player->copy(QStringLiteral("subtitles/vobsub/one.sub"), QStringLiteral("Film.sub"));
    ASSERT_TRUE(player->start({movie}));

    // Its first picture says "Hello, world" from 1 to 2.49 s, in the rectangle 64, 43, 195 x 30
    // of a 720x576 frame whose origin is at the bottom left, stretched over the picture.
    const double sx = kPicture.width() / 720.0, sy = kPicture.height() / 576.0;
    const QRect rect(qRound(kPicture.left() + 64 * sx), qRound(kPicture.bottom() + 1 - (43 + 30) * sy),
                     qRound(195 * sx), qRound(30 * sy));
    const QRect around = rect.adjusted(-4, -4, 4, 4);
    ASSERT_TRUE(player->pauseAt(2));
    EXPECT_TRUE(player->waitForText(around.adjusted(-20, -20, 20, 20), QStringLiteral("Hello, world"), 30)
                    .contains(QStringLiteral("Hello, world")));
    const QImage shot = PlayerProcess::screenshot();
    const int inside = bright(shot, around);
    EXPECT_GT(inside, rect.width() * rect.height() / 20);
    // Every bright pixel of the bottom of the screen is in the rectangle.
    EXPECT_EQ(bright(shot, QRect(0, 360, 1280, 360)), inside);

    // Gone after its end, and the next one (two lines, taller) at its own time.
    ASSERT_TRUE(player->pauseAt(3));
    EXPECT_TRUE(PlayerProcess::waitForScreen(
        [](const QImage& s) { return bright(s, QRect(0, 360, 1280, 360)) == 0; }, 30));
    ASSERT_TRUE(player->pauseAt(5));
    EXPECT_TRUE(player->waitForText(QRect(160, 540, 960, 180), QStringLiteral("Second entry"), 30)
                    .contains(QStringLiteral("Second entry")));
}

TEST_F(SubtitlesTest, AnEntryOfOneHugeWordShowsCutAndAQuitStillEndsThePlayer) {
    // One SubRip entry of a 4 MiB word without a place to break it, from the first second.
    const QString movie = player->copy(QStringLiteral("media/gop1s.mp4"), QStringLiteral("Film.mp4"));
    player->write(QStringLiteral("Film.srt"),
                  "1\n00:00:00,500 --> 00:00:19,000\n" + QByteArray(4 * 1024 * 1024, 'W') + "\n\n");
    ASSERT_TRUE(player->start({movie}));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("does not fit the screen"), 60))
        << player->log().toStdString();
    // Its resident memory stays within a screen's worth of drawing over a usual player's.
    EXPECT_LT(player->residentKiB(), 1024 * 1024) << "KiB";
    // The keys are still answered: the feedback of a jump comes.
    player->key(QStringLiteral("period"));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("Jump Forward"), 30)) << player->log().toStdString();
    player->terminate();
    EXPECT_EQ(player->waitForExit(30), 0) << player->log().toStdString();
}

}  // namespace
}  // namespace e2e
