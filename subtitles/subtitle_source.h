#pragma once
// CNSubtitleSource: where a movie gets the streams of the subtitle files beside it. The default
// source is the format registry of CNSubtitles; a movie can be given another one (tests give
// made-up streams this way). Main thread.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CNSubtitles;
struct CNSubtitlesOwner;

class CNSubtitleSource {
  public:
    virtual ~CNSubtitleSource() = default;

    // The extensions of the files worth reading (lower case).
    virtual QStringList fileTypes() const;
    // The streams of the file at `path`, made for `owner`; empty when none can be read.
    virtual std::vector<std::shared_ptr<CNSubtitles>> subtitlesWithFilePath(
        const QString& path, const CNSubtitlesOwner& owner) const;

    // The format registry.
    static const CNSubtitleSource& registry();
};
