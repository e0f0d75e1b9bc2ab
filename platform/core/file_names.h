#pragma once
// File names as the player holds them. The file system names a file by bytes, and not every
// name is UTF-8; the player holds paths as QStrings all the same, so that the playlist, the
// controllers and the saved records need not know. Valid UTF-8 is decoded as it is; each byte
// that is not part of a valid UTF-8 sequence becomes the lone low surrogate U+DC00 + byte
// (U+DC80..U+DCFF, the "surrogate escape"), which no valid UTF-8 decodes to, and goes back to
// that byte when the path is encoded again. Every byte sequence comes back exactly, and an
// ordinary name is what QFile::encodeName / decodeName make of it (on a UTF-8 system).
//
// Only the boundaries use these: the command line, folder listings, the hand-over, opening
// and probing a file, and the saved records; the screen shows the escapes as U+FFFD
// (forDisplay). Any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <sys/stat.h>

namespace platform::FileNames {

// The path for the bytes `native`.
QString decode(QByteArrayView native);
// The bytes for `path`: escapes as their bytes, every other character as UTF-8 (a lone
// surrogate that is no escape as '?', as QString::toUtf8 does).
QByteArray encode(QStringView path);
// Whether `path` holds an escaped byte (a name that is not UTF-8).
bool hasEscapes(QStringView path);
// `text` for the screen and the viewer's words: each escape as U+FFFD.
QString forDisplay(const QString& text);

// stat(2) of `path` by its bytes (following links, or not with `ofLink`); false when it fails.
bool status(QStringView path, struct stat* out, bool ofLink = false);
// Whether the file at `path` may be read.
bool isReadable(QStringView path);
// Whether `path` names a regular file / a folder (following links, or not with `ofLink`).
bool isFile(QStringView path, bool ofLink = false);
bool isFolder(QStringView path);
// The names in the folder at `path` but "." and "..", as the file system lists them (QDir
// would read bytes that are not UTF-8 as U+FFFD); empty when it cannot be read.
QStringList entries(QStringView path);
// Opens `file` on the file at `path` for reading (`mode` adds Unbuffered, say), by its bytes
// where QFile cannot name it.
bool openForReading(QFile* file, const QString& path, QIODevice::OpenMode mode = QIODevice::ReadOnly);

// A URL as text for the saved records and other programs: url.toString(options), but a local
// file whose path holds escapes is written with its bytes percent-escaped
// ("file:///a/b-%E9%FF.mp4"), as other programs name it; an older reader takes it for a missing
// file.
QString urlText(const QUrl& url, QUrl::FormattingOptions options = QUrl::PrettyDecoded);
// The URL written by urlText (a valid URL with a scheme), or an invalid one.
QUrl urlFromText(const QString& text);

}  // namespace platform::FileNames
