#include "subtitles/formats/tmplayer.h"

#include "platform/core/log.h"
#include "subtitles/scan_pattern.h"
#include "subtitles/subtitle_file.h"
#include "subtitles/text_buffer.h"

#include <limits>

const CNSubtitlesClass& CNTMPlayerSubtitles::formatClass() {
    static const CNSubtitlesClassOf<CNTMPlayerSubtitles> sClass;
    return sClass;
}

QStringList CNTMPlayerSubtitles::extensionsList() {
    static const QStringList sExtensions{QStringLiteral("txt")};
    return sExtensions;
}

bool CNTMPlayerSubtitles::isFileFormatValid(const QString& path) {
    return _isTextFileFormatValid(path, &isContentValid);
}

bool CNTMPlayerSubtitles::isContentValid(CNSubtitleFile& file) {
    std::string_view line;
    for (int i = 0; i < 20 && file.readPiece(&line); ++i) {
        // The count reaches 3 at the third number, before the character behind it is compared, so
        // the separator does not decide the match.
        if (CNScanPattern<"%d:%d:%d:">(line) == 3 || CNScanPattern<"%d:%d:%d ">(line) == 3 ||
            CNScanPattern<"%d:%d:%d=">(line) == 3 || CNScanPattern<"%d:%d:%d,%d">(line) == 4) {
            return true;
        }
    }
    return false;
}

CNTMPlayerSubtitles::CNTMPlayerSubtitles(const QString& path, const CNSubtitlesOwner& owner)
    : CNSubtitles(path, owner) {
    _type = kCNTMPlayerSubtitlesType;
    _timeScaleAdjustment = static_cast<float>(_timeScale) / 1000.0f;
}

std::shared_ptr<CNSubtitle> CNTMPlayerSubtitles::readSubtitle(CNSubtitleFile& file) {
    CNTextBuffer& buffer = _buffer;  // reused: its room stays from entry to entry
    buffer.reset(_readEncoding, _readLenient);
    int64_t milliseconds = 0;
    std::string_view line;
    for (;;) {
        if (!file.readLine(&line)) return nullptr;  // a pending first part is dropped
        CNScanValue v[6];
        int64_t part = 0;
        size_t offset = 0;
        if (CNScanPattern<"%d:%d:%d,%d%c%n">(line, v, 6) == 5) {
            part = v[3].number;
            offset = static_cast<size_t>(v[5].number);
        } else if (CNScanPattern<"%d:%d:%d%c%n">(line, v, 5) == 4) {
            offset = static_cast<size_t>(v[4].number);
        } else {
            continue;
        }
        // The values are within the 32-bit range: no overflow in 64 bits.
        milliseconds = v[0].number * 3600000 + v[1].number * 60000 + v[2].number * 1000;
        bool atLineStart = true;
        // A time whose separator is the line end takes the next line as its text.
        if (!CNAppendSegments(buffer, line.substr(offset), &atLineStart, nullptr, file.lineIsValidUTF8()) &&
            file.readLine(&line)) {
            CNAppendSegments(buffer, line, &atLineStart, nullptr, file.lineIsValidUTF8());
        }
        // The first part of the two-part form: the next line's text joins this entry.
        if (part == 1) continue;
        if (buffer.isEmpty()) continue;
        const int32_t start = ajustToMovieTimeScale(milliseconds);
        const int64_t end = static_cast<int64_t>(start) + ajustToMovieTimeScale(3000);
        auto subtitle = CNSubtitle::subtitleWithText(
            buffer.trimmedString(), start,
            static_cast<int32_t>(std::min<int64_t>(end, std::numeric_limits<int32_t>::max())));
        CN_TRACE(QStringLiteral("%1: %2 - %3 %4")
                     .arg(kClassName)
                     .arg(subtitle->start())
                     .arg(subtitle->end())
                     .arg(buffer.string()));
        // Every entry lasts until the next one starts, earlier or later.
        _linkToPrevious(subtitle, true);
        return subtitle;
    }
}
