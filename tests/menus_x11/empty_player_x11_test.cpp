// The real player started without a movie, its Open panel cancelled: the middle of the screen
// says how to get one, and Ctrl+O there opens the Open panel again.

#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// What tesseract reads in the middle band of the screen.
QString middleText() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect s = screen->geometry();
    const QImage band = screen->grabWindow(0, 0, s.height() / 3, s.width(), s.height() / 3).toImage();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("band.png"));
    band.save(file);
    return run(QStringLiteral("tesseract"), {file, QStringLiteral("-")}).simplified();
}

}  // namespace

TEST(EmptyPlayerOnX, TheMiddleSaysHowToOpenMoviesAndCtrlOOpensThem) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (QGuiApplication::platformName() != QLatin1String("xcb") || xdotool.isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        GTEST_SKIP() << "needs an X server, xdotool and tesseract";
    QTemporaryDir home, runtime;
    ASSERT_TRUE(home.isValid() && runtime.isValid());
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A player that has run before: it asks no first-start questions.
    testing_support::writeSettingsOfAPlayerThatHasRun(home.filePath(QStringLiteral(".config")));
    QProcess player;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    player.setProcessEnvironment(environment);
    player.start(QStringLiteral(CINELLE_BINARY_DIR "/cinelle"), {});
    ASSERT_TRUE(player.waitForStarted(5000));

    const QString pid = QString::number(player.processId());
    // At launch without a file the Open panel comes; Escape cancels it.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            return !run(xdotool, {QStringLiteral("search"), QStringLiteral("--pid"), pid,
                                  QStringLiteral("--name"), QStringLiteral("^Open$")})
                        .isEmpty();
        },
        30));
    testing_support::spinFor(1.0);  // until the panel has the keys
    run(xdotool, {QStringLiteral("key"), QStringLiteral("Escape")});

    QString text;
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            text = middleText();
            return text.contains(QLatin1String("Drop movies here")) &&
                   text.contains(QLatin1String("to open them"));
        },
        20))
        << text.toStdString();
    ASSERT_EQ(player.state(), QProcess::Running);

    // Ctrl+O: the Open panel over the hint, listing the folders of the current one.
    run(xdotool, {QStringLiteral("key"), QStringLiteral("ctrl+o")});
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            text = middleText();
            return !text.contains(QLatin1String("Drop movies")) && text.contains(QLatin1String("Folder"));
        },
        20))
        << text.toStdString();
    EXPECT_EQ(player.state(), QProcess::Running);
    player.kill();
    player.waitForFinished(5000);
}
