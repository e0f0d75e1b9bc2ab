#pragma once
// CNSubtitleFolder: the listing of a folder the subtitle search reads, shared by the name-prefix
// rule and the wider search. The movies of a batch mostly share their folders (the movie's, its
// Subs/ folder): the listings of the last few folders (names sorted without regard to case) and
// the parsed names of their files are kept for a few seconds while each folder is unchanged, so
// that opening a batch from a large folder neither lists it nor parses its names once per movie.
// Main thread.

#include "subtitles/subtitle_source_names.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

class CNSubtitleFolder {
  public:
    // The listing of `folder`: kept, or made again. It stays valid until the next call.
    static CNSubtitleFolder& of(const QString& folder);

    // The names in the folder (every kind of entry, hidden ones too).
    const QStringList& names() const { return _names; }
    // What the name (without its extension) of a file of the folder says.
    CNSubtitleName parsedName(const QString& baseName);

  private:
    void _list(const QString& folder, const QDateTime& modified);

    QString _folder;
    QDateTime _modified;
    QElapsedTimer _age;
    QStringList _names;
    QHash<QString, CNSubtitleName> _parsed;
};
