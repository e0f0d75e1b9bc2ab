#pragma once
// CNTextBuffer: the text of one entry while a reader collects it, decoded piece by piece in the
// stream's encoding, each append all or nothing (bytes that are not valid in the encoding add
// nothing; a lenient UTF-8 buffer reads a stray byte in the fallback encoding instead). UTF-8
// text is kept as bytes and decoded once at the end.
//
// Also the helpers the text readers share: trimming, and copying a subtitle line whose "|"
// starts a new line.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// White space and line ends: the characters the readers trim from their entries.
bool CNIsWhitespaceOrNewline(QChar c);
// `string` without its leading and trailing characters of `set`; `string` itself (shared, not
// copied) when nothing is removed. Never null.
QString stringByTrimmingCharactersInSetEx(const QString& string,
                                          bool (*set)(QChar) = CNIsWhitespaceOrNewline);

class CNTextBuffer {
  public:
    explicit CNTextBuffer(uint32_t encoding);

    // Decodes and appends; nothing when the bytes are not valid. `knownValid`: the caller
    // knows them to be valid UTF-8 (CNSubtitleFile::lineIsValidUTF8), so the check is skipped.
    // Returns whether it appended.
    bool appendBytes(const char* bytes, size_t length, bool knownValid = false);
    // Appends `text` followed by `separators` as one unit, the first separator turned into a
    // line feed when it is "|".
    bool appendSegment(std::string_view text, std::string_view separators, bool knownValid = false);

    bool isEmpty() const { return _utf8 ? _bytes.empty() : _text.isEmpty(); }
    void clear();
    // Empties the buffer (keeping its room) for text in `encoding`. `lenient` (UTF-8 only):
    // bytes that are not valid UTF-8 do not lose their piece; each such byte is read as
    // Windows Latin 1, the fallback of the encoding detection (the replacement character for
    // the few bytes that code page lacks).
    void reset(uint32_t encoding, bool lenient = false);
    // The text as collected.
    QString string() const;
    // The text without leading and trailing white space and line ends; never null.
    QString trimmedString() const;

  private:
    uint32_t _encoding;
    bool _utf8;
    bool _lenient = false;
    std::string _bytes;    // UTF-8 text
    QString _text;         // text decoded from any other encoding
    std::string _scratch;  // a segment being assembled
};

// Skips the formatting codes a reader removes at the start of a line; returns how many bytes
// they take (0 when the line starts with none).
using CNLineCodeSkipper = size_t (*)(std::string_view line);

// Copies a subtitle line (or a piece of one) into `buffer` segment by segment: a segment is
// the run of characters up to the next "|", carriage return or line feed together with the run
// of such separators after it; a first separator "|" becomes a line feed, the others stay
// (so "A||B" gives A, line feed, "|", B). With `skipCodes`, codes at the start of every line
// (the start of the text and after each separator run) are dropped. `*atLineStart` carries
// that state into a continuation piece. `knownValid` as for CNTextBuffer::appendBytes.
// Returns whether the text ended with a line end, that is whether the line is complete.
bool CNAppendSegments(CNTextBuffer& buffer, std::string_view text, bool* atLineStart,
                      CNLineCodeSkipper skipCodes = nullptr, bool knownValid = false);
