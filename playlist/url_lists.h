#pragma once
// URL lists: what the player opens reaches the playlist as an ordered list of URLs.
//
// A types list holds lower-case file name extensions and file types in the quoted form
// "'video/mp4'" (the file's MIME type as detected from its name or contents). An empty list
// accepts every file.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace CNURLLists {

// The valid, absolute URLs among `strings`, in order; empty and invalid strings are dropped. A
// file URL keeps escaped bytes that are not UTF-8 (platform::FileNames::urlFromText).
QList<QUrl> urlsWithURLStrings(const QStringList& strings);

// File URLs of the existing files among `paths` accepted by `types`; folders are walked to any
// depth, in name order, without following symbolic links to folders. A path that names a pipe,
// a device or a socket is left out with a log line. Names that are not UTF-8 are kept as the
// file system gives them (platform::FileNames).
QList<QUrl> urlsWithPathStrings(const QStringList& paths, const QStringList& types);

// Why the existing file at `path` is no movie file ("a named pipe", "a device", "a socket"), or
// empty for a regular file, a folder or a missing path. Opening one would block the player.
QString whyNotAMovieFile(const QString& path);

// Whether the file at `path` is of one of `types`.
bool isFileOfType(const QString& path, const QStringList& types);

// `string` with every character that may not appear in a URL percent-escaped (UTF-8); legal
// URL characters, reserved ones included, stay.
QString stringByAddingPercentEscapes(const QString& string);

}  // namespace CNURLLists
