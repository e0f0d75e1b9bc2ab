// The real player's first start on a real X server: the question whether it may look for new
// versions, the help, the donation prompt and a version check against a server on 127.0.0.1,
// each dialog answered with keys through the X server, and what the player stores.

#include "settings/keys.h"
#include "platform/core/bundle.h"
#include "platform/core/property_list.h"

#include "support/http_test_server.h"
#include "support/player_process.h"
#include "support/test_support.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

// The ids of the windows whose title starts with `title`.
QStringList windowsNamed(const QString& xdotool, const QString& title) {
    QProcess search;
    search.start(xdotool, {QStringLiteral("search"), QStringLiteral("--name"),
                           QLatin1Char('^') + QRegularExpression::escape(title)});
    search.waitForFinished(5000);
    return QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Gives the window titled `title` the keyboard and types `key` into it.
void answer(const QString& xdotool, const QString& title, const char* key) {
    for (const QString& id : windowsNamed(xdotool, title)) {
        QProcess::execute(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id,
                                    QStringLiteral("key"), QLatin1String(key)});
    }
}

// Version data on `server` naming a release newer than this one: 9.9.
void serveNewerRelease(testing_support::HttpTestServer& server) {
    const QVariantMap release{{QStringLiteral("Version"), QStringLiteral("9.9")},
                              {QStringLiteral("Build"), QVariant::fromValue<qint64>(1000000)},
                              {QStringLiteral("Page"), QStringLiteral("download/")}};
    server.serve(
        QStringLiteral("/cinelle/versiondata.plist"),
        platform::serializePropertyList(QVariantMap{
            {QStringLiteral("org.cinelle.player"), QVariantMap{{QStringLiteral("Release"), release}}}}));
}

}  // namespace

TEST(FirstStartOnX, AsksHelpsAsksForADonationAndChecksThenPlays) {
    const QString missing = PlayerProcess::missingForWholePlayerTests();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));

    testing_support::HttpTestServer server;
    ASSERT_TRUE(server.listen());
    serveNewerRelease(server);

    // A user who never ran the player; only the mirror list points at the test's server.
    PlayerProcess player;
    player.startAfresh();
    player.setSetting(CNMirrorsKey, QVariantList{server.url(QStringLiteral("/"))});
    ASSERT_TRUE(player.launch({testing_support::mediaPath(QStringLiteral("blue.mp4"))}));
    const QDateTime started = QDateTime::currentDateTimeUtc();

    struct Step {
        const char* title;
        const char* key;
    } steps[] = {
        {"Check for new versions?", "Return"},                // OK: checking on
        {"Cinelle Help", "Escape"},                           // the help, closed again
        {"Do you enjoy Cinelle?", "Escape"},                  // Later
        {"A new version of Cinelle is available", "Escape"},  // Later
    };
    for (const Step& step : steps) {
        const QString title = QLatin1String(step.title);
        ASSERT_TRUE(waitUntil([&] { return !windowsNamed(xdotool, title).isEmpty(); }, 30))
            << step.title << "\n"
            << player.log().toStdString();
        EXPECT_EQ(server.requests().size(), title.startsWith(QStringLiteral("A new")) ? 1 : 0) << step.title;
        // A dialog that is mapped may not take keys yet on a slow machine (a sanitized build on
        // two cores): the answer goes again to the dialog while it stays.
        bool closed = false;
        for (int attempt = 0; attempt < 5 && !closed; ++attempt) {
            answer(xdotool, title, step.key);
            closed = waitUntil([&] { return windowsNamed(xdotool, title).isEmpty(); }, 4);
        }
        ASSERT_TRUE(closed) << step.title;
    }
    // The clip plays to its end and the player quits by itself.
    EXPECT_EQ(player.waitForExit(30), 0) << player.log().toStdString();
    EXPECT_EQ(server.requests(), QStringList{QStringLiteral("/cinelle/versiondata.plist")});

    const QVariantMap stored = player.savedSettings();
    EXPECT_EQ(stored.value(CNLastVersionSeen).toInt(),
              platform::Bundle::objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toInt());
    EXPECT_TRUE(stored.value(CNNewVersionShouldCheck).toBool());
    EXPECT_EQ(stored.value(CNNewVersionStatus).toString(),
              QStringLiteral("Newer Release version 9.9 available"));
    const QDateTime checked = stored.value(CNNewVersionLastTimeChecked).toDateTime();
    EXPECT_GE(checked, started.addSecs(-1));
    EXPECT_LE(checked, QDateTime::currentDateTimeUtc());
    // "Later" on the donation prompt: asked again a week after the answer.
    const QDateTime after = stored.value(CNAskDonationAfter).toDateTime();
    EXPECT_GE(after, started.addDays(7).addSecs(-1));
    EXPECT_LE(after, QDateTime::currentDateTimeUtc().addDays(7));
    EXPECT_FALSE(stored.contains(CNAskDonation));  // still on, as registered
}
