// The real player started without a movie, its Open panel cancelled: the middle of the screen
// says how to get one, and Ctrl+O there opens the Open panel again.

#include "support/player_process.h"
#include "support/test_support.h"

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
    const QString missing = PlayerProcess::missingForWholePlayerTests();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    PlayerProcess player;
    ASSERT_TRUE(player.launch({}));

    const QString pid = QString::number(player.pid());
    // At launch without a file the Open panel comes; Escape cancels it.
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            return !run(xdotool, {QStringLiteral("search"), QStringLiteral("--pid"), pid,
                                  QStringLiteral("--name"), QStringLiteral("^Open$")})
                        .isEmpty();
        },
        30));
    ASSERT_TRUE(player.typeInto(QStringLiteral("Open"), QStringLiteral("Escape"), 30));

    QString text;
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            text = middleText();
            return text.contains(QLatin1String("Drop movies here")) &&
                   text.contains(QLatin1String("to open them"));
        },
        30))
        << text.toStdString();
    ASSERT_TRUE(player.running());

    // Ctrl+O: the Open panel over the hint, listing the folders of the current one.
    run(xdotool, {QStringLiteral("key"), QStringLiteral("ctrl+o")});
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            text = middleText();
            return !text.contains(QLatin1String("Drop movies")) && text.contains(QLatin1String("Folder"));
        },
        30))
        << text.toStdString();
    EXPECT_TRUE(player.running());
}
