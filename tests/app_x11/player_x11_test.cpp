// The whole player on a real X server: the real `cinelle` started, given more files by a second
// `cinelle`, signalled and typed into with xdotool, its screen read back. Each test has its own
// settings folder (XDG_CONFIG_HOME) and its own runtime folder, so a player only ever meets the
// second invocations of its own test.

#include "settings/keys.h"

#include "support/player_process.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <sys/stat.h>

using testing_support::mediaPath;
using testing_support::waitUntil;

namespace {

// The settings file as it is on disk now.
QByteArray settingsFile(const PlayerProcess& player) {
    QFile f(player.settingsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Types `key` into the window whose title contains `title`, once it has the keyboard focus.
void typeInto(PlayerProcess& player, const QString& title, const char* key) {
    ASSERT_TRUE(player.typeInto(title, QString::fromLatin1(key), 30)) << PlayerProcess::focusedWindowTitle().toStdString();
}

// Whether the middle of the screen shows `colour` (the player fills the screen with the movie).
bool screenShows(QRgb colour) {
    const QImage shot = PlayerProcess::screenshot();
    return PlayerProcess::pixelsNear(shot, QRect(shot.rect().center(), QSize(1, 1)), colour) == 1;
}

constexpr QRgb kBlue = 0x3366cc;  // blue.mp4

// A player of the test's own that ends at the end of its list, as by default.
std::unique_ptr<PlayerProcess> newPlayer() {
    auto player = std::make_unique<PlayerProcess>();
    player->setSetting(CNPlaylistAutoQuit, true);
    return player;
}

const QString kCannotOpen = QStringLiteral("cannot be opened");

class PlayerOnXTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString missing = PlayerProcess::missingForWholePlayerTests();
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    }
};

}  // namespace

TEST_F(PlayerOnXTest, QuittingWithAnAlertOpenEndsInOrder) {
    struct Case {
        const char* name;
        QStringList launch;
        QStringList second;  // handed over while the first movie plays
        QString dialog;      // the title of the dialog open when the quit comes
        bool signal;         // quit by SIGTERM; otherwise the end of the list quits by itself
    } cases[] = {
        {"the last movie ends under the alert",
         {mediaPath("longgop.mp4")},
         {mediaPath("not_a_movie.mp4")},
         kCannotOpen,
         false},
        {"signal during the launch alert", {mediaPath("not_a_movie.mp4")}, {}, kCannotOpen, true},
        {"signal during the launch alert, a good file after it",
         {mediaPath("not_a_movie.mp4"), mediaPath("blue.mp4")},
         {},
         kCannotOpen,
         true},
        // Without files the player shows the Open panel at launch.
        {"signal while the Open panel is up", {}, {}, QStringLiteral("^Open"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<PlayerProcess> owned = newPlayer();
        PlayerProcess& player = *owned;
        ASSERT_TRUE(player.launch(c.launch));
        if (!c.second.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return player.logCount(QStringLiteral("Next movie: ")) == 1; }, 30));
            EXPECT_EQ(player.send(c.second), 0);
        }
        ASSERT_TRUE(player.waitForWindow(c.dialog, 30)) << player.log().toStdString();
        if (c.signal) player.terminate();
        EXPECT_EQ(player.waitForExit(30), 0) << player.log().toStdString();
        EXPECT_TRUE(
            player.log().contains(QStringLiteral("Application: closing the open dialogs before quitting.")));
        EXPECT_TRUE(
            player.log().contains(QStringLiteral("BEGIN: -[CNAppController applicationWillTerminate:]")));
        // The settings were written at the end: the volume is saved at every quit.
        EXPECT_TRUE(settingsFile(player).contains("CNVolumeSavedLevel")) << settingsFile(player).toStdString();
        if (!c.signal) {
            EXPECT_TRUE(
                player.log().contains(QStringLiteral("Playlist finished. Looping is Off. AutoQuit is ON.")));
        }
    }
}

TEST_F(PlayerOnXTest, BatchesArrivingDuringAnAlertAreEachAddedOnceInOrder) {
    const QString bad = mediaPath("not_a_movie.mp4");
    const QString blue = mediaPath("blue.mp4");
    const QString grey = mediaPath("grey640.mp4");
    const QString missing = QDir::temp().filePath(QStringLiteral("cinelle-no-such-movie.mp4"));
    struct Case {
        const char* name;
        QStringList launch;
        QStringList first;        // handed over once the launch movie plays (none: the launch alert)
        QStringList duringAlert;  // handed over while the "cannot be opened" alert is up
        QString alertFor;         // the file the alert names
        bool noPlayableAlert;     // a second alert comes because the list is still empty
        QStringList opened;       // the movies opened, in this order
    } cases[] = {
        {"during the launch alert", {bad}, {}, {blue}, "not_a_movie.mp4", true, {blue}},
        {"during an alert of a batch while a movie plays",
         {mediaPath("gop1s.mp4")},
         {bad, grey},
         {blue},
         "not_a_movie.mp4",
         false,
         {mediaPath("gop1s.mp4"), grey, blue}},
        {"a missing path given with a good file",
         {missing, blue},
         {},
         {},
         "cinelle-no-such-movie.mp4",
         false,
         {blue}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<PlayerProcess> owned = newPlayer();
        PlayerProcess& player = *owned;
        ASSERT_TRUE(player.launch(c.launch));
        if (!c.first.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return player.logCount(QStringLiteral("Next movie: ")) == 1; }, 30));
            EXPECT_EQ(player.send(c.first), 0);
        }
        ASSERT_TRUE(player.waitForWindow(QStringLiteral("\u201c%1\u201d ").arg(c.alertFor) + kCannotOpen, 30))
            << player.log().toStdString();
        if (!c.duringAlert.isEmpty()) {
            EXPECT_EQ(player.send(c.duringAlert), 0);
        }
        // The batch handed over meanwhile waits for the one with the alert.
        for (const QString& path : c.duringAlert) {
            EXPECT_EQ(player.logCount(QStringLiteral("Adding to playlist movie file: file://") + path), 0);
        }
        typeInto(player, kCannotOpen, "Return");
        if (c.noPlayableAlert) {
            ASSERT_TRUE(player.waitForWindow(QStringLiteral("No playable movies"), 30));
            typeInto(player, QStringLiteral("No playable movies"), "Escape");  // Cancel: no Open panel
        }
        // The last batch's movie plays, full screen.
        ASSERT_TRUE(waitUntil([&] { return screenShows(kBlue); }, 30)) << player.log().toStdString();
        EXPECT_EQ(player.waitForExit(30), 0) << player.log().toStdString();  // auto quit at the end

        const QString log = player.log();
        EXPECT_EQ(player.logCount(QStringLiteral("ERROR: CNPlaylistController: QT failed to open movie.")), 1)
            << log.toStdString();
        qsizetype at = -1;
        for (const QString& path : c.opened) {
            const QString line = QStringLiteral("Next movie: file://") + path;
            EXPECT_EQ(player.logCount(line), 1) << path.toStdString();
            const qsizetype where = log.indexOf(line);
            EXPECT_GT(where, at) << path.toStdString();  // in arrival order
            at = where;
        }
        if (c.launch.contains(missing)) {
            EXPECT_TRUE(
                log.contains(QStringLiteral("ERROR: CNAppController: No such file or folder: ") + missing));
        }
    }
}

TEST_F(PlayerOnXTest, TheFirstFrameIsTracedWhenItIsOnScreen) {
    // The start-up's trace: the time of the first picture on screen, on the monotonic clock that
    // other processes read too; the single movie given was loaded while the window faded in and
    // handed to the playlist after the fade, as the launch does.
    const QRegularExpression firstFrame(
        QStringLiteral("CNMovieView: first frame at monotonic (\\d+\\.\\d{6})\\n"));
    auto monotonic = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    for (const char* renderer : {"software", "opengl"}) {
        SCOPED_TRACE(renderer);
        PlayerProcess player{QString::fromLatin1(renderer)};
        const double launched = monotonic();
        ASSERT_TRUE(player.launch({mediaPath("blue.mp4")}));
        QRegularExpressionMatch match;
        ASSERT_TRUE(waitUntil([&] { return (match = firstFrame.match(player.log())).hasMatch(); }, 30))
            << player.log().toStdString();
        // On screen by the time the line is read.
        EXPECT_TRUE(screenShows(kBlue));
        const double drawn = match.captured(1).toDouble();
        EXPECT_GT(drawn, launched);
        EXPECT_LT(drawn, monotonic());
        const QString log = player.log();
        EXPECT_EQ(log.count(QStringLiteral("CNMovieView: first frame")), 1);
        const qsizetype ahead = log.indexOf(QStringLiteral("MoviePlayer: loading "));
        const qsizetype taken = log.indexOf(QStringLiteral("blue.mp4 was loaded ahead"));
        const qsizetype added = log.indexOf(QStringLiteral("Adding to playlist movie file: "));
        ASSERT_GE(ahead, 0);
        EXPECT_LT(ahead, added);
        EXPECT_LT(added, taken);
        // The playlist had the file (and probed it) once the window had faded in (0.4 s).
        const QRegularExpression shownAt(
            QStringLiteral("CNFullScreenWindow: shown at monotonic (\\d+\\.\\d+)"));
        const QRegularExpression probedAt(
            QStringLiteral("MovieHandle: probed .* done at monotonic (\\d+\\.\\d+)"));
        const QRegularExpressionMatch shownLine = shownAt.match(log), probedLine = probedAt.match(log);
        ASSERT_TRUE(shownLine.hasMatch() && probedLine.hasMatch());
        EXPECT_GE(probedLine.captured(1).toDouble() - shownLine.captured(1).toDouble(), 0.35);
        EXPECT_LT(taken, match.capturedStart());
        player.terminate();
        EXPECT_EQ(player.waitForExit(30), 0);
    }
}

TEST_F(PlayerOnXTest, FilesHandedOverWithAltHeldAreAppendedOtherwiseTheyReplace) {
    const QString first = mediaPath("gop1s.mp4");     // 20 s: still playing when the second comes
    const QString second = mediaPath("grey640.mp4");  // after the first in name order
    const QString nextSecond = QStringLiteral("Next movie: ") + QUrl::fromLocalFile(second).toString();
    const QString finished = QStringLiteral("CNPlaylistController: Current movie finished.");
    for (bool alt : {true, false}) {
        SCOPED_TRACE(alt ? "Alt held" : "no Alt");
        const std::unique_ptr<PlayerProcess> owned = newPlayer();
        PlayerProcess& player = *owned;
        ASSERT_TRUE(player.launch({first}));
        ASSERT_TRUE(waitUntil([&] { return player.logCount(QStringLiteral("Next movie: ")) == 1; }, 30));
        auto altKey = [&](const char* action) {
            if (alt) {
                EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                            {QString::fromLatin1(action), QStringLiteral("alt")}),
                          0);
            }
        };
        altKey("keydown");
        EXPECT_EQ(player.send({second}), 0);
        altKey("keyup");
        // Appended, the second plays once the first has finished; replacing, at once.
        ASSERT_TRUE(waitUntil([&] { return player.log().contains(nextSecond); }, 60))
            << player.log().toStdString();
        const QString log = player.log();
        const qsizetype finishedAt = log.indexOf(finished);
        if (alt) {
            EXPECT_GE(finishedAt, 0);
            EXPECT_LT(finishedAt, log.indexOf(nextSecond));
        } else {
            EXPECT_TRUE(finishedAt < 0 || finishedAt > log.indexOf(nextSecond)) << log.toStdString();
        }
        EXPECT_EQ(player.waitForExit(60), 0) << player.log().toStdString();  // auto quit at the end
    }
}

TEST_F(PlayerOnXTest, APipeNamedOnTheCommandLineIsSaidNotToBeAMovieFile) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const std::unique_ptr<PlayerProcess> owned = newPlayer();
    PlayerProcess& player = *owned;
    ASSERT_TRUE(player.launch({pipe, mediaPath("blue.mp4")}));
    EXPECT_EQ(player.waitForExit(60), 0) << player.log().toStdString();  // blue plays, then the end
    EXPECT_EQ(player.logCount(QStringLiteral("cinelle: ") + pipe +
                              QStringLiteral(" is not a movie file (a named pipe).")),
              1)
        << player.log().toStdString();
    EXPECT_EQ(player.logCount(QStringLiteral("Next movie: ")), 1);
}
