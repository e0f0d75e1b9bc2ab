// The running player driven by the desktop's media control: the real cinelle on the X server
// with a session bus of the test's own, and playerctl as the desktop's tool. Each command acts
// on the player and its answer shows in what playerctl reads back; the feedback text appears
// on the screen.

#include "support/fake_logind.h"
#include "support/player_process.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

using testing_support::PrivateBus;
using testing_support::waitUntil;

namespace {

class PlayerOnTheBus : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString missing = PlayerProcess::missingForWholePlayerTests();
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
            GTEST_SKIP() << "no playerctl";
        bus = std::make_unique<PrivateBus>(true);
        if (!bus->isRunning()) GTEST_SKIP() << "no dbus-daemon";
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
        player.setEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
    }
    QString playerctl(const QStringList& args) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("playerctl"),
                      QStringList{QStringLiteral("-p"), QStringLiteral("cinelle")} + args);
        if (!process.waitForStarted(5000)) return QStringLiteral("<not started>");
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    // Waits until playerctl's answer to `args` is `expected`.
    bool answers(const QStringList& args, const QString& expected, double seconds = 30) {
        return waitUntil([&] { return playerctl(args) == expected; }, seconds);
    }
    // Waits until tesseract reads `text` on the screen; whether it did (the last text read is kept).
    bool screenShows(const QString& text) {
        lastScreenText = player.waitForText(QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->size()), text, 30);
        return lastScreenText.contains(text);
    }

    QString lastScreenText;
    std::unique_ptr<PrivateBus> bus;
    QProcessEnvironment env;
    PlayerProcess player;
};

}  // namespace

TEST_F(PlayerOnTheBus, PlayerctlDrivesThePlayer) {
    ASSERT_TRUE(player.launch({testing_support::mediaPath(QStringLiteral("frames2700.mp4")),
                               testing_support::mediaPath(QStringLiteral("frames2727.mp4"))}));
    ASSERT_TRUE(answers({QStringLiteral("status")}, QStringLiteral("Playing"), 30)) << player.log().toStdString();
    EXPECT_EQ(playerctl({QStringLiteral("metadata"), QStringLiteral("title")}),
              QStringLiteral("frames2700.mp4"));

    // Play/pause pauses, and the feedback says so on the screen.
    playerctl({QStringLiteral("play-pause")});
    EXPECT_TRUE(answers({QStringLiteral("status")}, QStringLiteral("Paused")));
    EXPECT_TRUE(screenShows(QStringLiteral("Movie: Pause"))) << lastScreenText.toStdString();

    // The position is set and read back.
    playerctl({QStringLiteral("position"), QStringLiteral("10")});
    EXPECT_TRUE(waitUntil(
        [&] { return std::abs(playerctl({QStringLiteral("position")}).toDouble() - 10.0) < 0.5; }, 30))
        << playerctl({QStringLiteral("position")}).toStdString();

    // Looping over the whole list, then on to the next movie.
    playerctl({QStringLiteral("loop"), QStringLiteral("Playlist")});
    EXPECT_TRUE(answers({QStringLiteral("loop")}, QStringLiteral("Playlist")));
    EXPECT_TRUE(screenShows(QStringLiteral("Loop: All"))) << lastScreenText.toStdString();
    playerctl({QStringLiteral("next")});
    EXPECT_TRUE(
        answers({QStringLiteral("metadata"), QStringLiteral("title")}, QStringLiteral("frames2727.mp4")));
    EXPECT_TRUE(player.running());
}
