#include "subtool/sync_command.h"

#include "platform/movie/movie_engine.h"
#include "subtitles/sync/speech_sync.h"
#include "subtitles/sync/subtitle_retimer.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <cstdio>

namespace {

constexpr int kExitNotMatched = 3;
// No subtitle file comes near this.
constexpr qint64 kLargestSubtitleFile = 64LL * 1024 * 1024;

int failure(const QString& path, const char* message) {
    std::fprintf(stderr, "cinelle-subtool: %s: %s\n", QFile::encodeName(path).constData(), message);
    return 1;
}

}  // namespace

int runSyncCommand(const QString& moviePath, const QString& subtitlePath, const QString& writePath) {
    if (!QFileInfo(moviePath).isFile()) return failure(moviePath, "no such file");
    QFile file(subtitlePath);
    if (!QFileInfo(subtitlePath).isFile() || !file.open(QIODevice::ReadOnly))
        return failure(subtitlePath, "cannot read the file");
    if (file.size() > kLargestSubtitleFile) return failure(subtitlePath, "too large for a subtitle file");
    const QByteArray text = file.readAll();
    platform::MovieProbe probe;
    platform::probeMovie(QUrl::fromLocalFile(QFileInfo(moviePath).absoluteFilePath()), &probe);
    const CNSubtitleRetimer retimer(text, probe.videoFrameRate);
    if (retimer.format() == CNSubtitleRetimer::Format::None)
        return failure(subtitlePath, "no timing lines of a known text format");
    const std::vector<CNTimedInterval> entries = retimer.entries();
    const CNSpeechSyncResult result = CNSynchroniseToSpeech(moviePath, entries, std::stop_token());
    using Status = CNSpeechSyncResult::Status;
    if (result.status == Status::Unreadable) return failure(moviePath, "cannot read the movie");
    if (result.status == Status::NoSound) return failure(moviePath, "no sound track that can be decoded");
    const bool matched = result.status == Status::Matched;
    if (matched && !writePath.isEmpty()) {
        QSaveFile out(writePath);
        const QByteArray retimed = retimer.retimed(result.match.ratio, result.match.offset);
        if (!out.open(QIODevice::WriteOnly) || out.write(retimed) != retimed.size() || !out.commit())
            return failure(writePath, "cannot write the file");
    }
    std::printf("{\"offset\": %.3f, \"ratio\": %.9g, \"score\": %.4f, \"matched\": %s}\n",
                result.match.offset, result.match.ratio, result.match.score, matched ? "true" : "false");
    return matched ? 0 : kExitNotMatched;
}
