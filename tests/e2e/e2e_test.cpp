#include "e2e/e2e_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace e2e {

namespace {

// The mask drops the alpha byte and the padding keeps six digits: 0xff00ff00 becomes 0x00ff00.
QString hex(QRgb colour) {
    return QStringLiteral("0x%1").arg(colour & 0xffffff, 6, 16, QLatin1Char('0'));
}

}  // namespace

QString generatedClip(const QString& name, const QString& input, const QStringList& options) {
    const QString folder = QStringLiteral(CINELLE_BINARY_DIR "/e2e-media");
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    if (QFileInfo(path).size() > 0) return path;
    // Written aside and renamed: a clip half made by a run that was stopped is never used, and
    // tests running side by side that make the same clip each write a file of their own.
    const QString partial = path + QStringLiteral(".part%1.mp4").arg(QCoreApplication::applicationPid());
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), input} +
                     options + QStringList{partial});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed for %s: %s\n", qPrintable(name), ffmpeg.readAll().constData());
        QFile::remove(partial);
        return {};
    }
    QFile::remove(path);
    return QFile::rename(partial, path) ? path : QString();
}

// Colour, size and duration are all in the name, so differing clips never share a file: green at
// 320 by 240 for 2 s is colour-0x00ff00-320x240-2s.mp4.
QString colourClip(QRgb colour, double seconds, int width, int height) {
    return generatedClip(
        QStringLiteral("colour-%1-%2x%3-%4s.mp4").arg(hex(colour)).arg(width).arg(height).arg(seconds),
        QStringLiteral("color=c=%1:size=%2x%3:rate=25:duration=%4")
            .arg(hex(colour))
            .arg(width)
            .arg(height)
            .arg(seconds),
        {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
         QStringLiteral("yuv420p"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
         QStringLiteral("-g"), QStringLiteral("25")});
}

// Blue above, yellow in the lower 120 of 240 rows. A keyframe interval of 5 at 5 frames a second
// is one second, as in colourClip.
QString twoToneClip(double seconds) {
    return generatedClip(
        QStringLiteral("two-tone-%1s.mp4").arg(seconds),
        QStringLiteral(
            "color=c=%1:size=320x240:rate=5:duration=%2,drawbox=x=0:y=120:w=320:h=120:color=%3:t=fill")
            .arg(hex(kBlue))
            .arg(seconds)
            .arg(hex(kYellow)),
        {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
         QStringLiteral("yuv420p"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
         QStringLiteral("-g"), QStringLiteral("5")});
}

// The square reaches 20 pixels each way from the centre, 1681 in all. More than 1512 must match,
// which leaves room for a tenth to differ.
bool middleShows(const QImage& shot, QRgb colour) {
    const QPoint middle = kScreen.center();
    return PlayerProcess::pixelsNear(shot, QRect(middle - QPoint(20, 20), QSize(41, 41)), colour) >
           41 * 41 * 9 / 10;
}

bool sameRect(const QRect& a, const QRect& b, int slack) {
    return std::abs(a.left() - b.left()) <= slack && std::abs(a.top() - b.top()) <= slack &&
           std::abs(a.right() - b.right()) <= slack && std::abs(a.bottom() - b.bottom()) <= slack;
}

std::string describe(const QRect& r) {
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.left()).arg(r.top()).toStdString();
}

void PlayerTest::SetUp() {
    const QString missing = PlayerProcess::missingForWholePlayerTests();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    player = std::make_unique<PlayerProcess>();
}

// This also runs after a skipped SetUp, when player is still null.
void PlayerTest::TearDown() {
    // What the player did, for a case that failed.
    if (player && HasFailure()) std::fprintf(stderr, "%s\n", qPrintable(player->log()));
}

}  // namespace e2e
