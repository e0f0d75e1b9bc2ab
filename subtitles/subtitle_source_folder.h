#pragma once
// CNSubtitleFolder: the listing of a folder the subtitle search reads, shared by the name-prefix
// rule and the wider search. The movies of a batch mostly share their folders (the movie's, its
// Subs/ folder): the listings of the last few folders (names sorted without regard to case) and
// the parsed names of their files are kept for a few seconds while each folder is unchanged, so
// that opening a batch from a large folder neither lists it nor parses its names once per movie.
// The names are looked up by prefix (a binary search over the case-folded names) and by
// extension (an index made with the listing), so a movie's search costs little more however
// large its folder. Main thread.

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

    // The names in the folder (every kind of entry, hidden ones too), in name order (without
    // regard to case).
    const QStringList& names() const { return _names; }
    // The names that begin with `prefix`, compared without regard to case, in name order.
    QStringList namesWithPrefix(const QString& prefix) const;
    // The names whose extension (after the last dot, in lower case) is one of `extensions`
    // (lower case), in name order.
    QStringList namesWithExtensions(const QStringList& extensions) const;
    // The names with one of `extensions` that may name the same movie as `movie`: every one
    // whose parsed name is sameMovie() with it, and few others, in name order. Indexed by
    // their titles once per listing and set of extensions.
    QStringList namesMaybeOfMovie(const CNSubtitleName& movie, const QStringList& extensions);
    // The names compared by the lookups so far, in every listing (tests: a lookup stays a
    // binary search as a folder grows).
    static quint64 comparisons();
    // What the name (without its extension) of a file of the folder says.
    CNSubtitleName parsedName(const QString& baseName);

  private:
    void _list(const QString& folder, const QDateTime& modified);
    // Puts the names in order and makes the lookups' keys and index.
    void _index();

    QString _folder;
    QDateTime _modified;
    QElapsedTimer _age;
    QStringList _names;
    QStringList _folded;                            // the names case-folded, in the same (ascending) order
    QHash<QString, QList<qsizetype>> _byExtension;  // positions in _names, ascending
    QHash<QString, CNSubtitleName> _parsed;
    // By the extensions asked for (joined), by title key: positions in _names, ascending.
    QHash<QString, QHash<QString, QList<qsizetype>>> _byTitle;
};
