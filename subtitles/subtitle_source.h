#pragma once
// CNSubtitleSource: where a movie gets the streams of the subtitle files around it. The default
// source is the format registry of CNSubtitles; a movie can be given another one (tests give
// made-up streams this way). Main thread.
//
// The movie takes first the files beside it whose names begin with its own; the wider search
// (streamsAroundMovie, off with "CNSubtitlesWiderSearch") then finds, in this order, the files
// of Subs/, Subtitles/ and Sub/ folders beside it (any case; also one folder per episode), the
// files named for another release of the same movie (same normalised title, agreeing episode)
// and the subtitle files inside .zip, .rar and .7z archives in those folders. Streams from
// there say in their titles where they came from; an archive is extracted only when one of its
// streams is first selected (CNArchivedSubtitles).

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CNSubtitles;
struct CNSubtitlesOwner;

class CNSubtitleSource {
  public:
    using SubtitleList = std::vector<std::shared_ptr<CNSubtitles>>;

    virtual ~CNSubtitleSource() = default;

    // The extensions of the files worth reading (lower case).
    virtual QStringList fileTypes() const;
    // The streams of the file at `path`, made for `owner`; empty when none can be read.
    virtual SubtitleList subtitlesWithFilePath(const QString& path, const CNSubtitlesOwner& owner) const;
    // The streams of the wider search for the movie file at `moviePath`, leaving out the files
    // of its folder named in `taken` (the name-prefix matches); empty when the setting is off.
    virtual SubtitleList streamsAroundMovie(const QString& moviePath, const QStringList& taken,
                                            const CNSubtitlesOwner& owner) const;

    // The format registry.
    static const CNSubtitleSource& registry();
};
