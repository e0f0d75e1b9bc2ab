#include "subtitles/subtitle_source.h"

#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitles/subtitle_source_archive.h"
#include "subtitles/subtitle_source_search.h"
#include "subtitles/subtitles.h"

QStringList CNSubtitleSource::fileTypes() const {
    return CNSubtitles::subtitleUnfilteredFileTypes();
}

std::vector<std::shared_ptr<CNSubtitles>> CNSubtitleSource::subtitlesWithFilePath(
    const QString& path, const CNSubtitlesOwner& owner) const {
    // An index whose pictures are packed beside it: extracted only once selected.
    if (SubtitleList packed = CNArchivedSubtitles::streamsOfPackedIndex(path, owner); !packed.empty())
        return packed;
    return CNSubtitles::subtitlesWithFilePath(path, owner);
}

CNSubtitleSource::SubtitleList CNSubtitleSource::streamsAroundMovie(const QString& moviePath,
                                                                    const QStringList& taken,
                                                                    const CNSubtitlesOwner& owner) const {
    if (!CNUserDefaults::standardUserDefaults()->boolForKey(CNSubtitlesWiderSearch)) return {};
    return CNSubtitleSearch(*this, moviePath, owner).run(taken);
}

const CNSubtitleSource& CNSubtitleSource::registry() {
    // Made on the first call; later calls return the same object.
    static const CNSubtitleSource source;
    return source;
}
