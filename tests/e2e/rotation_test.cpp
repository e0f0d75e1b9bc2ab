// Movies recorded turned (a phone's display matrix, written by ffmpeg as rotate metadata): the
// player shows them upright at their displayed size, their width and height exchanged for a
// quarter turn, in every size mode. The clip is 320x240; the screen is 1280x720.

#include "e2e/e2e_test.h"

#include "support/test_support.h"

#include <QFileInfo>
#include <QProcess>

namespace e2e {
namespace {

// A red 320x240 clip whose display matrix turns it by `degrees`; its path, or empty.
QString turnedClip(int degrees) {
    const QString plain = colourClip(kRed, 30);
    if (plain.isEmpty()) return {};
    const QString path = QFileInfo(plain).absolutePath() + QStringLiteral("/red-turned-%1.mp4").arg(degrees);
    if (QFileInfo(path).size() > 0) return path;
    // Written aside and renamed, as the other clips.
    const QString partial = path + QStringLiteral(".part.mp4");
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                  plain, QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
                  QStringLiteral("rotate=%1").arg(degrees), partial});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
    return QFile::rename(partial, path) ? path : QString();
}

class RotationTest : public PlayerTest, public ::testing::WithParamInterface<int> {};

TEST_P(RotationTest, ATurnedMovieShowsUprightAtItsDisplayedSize) {
    const int degrees = GetParam();
    const QString clip = turnedClip(degrees);
    ASSERT_FALSE(clip.isEmpty());
    ASSERT_TRUE(player->start({clip}));
    const bool quarter = degrees % 180 != 0;
    struct Mode {
        const char* key;
        QRect upright;  // for a half turn; a quarter turn gives `turned`
        QRect turned;
    } modes[] = {
        {"1", QRect(480, 240, 320, 240), QRect(520, 200, 240, 320)},
        {"h", QRect(160, 0, 960, 720), QRect(370, 0, 540, 720)},
        {"w", QRect(0, 0, 1280, 720), QRect(0, 0, 1280, 720)},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.key);
        player->key(QString::fromLatin1(mode.key));
        const QRect expected = quarter ? mode.turned : mode.upright;
        QRect shown;
        EXPECT_TRUE(PlayerProcess::waitForScreen(
            [&](const QImage& shot) {
                return sameRect(shown = PlayerProcess::extentOf(shot, kRed), expected);
            },
            30))
            << degrees << " degrees: " << describe(shown) << " instead of " << describe(expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Turns, RotationTest, ::testing::Values(90, 180, 270));

}  // namespace
}  // namespace e2e
