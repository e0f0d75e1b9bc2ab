// The real player on the X server: F1 opens the help window, whose title names it once.

#include "support/player_process.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The output of xdotool with `arguments`, trimmed (empty when it fails).
QString xdotool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(HelpOnX, TheHelpWindowIsTitledCinelleHelp) {
    const QString missing = PlayerProcess::missingForWholePlayerTests();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    PlayerProcess player;
    ASSERT_TRUE(player.launch({testing_support::mediaPath(QStringLiteral("gop1s.mp4"))}));

    const QString pid = QString::number(player.pid());
    auto windowsNamed = [&](const QString& pattern) {
        return xdotool(tool, {QStringLiteral("search"), QStringLiteral("--pid"), pid,
                              QStringLiteral("--name"), pattern});
    };
    EXPECT_TRUE(
        testing_support::waitUntil([&] { return !windowsNamed(QStringLiteral("^Cinelle$")).isEmpty(); }, 30));
    // The names of the player's windows with "Help" in their names.
    QStringList helpNames;
    // The key may come before the window takes keys: it is typed again, once a second, until
    // the help is up.
    QElapsedTimer sinceKey;
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            if (!sinceKey.isValid() || sinceKey.elapsed() > 1000) {
                xdotool(tool, {QStringLiteral("key"), QStringLiteral("F1")});
                sinceKey.start();
            }
            helpNames.clear();
            for (const QString& id : windowsNamed(QStringLiteral("Help")).split(u'\n', Qt::SkipEmptyParts)) {
                const QString name = xdotool(tool, {QStringLiteral("getwindowname"), id});
                if (name.contains(QLatin1String("Help"))) helpNames << name;
            }
            return !helpNames.isEmpty();
        },
        30));
    EXPECT_EQ(helpNames, QStringList{QStringLiteral("Cinelle Help")});
}
