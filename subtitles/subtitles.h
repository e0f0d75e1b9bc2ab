#pragma once
// SKELETON: the subtitle stream base is built with the text subtitles. Only what the movie
// model calls is declared here so far.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CNMovie;

class CNSubtitles {
public:
    virtual ~CNSubtitles() = default;

    // The streams a subtitle file holds, with `owner` as their movie; empty when no format
    // reads the file.
    static std::vector<std::shared_ptr<CNSubtitles>> subtitlesWithFilePath(const QString& path, CNMovie* owner);
    // Lower-case extensions of every file a subtitle format may read.
    static QStringList subtitleUnfilteredFileTypes();
};
