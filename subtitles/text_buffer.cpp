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

bool CNTextBuffer::appendBytes(const char* bytes, size_t length) {
    if (length == 0) return true;
    if (_utf8) {
        if (!QByteArrayView(bytes, static_cast<qsizetype>(length)).isValidUtf8()) return false;
        _bytes.append(bytes, length);
        return true;
    }
    return ::appendBytes(_text, bytes, length, _encoding);
}

bool CNTextBuffer::appendSegment(std::string_view text, std::string_view separators) {
    const bool contiguous = separators.empty() || separators.data() == text.data() + text.size();
    if (contiguous && (separators.empty() || separators.front() != '|')) {
        return appendBytes(text.data(), text.size() + separators.size());
    }
    _scratch.assign(text);
    _scratch.append(separators);
    if (!separators.empty() && separators.front() == '|') _scratch[text.size()] = '\n';
    return appendBytes(_scratch.data(), _scratch.size());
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
                      CNLineCodeSkipper skipCodes) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (*atLineStart && skipCodes) i += skipCodes(text.substr(i));
        size_t j = i;
        while (j < n && !isSeparator(text[j])) ++j;
        size_t k = j;
        while (k < n && isSeparator(text[k])) ++k;
        if (k > i) buffer.appendSegment(text.substr(i, j - i), text.substr(j, k - j));
        *atLineStart = k > j;
        i = k;
    }
    return n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r');
}
