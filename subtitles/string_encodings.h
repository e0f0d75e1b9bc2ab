#pragma once
// String encodings by number, their display names, the two decoding operations the text
// subtitle readers use, and language names for stream titles.
//
// Encoding numbers are stored in the settings ("CNSubtitlesDefaultEncoding",
// "CNSubtitlesEncodingsList") and must stay stable: they are the classic string-encoding
// numbers where one exists (4 UTF-8, 12 Windows-1252, ...) and 0x80000000 plus the Core
// Foundation number for the others (0x80000A02 KOI8-R, ...). kCNAutomaticStringEncoding asks
// the reader to detect the encoding of each file.
//
// The table (`sharedManager`) is made and read on the main thread; the number lookups and the
// decoding operations are safe on any thread (the stream workers use them).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// No encoding (all bits set).
constexpr uint32_t kCNInvalidStringEncoding = 0xFFFFFFFFu;
// "Automatic": detect each file's encoding before reading it. The registered default.
constexpr uint32_t kCNAutomaticStringEncoding = 0x7F000001u;

constexpr uint32_t kCNASCIIStringEncoding = 1;
constexpr uint32_t kCNUTF8StringEncoding = 4;
constexpr uint32_t kCNISOLatin1StringEncoding = 5;
constexpr uint32_t kCNShiftJISStringEncoding = 8;
constexpr uint32_t kCNUnicodeStringEncoding = 10;  // UTF-16, byte order from the mark (little-endian without)
constexpr uint32_t kCNWindowsCP1251StringEncoding = 11;
constexpr uint32_t kCNWindowsCP1252StringEncoding = 12;
constexpr uint32_t kCNWindowsCP1250StringEncoding = 15;
constexpr uint32_t kCNMacOSRomanStringEncoding = 30;
constexpr uint32_t kCNUTF16BigEndianStringEncoding = 0x90000100u;
constexpr uint32_t kCNUTF16LittleEndianStringEncoding = 0x94000100u;
constexpr uint32_t kCNUTF32StringEncoding = 0x8C000100u;
constexpr uint32_t kCNUTF32BigEndianStringEncoding = 0x98000100u;
constexpr uint32_t kCNUTF32LittleEndianStringEncoding = 0x9C000100u;

class KTStringEncodings {
  public:
    // The process's table, made on first use. Main thread.
    static KTStringEncodings* sharedManager();

    // Localized display name -> number, for every encoding this system can convert, and
    // "Automatic". The preferences list its keys, sorted.
    const QMap<QString, uint32_t>& availableEncodings() const { return _encodings; }
    // The number for a display name; kCNInvalidStringEncoding for an empty or unknown name.
    uint32_t encodingForLocalizedEncodingName(const QString& name) const;
    // The display name of each number, in order. A number without a name is left out and
    // logged once.
    QStringList localizedNamesOfStringEncodings(const QList<uint32_t>& encodings) const;

    // Thread-safe lookups of the static table.
    // The localized display name of a number; empty when it has none on this system.
    static QString localizedNameOfStringEncoding(uint32_t encoding);
    // The iconv charset of a number; nullptr for numbers this system cannot convert
    // (kCNAutomaticStringEncoding has none).
    static const char* charsetOfStringEncoding(uint32_t encoding);
    // The number of a charset name as iconv or uchardet spell it ("WINDOWS-1250", "cp1250",
    // "UHC"); kCNInvalidStringEncoding when the table has no such charset.
    static uint32_t encodingForCharsetName(const QByteArray& name);
    // UTF-16 and UTF-32 forms: text in them cannot be split into lines byte by byte.
    static bool isWideStringEncoding(uint32_t encoding);
    // Encodings with characters of several bytes whose later bytes may be ASCII bytes ("|",
    // "{"), or that keep a state (Shift JIS, Big 5, GBK, the ISO 2022 forms, UTF-7, ...): the
    // readers get their text converted to UTF-8. Not UTF-8 itself, nor the wide forms.
    static bool isMultibyteStringEncoding(uint32_t encoding);
    // UTF-32 or UTF-16 without a byte-order mark, told by where its NUL bytes lie (text
    // subtitles have none): the little- or big-endian number, or kCNInvalidStringEncoding.
    static uint32_t detectWideStringEncoding(const char* bytes, size_t length);
    // The encoding "Automatic" chooses for a file's bytes (without a byte-order mark): UTF-32
    // or UTF-16 told by its NUL bytes, UTF-8 when they are valid UTF-8 (pure ASCII included),
    // else what the detector says (see cleanestOfFamily), else Windows Latin 1.
    static uint32_t detectStringEncoding(const char* bytes, size_t length);
    // `detected` unless decoding the bytes in it gives replacement or private-use characters
    // while another encoding of its family (Chinese, Japanese, Korean multibyte encodings)
    // decodes them cleanly: then the first such one.
    static uint32_t cleanestOfFamily(uint32_t detected, const char* bytes, size_t length);

  private:
    KTStringEncodings();

    QMap<QString, uint32_t> _encodings;
};

// Decodes `length` bytes in `encoding` and appends the text to `string`. In a one-byte code
// page a byte it lacks becomes U+FFFD; in UTF-8 and the other encodings, when the bytes are
// not valid nothing is appended (all or nothing). Returns whether it appended.
bool appendBytes(QString& string, const char* bytes, size_t length, uint32_t encoding);
// A new string decoded from the bytes; a null QString when they are not valid in `encoding`.
QString stringWithData(const QByteArray& data, uint32_t encoding);
// The text encoded in `encoding`, unrepresentable characters as '?'; empty on failure.
QByteArray dataUsingEncoding(const QString& string, uint32_t encoding);

// The name of a language, given by its two-letter code, in the user's first UI language; the
// code itself when no name can be had (logged).
QString CNLocalizedNameForLanguageID(const QString& code);
