#include "subtitles/formats/microdvd.h"

#include "subtitles/scan_pattern.h"
#include "subtitles/subtitle_file.h"
#include "subtitles/text_buffer.h"

#include <cmath>
#include <limits>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isCodeLetter(char c) {
    switch (c) {
        case 'y':
        case 'Y':
        case 'c':
        case 'C':
        case 'f':
        case 'F':
        case 's':
        case 'S':
        case 'p':
        case 'P':
        case 'h':
        case 'H':
            return true;
        default:
            return false;
    }
}

// `a + b` held in the 64-bit range.
int64_t saturatedAdd(int64_t a, int64_t b) {
    // A start frame within 100 of the 64-bit maximum ends at that maximum instead of overflowing.
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
    return a + b;
}

}  // namespace

const CNSubtitlesClass& CNMicroDVDSubtitles::formatClass() {
    static const CNSubtitlesClassOf<CNMicroDVDSubtitles> sClass;
    return sClass;
}

QStringList CNMicroDVDSubtitles::extensionsList() {
    static const QStringList sExtensions{QStringLiteral("sub"), QStringLiteral("txt")};
    return sExtensions;
}

bool CNMicroDVDSubtitles::isFileFormatValid(const QString& path) {
    return _isTextFileFormatValid(path, &isContentValid);
}

bool CNMicroDVDSubtitles::isContentValid(CNSubtitleFile& file) {
    std::string_view line;
    for (int i = 0; i < 20 && file.readPiece(&line); ++i) {
        // The result counts numbers, not braces: the second pattern already gives 1 once "{10" has
        // been read, whatever follows it.
        if (CNScanPattern<"{%d}{%d}">(line) == 2 || CNScanPattern<"{%d}{}">(line) == 1) return true;
    }
    return false;
}

size_t CNMicroDVDSubtitles::textOffset(std::string_view line) {
    const size_t n = line.size();
    auto skipSpace = [&](size_t i) {
        while (i < n && CNIsScanSpace(line[i])) ++i;
        return i;
    };
    // "{", an optionally signed number, "}", white space allowed around the number.
    auto skipNumber = [&](size_t i) {
        // A sign is passed over only when a digit follows, so in "{-}" the index stays on the sign
        // and the field counts as not closed.
        if (i < n && (line[i] == '+' || line[i] == '-') && i + 1 < n && isDigit(line[i + 1])) ++i;
        while (i < n && isDigit(line[i])) ++i;
        return i;
    };
    if (n == 0 || line[0] != '{') return std::string_view::npos;
    size_t i = skipSpace(skipNumber(skipSpace(1)));
    if (i >= n || line[i] != '}') return std::string_view::npos;
    const size_t afterFirst = i + 1;
    size_t j = skipSpace(afterFirst);
    if (j < n && line[j] == '{') {
        j = skipSpace(skipNumber(skipSpace(j + 1)));
        if (j < n && line[j] == '}') return j + 1;
    }
    // What follows is no second frame field, so it belongs to the text: for "{100}{y:i}Hi" the
    // result is 5, which leaves "{y:i}" for controlCodesLength. White space after the first field
    // is kept as well.
    return afterFirst;
}

size_t CNMicroDVDSubtitles::controlCodesLength(std::string_view line) {
    size_t i = 0;
    // Codes may follow one another: "{y:i}{c:$0000FF}Hi" gives 5 + 11 = 16.
    while (i + 3 <= line.size() && line[i] == '{' && isCodeLetter(line[i + 1]) && line[i + 2] == ':') {
        size_t close = i + 3;
        while (close < line.size() && line[close] != '}' && line[close] != '|' && line[close] != '\r' &&
               line[close] != '\n') {
            ++close;
        }
        // A "|" or line end before the brace leaves the code unclosed. It then stays as text, and
        // only the codes before it are counted.
        if (close >= line.size() || line[close] != '}') break;
        i = close + 1;
    }
    return i;
}

CNMicroDVDSubtitles::CNMicroDVDSubtitles(const QString& path, const CNSubtitlesOwner& owner)
    : CNSubtitles(path, owner) {
    _type = kCNMicroDVDSubtitlesType;
    // Frames become whole milliseconds, like the times of the other text formats.
    _timeScaleAdjustment = static_cast<float>(_timeScale) / 1000.0f;
}

int32_t CNMicroDVDSubtitles::_timeForFrame(int64_t frame) const {
    // The fraction is cut toward zero: at an actual rate of 30, frame 100 is 3333.33 ms and
    // becomes 3333.
    const double milliseconds = std::trunc(static_cast<double>(frame) * 1000.0 / actualFrameRate(_fps));
    // Converting a double outside the 64-bit range to an integer is undefined, so such values are
    // pinned first; 9.2e18 lies just below 2^63.
    if (milliseconds >= 9.2e18) return ajustToMovieTimeScale(std::numeric_limits<int64_t>::max());
    if (milliseconds <= -9.2e18) return ajustToMovieTimeScale(std::numeric_limits<int64_t>::min());
    return ajustToMovieTimeScale(static_cast<int64_t>(milliseconds));
}

std::shared_ptr<CNSubtitle> CNMicroDVDSubtitles::readSubtitle(CNSubtitleFile& file) {
    CNTextBuffer& buffer = _buffer;  // reused: its room stays from entry to entry
    buffer.reset(_readEncoding, _readLenient);
    bool endUndefined = false;
    std::string_view line;
    for (;;) {
        if (!file.readLine(&line)) return nullptr;
        CNScanValue v[2];
        int64_t startFrame = 0, endFrame = 0;
        if (CNScanPattern<"{%ld}{%ld}">(line, v, 2) == 2 || CNScanPattern<"{%ld } {%ld }">(line, v, 2) == 2) {
            startFrame = v[0].number;
            endFrame = v[1].number;
        } else if (CNScanPattern<"{%ld}{}">(line, v, 1) == 1) {
            // Start only: the entry lasts until the next one starts, or 100 frames.
            startFrame = v[0].number;
            endFrame = saturatedAdd(startFrame, 100);
            endUndefined = true;
        } else {
            continue;
        }
        const size_t offset = textOffset(line);
        if (offset == std::string_view::npos) continue;
        bool atLineStart = true;
        CNAppendSegments(buffer, line.substr(offset), &atLineStart, &controlCodesLength,
                         file.lineIsValidUTF8());
        if (buffer.isEmpty()) continue;
        auto subtitle = CNSubtitle::subtitleWithText(buffer.trimmedString(), _timeForFrame(startFrame),
                                                     _timeForFrame(endFrame));
        _linkToPrevious(subtitle, endUndefined);
        return subtitle;
    }
}
