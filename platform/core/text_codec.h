#pragma once
// Character-set conversion (glibc iconv) and character-set detection (uchardet) for the text
// subtitle readers. Charsets are named as iconv names them ("CP1250", "UTF-16LE", ...).
//
// Every function is safe to call from any thread: converters are cached per thread.

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace platform {

// Whether iconv can convert between `charset` and Unicode in both directions.
bool textCodecAvailable(const char* charset);

// Decodes `length` bytes written in `charset` and appends the text to `*out`. All or nothing:
// when any byte sequence is invalid or incomplete, `*out` is left as it was and the answer is
// false. An unknown charset is a failure too.
bool appendDecodedText(QString* out, const char* bytes, size_t length, const char* charset);

// Encodes `text` in `charset`. With `lossy`, characters the charset cannot represent become
// '?'; without, such a character makes the call fail. Returns false (and leaves `*out` empty)
// on failure.
bool encodeText(const QString& text, const char* charset, bool lossy, QByteArray* out);

// Converts a whole text in `charset` to UTF-8, replacing every invalid sequence by U+FFFD and
// dropping an incomplete sequence at the very end. Used for files whose encoding is not
// ASCII-compatible (UTF-16, UTF-32), which cannot be split into lines byte by byte.
QByteArray convertToUtf8(const char* bytes, size_t length, const char* charset);

// The charset uchardet reports for the bytes ("WINDOWS-1250", "UTF-8", "ASCII", ...); empty
// when it cannot tell.
QByteArray detectCharset(const char* bytes, size_t length);

}  // namespace platform
