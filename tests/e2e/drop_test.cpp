// Drops as a user makes them: a real drag source (tests/support/drag_source, a QDrag with
// text/uri-list over XDND) dragged with the mouse onto the player. A plain drop replaces the
// list and plays what was dropped; a drop with Ctrl held adds to the list and the movie goes on;
// a drop on the empty screen plays; a drop of which nothing opens keeps the list. A mistyped
// URL (a 404 from a server on 127.0.0.1), typed in Open URL, in Open URLs or dropped, gets its
// alert and leaves the list and the player as they were.

#include "e2e/e2e_test.h"

#include "support/http_test_server.h"
#include "support/movie_server.h"
#include "support/test_support.h"

#include <QFile>
#include <QProcess>

#include <functional>

namespace e2e {
namespace {

int xdotool(const QStringList& arguments) {
    return QProcess::execute(QStringLiteral("xdotool"), arguments);
}

// Drags `entries` from the drag source's window onto the middle of the screen, with Ctrl held
// when `control`, and waits until the player has taken the batch; whether it did.
bool dropOntoPlayer(PlayerProcess& player, const QStringList& entries, bool control) {
    QProcess source;
    source.setProcessChannelMode(QProcess::MergedChannels);
    source.start(QStringLiteral(CINELLE_BINARY_DIR "/tests/cinelle_drag_source"), entries);
    if (!source.waitForStarted(10000)) return false;
    const QString taken = QStringLiteral("END: -[CNPlaylistController addURLs:replace:start:]");
    const int batches = player.logCount(taken);
    bool dropped =
        player.waitForWindow(QStringLiteral("Cinelle drag source"), 30) &&
        // The source's window is the last mapped: it lies over the full-screen player.
        PlayerProcess::waitForScreen(
            [](const QImage& shot) {
                return PlayerProcess::pixelsNear(shot, QRect(40, 30, 80, 60), 0x20a020, 8) > 80 * 60 * 9 / 10;
            },
            30);
    if (dropped) {
        // Ctrl is held from before the press, as a hand holds it.
        if (control) xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("80"), QStringLiteral("60")});
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        // Small steps, as a hand moves: the drag starts past its distance, then crosses the player.
        // Each step waits until the pointer is there.
        const QPoint from(80, 60), to = kScreen.center();
        for (int i = 1; i <= 12; ++i) {
            const QPoint p = from + (to - from) * i / 12;
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                     QString::number(p.y())});
        }
        // Released once the player has answered the drag over it with an action it takes.
        QByteArray said;
        dropped = testing_support::waitUntil(
            [&] {
                said += source.readAll();
                return said.contains("drag action: ") && !said.endsWith("drag action: 0\n");
            },
            30);
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        // Ctrl stays down until the player has taken the drop.
        dropped = dropped && player.waitForLog(taken, 30, batches + 1);
        if (control) xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    }
    source.terminate();
    if (!source.waitForFinished(5000)) source.kill();
    return dropped;
}

bool shows(QRgb colour) {
    return PlayerProcess::waitForScreen([&](const QImage& shot) { return middleShows(shot, colour); }, 30);
}

using DropTest = PlayerTest;

TEST_F(DropTest, ADropOnThePictureReplacesAndACtrlDropAdds) {
    const QString blueClip = colourClip(kBlue, 30);
    const QString redClip = colourClip(kRed, 30);
    const QString greenClip = colourClip(kGreen, 30);
    ASSERT_FALSE(blueClip.isEmpty() || redClip.isEmpty() || greenClip.isEmpty());
    // Named in the order they are added: the list sorted by name keeps that order.
    const QString blue = player->folder() + QStringLiteral("/a blue.mp4");
    const QString red = player->folder() + QStringLiteral("/b red.mp4");
    const QString green = player->folder() + QStringLiteral("/c green.mp4");
    ASSERT_TRUE(QFile::copy(blueClip, blue) && QFile::copy(redClip, red) && QFile::copy(greenClip, green));
    ASSERT_TRUE(player->start({blue}));
    ASSERT_TRUE(shows(kBlue));

    ASSERT_TRUE(dropOntoPlayer(*player, {red}, false));
    EXPECT_TRUE(shows(kRed)) << "a plain drop replaces the list and plays it";
    EXPECT_TRUE(player->waitForLog(QStringLiteral("Next movie: ") + QUrl::fromLocalFile(red).toString(), 30));

    ASSERT_TRUE(dropOntoPlayer(*player, {green}, true));
    EXPECT_TRUE(player->waitForLog(
        QStringLiteral("Adding to playlist movie file: ") + QUrl::fromLocalFile(green).toString(), 30))
        << "a drop with Ctrl adds";
    EXPECT_EQ(player->logCount(QStringLiteral("Next movie: ") + QUrl::fromLocalFile(green).toString()), 0);
    // The movie goes on, and the next movie of the list is the added one.
    EXPECT_TRUE(shows(kRed));
    player->key(QStringLiteral("ctrl+Right"));
    EXPECT_TRUE(shows(kGreen));
}

TEST_F(DropTest, ADropOnTheEmptyScreenPlaysAndADropOfNothingPlayableKeepsTheList) {
    const QString yellow = colourClip(kYellow, 30);
    ASSERT_FALSE(yellow.isEmpty());
    // Nothing at a launch without files: the empty screen.
    player->setSetting(QStringLiteral("CNOnLaunchDefaultAction"), 0);
    ASSERT_TRUE(player->launch({}));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("No movie files to open"), 30));

    ASSERT_TRUE(dropOntoPlayer(*player, {yellow}, false));
    EXPECT_TRUE(shows(kYellow));

    // A text file: nothing opens; the list and its movie stay.
    const QString text = player->write(QStringLiteral("notes.txt"), "not a movie\n");
    ASSERT_TRUE(dropOntoPlayer(*player, {text}, false));
    EXPECT_TRUE(player->waitForWindow(QStringLiteral("Cinelle"), 30));
    EXPECT_TRUE(player->running());
    EXPECT_TRUE(
        PlayerProcess::waitForScreen([](const QImage& shot) { return middleShows(shot, kYellow); }, 30));
}

TEST_F(DropTest, ADropOfAFileAndAURLOpensBothInTheirOrder) {
    const QString blue = colourClip(kBlue, 30);
    const QString red = colourClip(kRed, 30);
    const QString magenta = colourClip(kMagenta, 30);
    ASSERT_FALSE(blue.isEmpty() || red.isEmpty() || magenta.isEmpty());
    testing_support::MovieServer server(magenta, 0);
    ASSERT_TRUE(server.listen());
    const QString url = server.url(QStringLiteral("magenta.mp4")).toString();
    ASSERT_TRUE(player->start({blue}));
    ASSERT_TRUE(shows(kBlue));

    ASSERT_TRUE(dropOntoPlayer(*player, {red, url}, false));
    EXPECT_TRUE(shows(kRed));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("Adding to playlist movie file: ") + url, 30));
    player->key(QStringLiteral("ctrl+Right"));
    EXPECT_TRUE(shows(kMagenta)) << "the URL dropped with the file is the next movie";
    EXPECT_GT(server.requests, 0);
}

using MistypedURLTest = PlayerTest;

TEST_F(MistypedURLTest, A404InOpenURLInOpenURLsOrDroppedKeepsTheListAndThePlayer) {
    testing_support::HttpTestServer server;  // every path is unknown: 404
    ASSERT_TRUE(server.listen());
    const QString blue = colourClip(kBlue, 60);
    const QString red = colourClip(kRed, 60);
    ASSERT_FALSE(blue.isEmpty() || red.isEmpty());
    const QString first = player->folder() + QStringLiteral("/a blue.mp4");
    const QString second = player->folder() + QStringLiteral("/b red.mp4");
    ASSERT_TRUE(QFile::copy(blue, first) && QFile::copy(red, second));
    // An empty list would end the session here.
    player->setSetting(QStringLiteral("CNPlaylistAutoQuit"), true);
    ASSERT_TRUE(player->start({first, second}));
    ASSERT_TRUE(shows(kBlue));

    auto typeInPanel = [&](const QString& keys, const QString& title, const QStringList& lines) {
        player->key(keys);
        if (!testing_support::waitUntil([&] { return PlayerProcess::focusedWindowTitle() == title; }, 30))
            return false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) player->key(QStringLiteral("Return"));
            xdotool({QStringLiteral("type"), lines[i]});
        }
        // Confirmed as OK is: replacing the list.
        player->key(QStringLiteral("ctrl+Return"));
        return true;
    };
    struct Way {
        const char* name;
        std::function<bool(const QString& url)> open;
    } ways[] = {
        {"Open URL",
         [&](const QString& url) {
             return typeInPanel(QStringLiteral("ctrl+u"), QStringLiteral("Open URL"), {url});
         }},
        {"Open URLs",
         [&](const QString& url) {
             return typeInPanel(QStringLiteral("ctrl+shift+u"), QStringLiteral("Open URLs"),
                                {url, server.url(QStringLiteral("/also-missing.mp4"))});
         }},
        {"a drop", [&](const QString& url) { return dropOntoPlayer(*player, {url}, false); }},
    };
    int n = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const QString name = QStringLiteral("mistyped-%1.mp4").arg(++n);
        const QString url = server.url(u'/' + name);
        ASSERT_TRUE(way.open(url));
        const QString alert = QStringLiteral("\u201c%1\u201d cannot be opened").arg(name);
        ASSERT_TRUE(player->waitForWindow(alert, 30)) << player->log().toStdString();
        EXPECT_GE(server.count(u'/' + name), 1);
        ASSERT_TRUE(player->typeInto(alert, QStringLiteral("Return"), 30));
        // Every URL of the batch had its say before the list is judged.
        if (QLatin1String(way.name) == QLatin1String("Open URLs")) {
            const QString also = QStringLiteral("\u201calso-missing.mp4\u201d cannot be opened");
            ASSERT_TRUE(player->waitForWindow(also, 30));
            ASSERT_TRUE(player->typeInto(also, QStringLiteral("Return"), 30));
        }
        // The movie goes on: the list is the one it was.
        EXPECT_TRUE(shows(kBlue));
        EXPECT_TRUE(player->running());
        EXPECT_EQ(player->logCount(QStringLiteral("Next movie: ") + url), 0);
    }
    // The list still holds its second movie, and the player did not quit at its end.
    player->key(QStringLiteral("ctrl+Right"));
    EXPECT_TRUE(shows(kRed));
    EXPECT_TRUE(player->running());
    EXPECT_EQ(player->logCount(QStringLiteral("Playlist finished.")), 0);
}

}  // namespace
}  // namespace e2e
