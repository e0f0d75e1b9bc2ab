// The movie prober and the embedded-track reader on arbitrary files: the input is written to a
// file and opened as the player opens a movie (libavformat reads the container, the prober
// takes its size, rate, duration and tracks), then the movie is made from that probe with a
// subtitle stream per track inside it, each titled as the subtitle menu shows it, and the
// feedback names of the tracks' codecs and languages are looked up.

#include "platform/movie/movie_tracks.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "platform/core/defaults_store.h"
#include "platform/core/log.h"
#include "platform/movie/movie_engine.h"
#include "playback/movie.h"
#include "subtitles/subtitles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    platform::setSystemLogEnabled(false);
    static QCoreApplication app(*argc, *argv);
    static platform::UserDefaults defaults{QString()};
    CNUserDefaults::resetForTesting(&defaults);
    // Only the tracks inside the file: no subtitle files are looked for beside it.
    CNUserDefaults::standardUserDefaults()->setBool(false, CNAutoloadSubtitles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("movie"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    const QUrl url = QUrl::fromLocalFile(path);
    platform::MovieProbe probe;
    const int result = platform::probeMovie(url, &probe);
    volatile qsizetype characters = 0;
    for (const platform::MovieTrack& track : probe.tracks) {
        characters = characters + platform::movieTrackCodecDisplayName(track.codec).size() +
                     platform::languageCodeForms(track.language).size() + track.title.size() +
                     track.channelLayout.size();
    }
    const auto movie = CNMovie::movieWithProbedURL(url, probe, result, nullptr);
    if (!movie) return 0;
    characters = characters + movie->naturalBounds().width() + movie->durationInSeconds() +
                 static_cast<qsizetype>(movie->frameRate());
    if (const CNMovie::SubtitleList* streams = movie->subtitles()) {
        for (const auto& stream : *streams) characters = characters + stream->title().size();
    }
    return 0;
}
