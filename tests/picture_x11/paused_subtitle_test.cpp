// The real player on the X server, with each renderer: a subtitle switched off and on again while
// the movie is paused fades back in to full opacity on the screen.

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

QImage screenshot() {
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// The brightest grey level in the lower third of the screen, where the subtitle sits, over the
// movie's dark grey (0x404040): about 255 for the white line at full opacity, about 160 at half.
int subtitleBrightness() {
    const QImage shot = screenshot();
    int brightest = 0;
    for (int y = shot.height() * 2 / 3; y < shot.height(); y += 2) {
        for (int x = 0; x < shot.width(); x += 2) {
            const QRgb p = shot.pixel(x, y);
            brightest = std::max(brightest, std::min({qRed(p), qGreen(p), qBlue(p)}));
        }
    }
    return brightest;
}

class PausedSubtitleTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty()) GTEST_SKIP() << "needs xdotool to type into the player";
        ASSERT_TRUE(folder.isValid());
        // 20 s of dark grey; one line from 0.5 s to 19 s.
        ASSERT_TRUE(QFile::copy(testing_support::mediaPath(QStringLiteral("gop1s.mp4")), path("demo.mp4")));
        QFile srt(path("demo.srt"));
        ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:00,500 --> 00:00:19,000\nSUBTITLE LINE HERE\n\n");
    }
    void TearDown() override {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5000);
        }
    }
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    void key(const char* name) {
        ASSERT_EQ(QProcess::execute(xdotool, {QStringLiteral("key"), QString::fromLatin1(name)}), 0);
    }

    QTemporaryDir folder;
    QString xdotool;
    QProcess player;
};

}  // namespace

TEST_P(PausedSubtitleTest, ASubtitleSwitchedOffAndOnWhilePausedComesBackInFull) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CINELLE_RENDER"), QString::fromLatin1(GetParam()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.start(QStringLiteral(CINELLE_BINARY_DIR "/cinelle"), {path("demo.mp4")});
    ASSERT_TRUE(player.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([] { return subtitleBrightness() >= 250; }, 30)) << "the subtitle never showed";

    key("space");  // pause
    key("s");      // subtitles off
    ASSERT_TRUE(waitUntil([] { return subtitleBrightness() < 100; }, 30)) << subtitleBrightness();
    key("s");  // and on again, over the paused picture
    EXPECT_TRUE(waitUntil([] { return subtitleBrightness() >= 250; }, 30))
        << "the subtitle stays at " << subtitleBrightness();
    ASSERT_EQ(player.state(), QProcess::Running);

    key("Escape");
    EXPECT_TRUE(player.waitForFinished(10000));
    EXPECT_EQ(player.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Renderers, PausedSubtitleTest, ::testing::Values("software", "opengl"),
                         [](const ::testing::TestParamInfo<const char*>& renderer) {
                             return std::string(renderer.param);
                         });
