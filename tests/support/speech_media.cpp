#include "support/speech_media.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace speech_media {
namespace {

QString folder() {
    return QStringLiteral(CINELLE_BINARY_DIR "/test-media/speech");
}

QString clock(double seconds) {
    const auto ms = std::llround(std::max(seconds, 0.0) * 1000);
    return QString::asprintf("%02lld:%02lld:%02lld,%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                             ms % 1000);
}

}  // namespace

QString movie(QString* message) {
    const QString path = folder() + QStringLiteral("/speech.mkv");
    if (QFile::exists(folder() + QStringLiteral("/lines.tsv")) && QFile::exists(path)) return path;
    for (const char* tool : {"espeak-ng", "ffmpeg", "ffprobe", "bc"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            if (message) *message = QStringLiteral("needs %1").arg(QString::fromLatin1(tool));
            return QString();
        }
    }
    QDir().mkpath(QFileInfo(folder()).path());
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QStringLiteral("bash"),
               {QStringLiteral(CINELLE_SOURCE_DIR "/tests/support/make_speech_movie.sh"), folder()});
    // A bound for a failure only: it takes a few seconds.
    if (!make.waitForFinished(300000) || make.exitCode() != 0) {
        if (message) *message = QStringLiteral("the speech movie was not made: ") + make.readAll();
        return QString();
    }
    return path;
}

std::vector<Line> lines() {
    std::vector<Line> result;
    QFile file(folder() + QStringLiteral("/lines.tsv"));
    if (!file.open(QIODevice::ReadOnly)) return result;
    for (const QByteArray& row : file.readAll().split('\n')) {
        const QList<QByteArray> fields = row.split('\t');
        if (fields.size() != 3) continue;
        result.push_back({fields[0].toDouble(), fields[1].toDouble(), QString::fromUtf8(fields[2])});
    }
    return result;
}

QByteArray subRip(const std::vector<Line>& lines, double scale, double shift) {
    QByteArray out;
    int number = 1;
    for (const Line& line : lines) {
        out += QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                   .arg(number++)
                   .arg(clock(line.start * scale + shift), clock(line.end * scale + shift), line.text)
                   .toUtf8();
    }
    return out;
}

bool movieWithTrack(const QByteArray& subRip, const QString& path, QString* message) {
    const QString source = movie(message);
    if (source.isEmpty()) return false;
    const QString srt = path + QStringLiteral(".track.srt");
    QFile file(srt);
    if (!file.open(QIODevice::WriteOnly) || file.write(subRip) != subRip.size()) {
        if (message) *message = QStringLiteral("cannot write ") + srt;
        return false;
    }
    file.close();
    QProcess mux;
    mux.setProcessChannelMode(QProcess::MergedChannels);
    mux.start(QStringLiteral("ffmpeg"),
              {"-loglevel", "error", "-y", "-i", source, "-i", srt, "-map", "0", "-map", "1", "-c", "copy",
               "-c:s", "srt", "-metadata:s:s:0", "language=eng", path});
    // A bound for a failure only: the streams are copied, in a second or two.
    const bool made =
        mux.waitForFinished(120000) && mux.exitStatus() == QProcess::NormalExit && mux.exitCode() == 0;
    if (!made && message) *message = QStringLiteral("the movie with a track was not made: ") + mux.readAll();
    QFile::remove(srt);
    return made;
}

}  // namespace speech_media
