// Opening things as a user does, where it goes wrong: a folder named on the command line that
// holds no movie (empty, or only other files) is said to be so in an alert and a log line; the
// text typed in Open URLs is kept when the player quits while the panel is up.

#include "e2e/e2e_test.h"

#include "settings/keys.h"

#include "support/test_support.h"

#include <QDir>
#include <QProcess>

namespace e2e {
namespace {

// Where the player's dialogs show: over the middle of the screen.
const QRect kDialogs(240, 120, 800, 480);

using OpeningTest = PlayerTest;

TEST_F(OpeningTest, AFolderWithoutMoviesNamedOnTheCommandLineSaysSo) {
    struct Case {
        const char* folder;
        const char* file;   // a file it holds, or none
        const char* named;  // how the command line names it: as the shell completes it, too
    } cases[] = {
        {"empty", nullptr, ""},
        {"notes only", "readme.txt", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = player->folder() + u'/' + QLatin1String(c.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.file) player->write(QLatin1String(c.folder) + u'/' + QLatin1String(c.file), "not a movie\n");

        ASSERT_TRUE(player->launch({folder + QLatin1String(c.named)}));
        const QString alert = QStringLiteral("\u201c%1\u201d cannot be opened").arg(QLatin1String(c.folder));
        ASSERT_TRUE(player->waitForWindow(alert, 30)) << player->log().toStdString();
        const QString read = player->waitForText(kDialogs, QStringLiteral("holds no movies"), 30);
        EXPECT_TRUE(read.contains(QStringLiteral("holds no movies"))) << read.toStdString();
        EXPECT_EQ(player->logCount(QStringLiteral("ERROR: CNAppController: No movies in folder: ") + folder +
                                   QLatin1String(c.named)),
                  1);
        // Once it is answered, the player offers to open something else.
        ASSERT_TRUE(player->typeInto(alert, QStringLiteral("Return"), 30));
        EXPECT_TRUE(testing_support::waitUntil([&] { return !PlayerProcess::windowShown(alert); }, 30));
        EXPECT_TRUE(player->waitForWindow(QStringLiteral("^Open$"), 30));
        EXPECT_TRUE(player->running());
        player->terminate();
        EXPECT_EQ(player->waitForExit(30), 0);
    }
}

TEST_F(OpeningTest, TextTypedInOpenURLsIsKeptWhenThePlayerQuitsWithThePanelUp) {
    const QString blue = colourClip(kBlue, 60);
    ASSERT_FALSE(blue.isEmpty());
    ASSERT_TRUE(player->start({blue}));

    player->key(QStringLiteral("ctrl+shift+u"));
    const QString title = QStringLiteral("Open URLs");
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return PlayerProcess::focusedWindowTitle().contains(title); }, 30));
    const QString first = QStringLiteral("http://movies.invalid/first.mp4");
    const QString second = QStringLiteral("http://movies.invalid/lastline");
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), first});
    player->key(QStringLiteral("Return"));
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), second});
    // The panel shows the last line typed: the player has every key.
    const QString read = player->waitForText(kDialogs, QStringLiteral("lastline"), 30);
    ASSERT_TRUE(read.contains(QStringLiteral("lastline"))) << read.toStdString();

    // A quit (a logout, say) while the panel is up.
    player->terminate();
    EXPECT_EQ(player->waitForExit(30), 0);
    EXPECT_EQ(player->savedSettings().value(CNOpenURLRecentListM).toString(), first + u'\n' + second);
}

}  // namespace
}  // namespace e2e
