#include "subtitles/formats/subrip.h"

#include "subtitles/scan_pattern.h"
#include "subtitles/subtitle_file.h"
#include "subtitles/text_buffer.h"

const CNSubtitlesClass& CNSubRipSubtitles::formatClass() {
    static const CNSubtitlesClassOf<CNSubRipSubtitles> sClass;
    return sClass;
}

QStringList CNSubRipSubtitles::extensionsList() {
    static const QStringList sExtensions{QStringLiteral("srt")};
    return sExtensions;
}

bool CNSubRipSubtitles::isFileFormatValid(const QString& path) {
    return _isTextFileFormatValid(path, &isContentValid);
}

bool CNSubRipSubtitles::isContentValid(CNSubtitleFile& file) {
    std::string_view line;
    int64_t start = 0, end = 0;
    for (int i = 0; i < 20 && file.readPiece(&line); ++i) {
        if (parseTimingLine(line, &start, &end)) return true;
    }
    return false;
}

bool CNSubRipSubtitles::parseTimingLine(std::string_view line, int64_t* start, int64_t* end) {
    CNScanValue v[8];
    if (CNScanPattern<"%d:%d:%d,%d --> %d:%d:%d,%d">(line, v, 8) != 8) return false;
    // The values are within the 32-bit range, so these sums cannot overflow 64 bits.
    *start = v[0].number * 3600000 + v[1].number * 60000 + v[2].number * 1000 + v[3].number;
    *end = v[4].number * 3600000 + v[5].number * 60000 + v[6].number * 1000 + v[7].number;
    return true;
}

CNSubRipSubtitles::CNSubRipSubtitles(const QString& path, const CNSubtitlesOwner& owner)
    : CNSubtitles(path, owner) {
    _type = kCNSubRipSubtitlesType;
    _timeScaleAdjustment = static_cast<float>(_timeScale) / 1000.0f;
}

std::shared_ptr<CNSubtitle> CNSubRipSubtitles::readSubtitle(CNSubtitleFile& file) {
    CNTextBuffer& buffer = _buffer;  // reused: its room stays from entry to entry
    buffer.reset(_readEncoding, _readLenient);
    std::string_view line;
    for (;;) {
        // Everything before a timing line is skipped unread.
        int64_t start = 0, end = 0;
        do {
            if (!file.readPiece(&line)) return nullptr;
        } while (!parseTimingLine(line, &start, &end));
        // The text: every line up to a blank one (first character a line end) or the end.
        while (file.readPiece(&line)) {
            if (!line.empty() && (line.front() == '\r' || line.front() == '\n')) break;
            buffer.appendBytes(line.data(), line.size(), file.pieceIsValidUTF8());
        }
        // A timing line without text gives no entry.
        if (buffer.isEmpty()) continue;
        auto subtitle = CNSubtitle::subtitleWithText(buffer.trimmedString(), ajustToMovieTimeScale(start),
                                                     ajustToMovieTimeScale(end));
        _linkToPrevious(subtitle, false);
        return subtitle;
    }
}
