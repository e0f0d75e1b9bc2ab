// Launching as a user does: `cinelle FILE FOLDER` plays the file, then the folder's movies in
// order, one after the other; a second `cinelle FILE URL` meanwhile hands its file and its
// movie served over HTTP on 127.0.0.1 to the running player, which plays them at once instead
// of the rest of the list and, at the end of them, quits by itself. The update check at a
// launch without a network (no mirror answers) writes one error line, not one per mirror.

#include "e2e/e2e_test.h"

#include "settings/keys.h"

#include "support/http_test_server.h"
#include "support/movie_server.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

namespace e2e {
namespace {

using LaunchTest = PlayerTest;

TEST_F(LaunchTest, FilesAFolderAndAURLHandedOverPlayInTurnThenThePlayerQuits) {
    const QString red = colourClip(kRed, 2);
    const QString green = colourClip(kGreen, 1);
    const QString yellow = colourClip(kYellow, 3);
    const QString blue = colourClip(kBlue, 1);
    const QString magenta = colourClip(kMagenta, 1);
    ASSERT_FALSE(red.isEmpty() || green.isEmpty() || yellow.isEmpty() || blue.isEmpty() || magenta.isEmpty());
    const QString first = player->folder() + QStringLiteral("/a red.mp4");
    const QString folder = player->folder() + QStringLiteral("/more");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(red, first));
    ASSERT_TRUE(QFile::copy(green, folder + QStringLiteral("/b green.mp4")));
    ASSERT_TRUE(QFile::copy(yellow, folder + QStringLiteral("/c yellow.mp4")));
    const QString handed = player->folder() + QStringLiteral("/d blue.mp4");
    ASSERT_TRUE(QFile::copy(blue, handed));
    // Not a movie: the folder's other files stay out of the list.
    player->write(QStringLiteral("more/notes.txt"), "not a movie\n");
    testing_support::MovieServer server(magenta, 0);
    ASSERT_TRUE(server.listen());
    player->setSetting(QStringLiteral("CNPlaylistAutoQuit"), true);

    ASSERT_TRUE(player->launch({first, folder}));
    for (QRgb colour : {kRed, kGreen, kYellow}) {
        EXPECT_TRUE(
            PlayerProcess::waitForScreen([&](const QImage& shot) { return middleShows(shot, colour); }, 30))
            << std::hex << colour;
    }
    EXPECT_EQ(player->logCount(QStringLiteral("Adding to playlist movie file: ")), 3)
        << "the text file stays out";
    EXPECT_EQ(player->logCount(QStringLiteral("notes.txt")), 0);

    // While the last movie of the list plays, a second invocation with a file and a URL.
    const QString url = server.url(QStringLiteral("e-magenta.mp4")).toString();
    EXPECT_EQ(player->send({handed, url}), 0);
    for (QRgb colour : {kBlue, kMagenta}) {
        EXPECT_TRUE(
            PlayerProcess::waitForScreen([&](const QImage& shot) { return middleShows(shot, colour); }, 30))
            << std::hex << colour;
    }
    EXPECT_GT(server.requests, 0);
    EXPECT_EQ(player->waitForExit(30), 0);

    const QString log = player->log();
    qsizetype at = -1;
    for (const QString& movie : {QUrl::fromLocalFile(first).toString(),
                                 QUrl::fromLocalFile(folder + QStringLiteral("/b green.mp4")).toString(),
                                 QUrl::fromLocalFile(folder + QStringLiteral("/c yellow.mp4")).toString(),
                                 QUrl::fromLocalFile(handed).toString(), url}) {
        const QString line = QStringLiteral("Next movie: ") + movie;
        EXPECT_EQ(log.count(line), 1) << movie.toStdString();
        EXPECT_GT(log.indexOf(line), at) << movie.toStdString();
        at = log.indexOf(line);
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Playlist finished. Looping is Off. AutoQuit is ON.")));
    // The settings were written at the quit (the volume is saved at every quit).
    EXPECT_TRUE(player->savedSettings().contains(QStringLiteral("CNVolumeSavedLevel")));
}

TEST_F(LaunchTest, AnUpdateCheckAtLaunchThatReachesNoMirrorWritesOneErrorLine) {
    const QString blue = colourClip(kBlue, 30);
    ASSERT_FALSE(blue.isEmpty());
    // Nothing listens on two of the mirrors; the third knows no version data (404).
    testing_support::HttpTestServer server;
    ASSERT_TRUE(server.listen());
    const QString refused =
        QStringLiteral("http://127.0.0.1:%1/").arg(testing_support::HttpTestServer::closedPort());
    const QStringList mirrors{refused, server.url(QStringLiteral("/m2/")), refused + QStringLiteral("m3/")};
    player->setSetting(CNMirrorsKey, QVariant(mirrors));
    player->setSetting(CNNewVersionShouldCheck, true);

    ASSERT_TRUE(player->start({blue}));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("not connected to internet?"), 30))
        << player->log().toStdString();
    EXPECT_EQ(server.count(QStringLiteral("/m2/cinelle/versiondata.plist")), 1);
    // The movie goes on; the check's one line names every mirror and why it failed.
    EXPECT_TRUE(
        PlayerProcess::waitForScreen([](const QImage& shot) { return middleShows(shot, kBlue); }, 30));
    QStringList errors;
    for (const QString& line : player->log().split(u'\n')) {
        if (line.contains(QStringLiteral("ERROR: ")) && line.contains(QStringLiteral("127.0.0.1")))
            errors << line;
    }
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("not connected to internet?")));
    for (const QString& mirror : mirrors)
        EXPECT_TRUE(errors[0].contains(mirror + QStringLiteral("cinelle/versiondata.plist: ")))
            << mirror.toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("the server answered 404"))) << errors[0].toStdString();
}

}  // namespace
}  // namespace e2e
