// The real player on the X server, killed while it plays: the state it saved on its own on the
// way (at the change of movie, and each minute of playing) brings the next launch back to the
// same movie, close to where it was.

#include "settings/keys.h"
#include "platform/core/bundle.h"
#include "platform/core/defaults_store.h"
#include "platform/movie/movie_engine.h"

#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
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

// The saved state in the settings file at `path` as it is on disk now.
QVariantMap savedState(const QString& path) {
    platform::UserDefaults file(path);
    return file.dictionaryForKey(CNSavedState);
}

// Whether most of the screen's middle shows the colour `rgb` (within a small tolerance).
bool screenMiddleShows(QRgb rgb) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const QImage shot = screen->grabWindow(0).toImage();
    if (shot.isNull()) return false;
    int near = 0, total = 0;
    for (int y = shot.height() / 4; y < shot.height() * 3 / 4; y += 17) {
        for (int x = shot.width() / 4; x < shot.width() * 3 / 4; x += 23) {
            const QRgb p = shot.pixel(x, y);
            ++total;
            if (std::abs(qRed(p) - qRed(rgb)) < 24 && std::abs(qGreen(p) - qGreen(rgb)) < 24 &&
                std::abs(qBlue(p) - qBlue(rgb)) < 24)
                ++near;
        }
    }
    return total > 0 && near * 10 >= total * 8;
}

class PlayerProcess {
  public:
    PlayerProcess(const QTemporaryDir& home, const QTemporaryDir& runtime) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        _process.setProcessEnvironment(environment);
    }
    ~PlayerProcess() {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }
    bool start(const QStringList& files) {
        _process.start(QStringLiteral(CINELLE_BINARY_DIR "/cinelle"), files);
        return _process.waitForStarted(5000);
    }
    QProcess& process() { return _process; }

  private:
    QProcess _process;
};

}  // namespace

TEST(SavedStateOnX, APlayerKilledWhilePlayingResumesTheSameMovieCloseToWhereItWas) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    QTemporaryDir home, runtime, movies;
    ASSERT_TRUE(home.isValid() && runtime.isValid() && movies.isValid());
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString settings = home.filePath(QStringLiteral(".config/cinelle/")) +
                             platform::Bundle::bundleIdentifier() + QStringLiteral(".plist");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    {
        platform::UserDefaults file(settings);
        // A player that has run before: the first start would ask its questions first.
        testing_support::settleAsAPlayerThatHasRun(&file);
        file.setInteger(1, CNOnLaunchDefaultAction);
        file.setBool(true, CNPlaylistAutoPlay);
        file.setBool(true, CNPlaylistAutoNext);
        file.setInteger(0, CNPlaylistDefaultArrangement);
        file.setInteger(0, CNPlaylistDefaultLooping);
        file.setBool(false, CNAutoloadSubtitles);
        file.setInteger(3, CNDefaultMovieSize);  // the picture fills the screen
        ASSERT_TRUE(file.synchronize());
    }
    // Half a second of a test pattern, then 80 s of grey 0x404040.
    const QString first = movies.filePath(QStringLiteral("a.mp4"));
    const QString second = movies.filePath(QStringLiteral("b.mp4"));
    ASSERT_TRUE(QFile::copy(testing_support::mediaPath(QStringLiteral("short.mp4")), first));
    ASSERT_TRUE(QFile::copy(testing_support::mediaPath(QStringLiteral("grey80.mp4")), second));
    const QRgb grey = qRgb(0x40, 0x40, 0x40);

    QElapsedTimer playing;
    {
        PlayerProcess player(home, runtime);
        ASSERT_TRUE(player.start({first, second}));
        // The second movie became current: the state on disk says so, without any quit.
        ASSERT_TRUE(waitUntil([&] { return savedState(settings).value("CNSavedIndex").toInt() == 1; }, 30));
        playing.start();
        ASSERT_TRUE(waitUntil([&] { return screenMiddleShows(grey); }, 10));
        // Then, a minute of playing later, its place in the movie.
        ASSERT_TRUE(waitUntil([&] { return savedState(settings).value("CNSavedTime").toInt() > 0; }, 75));
        testing_support::spinFor(3);
        player.process().kill();  // SIGKILL: no quit, nothing saved on the way out
        ASSERT_TRUE(player.process().waitForFinished(5000));
    }
    const double killedAt = playing.elapsed() / 1000.0;
    const QVariantMap atKill = savedState(settings);
    EXPECT_EQ(atKill.value("CNSavedPlaylist").toStringList().size(), 2);
    EXPECT_EQ(atKill.value("CNSavedIndex").toInt(), 1);

    {
        // Launched without files: the second movie again, at the saved place, playing.
        PlayerProcess player(home, runtime);
        ASSERT_TRUE(player.start({}));
        EXPECT_TRUE(waitUntil([&] { return screenMiddleShows(grey); }, 20));
        testing_support::spinFor(1);
        // Escape quits (typed again until the player has the keys); the quit saves the state.
        QElapsedTimer sinceKey;
        EXPECT_TRUE(waitUntil(
            [&] {
                if (!sinceKey.isValid() || sinceKey.elapsed() > 1000) {
                    QProcess::execute(xdotool, {QStringLiteral("key"), QStringLiteral("Escape")});
                    sinceKey.start();
                }
                return player.process().state() == QProcess::NotRunning;
            },
            20));
    }
    const QVariantMap atQuit = savedState(settings);
    EXPECT_EQ(atQuit.value("CNSavedPlaylist"), atKill.value("CNSavedPlaylist"));
    EXPECT_EQ(atQuit.value("CNSavedIndex").toInt(), 1);
    const double scale = platform::kMovieTimeScale;  // movie units per second
    const double resumedAt = atQuit.value("CNSavedTime").toDouble() / scale;
    const double savedAt = atKill.value("CNSavedTime").toDouble() / scale;
    EXPECT_GE(savedAt, 45.0) << "saved by the minute's save while playing";
    EXPECT_GE(resumedAt, savedAt + 1) << "the restarted player went on from the saved place";
    EXPECT_LE(killedAt - savedAt, 60.0) << "within a minute of where it was killed";
}
