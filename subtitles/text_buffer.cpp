#include "subtitles/text_buffer.h"

#include "subtitles/string_encodings.h"

#include <QByteArrayView>

namespace {

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isSeparator(char c) {
    return c == '|' || c == '\r' || c == '\n';
}

// Appends `bytes` to `out` as UTF-8: valid UTF-8 sequences as they are, every other byte as the
// UTF-8 form of its Windows Latin 1 character (U+FFFD for the five bytes that code page lacks).
void appendLenientUTF8(std::string& out, const char* bytes, size_t length) {
    size_t i = 0;
    while (i < length) {
        // The longest valid run from i: Qt validates, the run grows one sequence at a time.
        const auto u = static_cast<unsigned char>(bytes[i]);
        size_t sequence = u < 0x80 ? 1 : (u >> 5) == 6 ? 2 : (u >> 4) == 14 ? 3 : (u >> 3) == 30 ? 4 : 0;
        if (sequence > 0 && i + sequence <= length &&
            QByteArrayView(bytes + i, static_cast<qsizetype>(sequence)).isValidUtf8()) {
            out.append(bytes + i, sequence);
            i += sequence;
            continue;
        }
        QString fallback;
        if (!::appendBytes(fallback, bytes + i, 1, kCNWindowsCP1252StringEncoding)) fallback = QChar(0xFFFD);
        out.append(fallback.toStdString());
        ++i;
    }
}

}  // namespace

bool CNIsWhitespaceOrNewline(QChar c) {
    // Unicode separators (spaces, line and paragraph separators), tab, the line ends and NEL.
    return c.isSpace();
}

QString stringByTrimmingCharactersInSetEx(const QString& string, bool (*set)(QChar)) {
    qsizetype begin = 0;
    qsizetype end = string.size();
    while (begin < end && set(string[begin])) ++begin;
    while (end > begin && set(string[end - 1])) --end;
    if (begin == 0 && end == string.size()) return string.isNull() ? QStringLiteral("") : string;
    if (begin == end) return QStringLiteral("");
    return string.mid(begin, end - begin);
}

CNTextBuffer::CNTextBuffer(uint32_t encoding)
    : _encoding(encoding), _utf8(encoding == kCNUTF8StringEncoding) {}

bool CNTextBuffer::appendBytes(const char* bytes, size_t length, bool knownValid) {
    if (length == 0) return true;
    if (_utf8) {
        if (!knownValid && !QByteArrayView(bytes, static_cast<qsizetype>(length)).isValidUtf8()) {
            if (!_lenient) return false;
            appendLenientUTF8(_bytes, bytes, length);
            return true;
        }
        _bytes.append(bytes, length);
        return true;
    }
    return ::appendBytes(_text, bytes, length, _encoding);
}

bool CNTextBuffer::appendSegment(std::string_view text, std::string_view separators, bool knownValid) {
    const bool contiguous = separators.empty() || separators.data() == text.data() + text.size();
    if (contiguous && (separators.empty() || separators.front() != '|')) {
        return appendBytes(text.data(), text.size() + separators.size(), knownValid);
    }
    _scratch.assign(text);
    _scratch.append(separators);
    if (!separators.empty() && separators.front() == '|') _scratch[text.size()] = '\n';
    return appendBytes(_scratch.data(), _scratch.size(), knownValid);
}

void CNTextBuffer::reset(uint32_t encoding, bool lenient) {
    _encoding = encoding;
    _utf8 = encoding == kCNUTF8StringEncoding;
    _lenient = lenient && _utf8;
    clear();
}

void CNTextBuffer::clear() {
    _bytes.clear();
    _text.clear();
}

QString CNTextBuffer::string() const {
    if (!_utf8) return _text.isNull() ? QStringLiteral("") : _text;
    return QString::fromUtf8(_bytes.data(), static_cast<qsizetype>(_bytes.size()));
}

QString CNTextBuffer::trimmedString() const {
    if (!_utf8) return stringByTrimmingCharactersInSetEx(_text);
    // ASCII white space is trimmed on the bytes; what remains may still start or end with a
    // wider space (no-break, ideographic), which the string trim removes.
    size_t begin = 0;
    size_t end = _bytes.size();
    while (begin < end && isAsciiSpace(_bytes[begin])) ++begin;
    while (end > begin && isAsciiSpace(_bytes[end - 1])) --end;
    if (begin == end) return QStringLiteral("");
    const QString text = QString::fromUtf8(_bytes.data() + begin, static_cast<qsizetype>(end - begin));
    if (!CNIsWhitespaceOrNewline(text.front()) && !CNIsWhitespaceOrNewline(text.back())) return text;
    return stringByTrimmingCharactersInSetEx(text);
}

bool CNAppendSegments(CNTextBuffer& buffer, std::string_view text, bool* atLineStart,
                      CNLineCodeSkipper skipCodes, bool knownValid) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (*atLineStart && skipCodes) i += skipCodes(text.substr(i));
        size_t j = i;
        while (j < n && !isSeparator(text[j])) ++j;
        size_t k = j;
        while (k < n && isSeparator(text[k])) ++k;
        if (k > i) buffer.appendSegment(text.substr(i, j - i), text.substr(j, k - j), knownValid);
        *atLineStart = k > j;
        i = k;
    }
    return n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r');
}
