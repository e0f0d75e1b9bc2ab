// The real player on the X server: F1 opens the help window, whose title names it once.

#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (tool.isEmpty()) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    QTemporaryDir home;
    QTemporaryDir runtime;
    ASSERT_TRUE(home.isValid() && runtime.isValid());
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess player;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // A player that has run before: the first start would ask its questions first.
    testing_support::writeSettingsOfAPlayerThatHasRun(home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    player.setProcessEnvironment(environment);
    player.start(QStringLiteral(CINELLE_BINARY_DIR "/cinelle"),
                 {testing_support::mediaPath(QStringLiteral("gop1s.mp4"))});
    ASSERT_TRUE(player.waitForStarted(5000));

    const QString pid = QString::number(player.processId());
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
    player.kill();
    player.waitForFinished(5000);
}
