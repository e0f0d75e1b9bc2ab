/*
 * Forwards both queries to static functions of CNSubtitles, keeping no state between calls.
 */
#include "subtitles/subtitle_source.h"

#include "subtitles/subtitles.h"

QStringList CNSubtitleSource::fileTypes() const {
    return CNSubtitles::subtitleUnfilteredFileTypes();
}

std::vector<std::shared_ptr<CNSubtitles>> CNSubtitleSource::subtitlesWithFilePath(
    const QString& path, const CNSubtitlesOwner& owner) const {
    return CNSubtitles::subtitlesWithFilePath(path, owner);
}

const CNSubtitleSource& CNSubtitleSource::registry() {
    // Made on the first call; later calls return the same object.
    static const CNSubtitleSource source;
    return source;
}
