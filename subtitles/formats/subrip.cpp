#include "subtitles/formats/subrip.h"

#include "subtitles/scan_pattern.h"
#include "subtitles/subtitle_file.h"
#include "subtitles/text_buffer.h"

namespace {

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// A blank line: nothing before its line end (a line of spaces is text).
bool isBlank(std::string_view line) {
    return line.empty() || isLineEnd(line.front());
}

// A line of an index number alone (white space around it allowed).
bool isIndexLine(std::string_view line) {
    CNScanValue v[2];
    if (CNScanPattern<"%ld%n">(line, v, 2) != 1) return false;
    for (size_t i = static_cast<size_t>(v[1].number); i < line.size(); ++i) {
        if (!CNIsScanSpace(line[i])) return false;
    }
    return true;
}

}  // namespace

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
    // The milliseconds follow a comma, or (as many tools write them) a full stop.
    CNScanValue v[10];
    if (CNScanPattern<"%d:%d:%d%c%d --> %d:%d:%d%c%d">(line, v, 10) != 10) return false;
    const auto separator = [](char c) { return c == ',' || c == '.'; };
    if (!separator(v[3].character) || !separator(v[8].character)) return false;
    // The values are within the 32-bit range, so these sums cannot overflow 64 bits.
    *start = v[0].number * 3600000 + v[1].number * 60000 + v[2].number * 1000 + v[4].number;
    *end = v[5].number * 3600000 + v[6].number * 60000 + v[7].number * 1000 + v[9].number;
    return true;
}

CNSubRipSubtitles::CNSubRipSubtitles(const QString& path, const CNSubtitlesOwner& owner)
    : CNSubtitles(path, owner) {
    _type = kCNSubRipSubtitlesType;
    _timeScaleAdjustment = static_cast<float>(_timeScale) / 1000.0f;
}

bool CNSubRipSubtitles::startsNextEntry(CNSubtitleFile& file) {
    const CNSubtitleFile::Place here = file.place();
    std::string_view line;
    do {
        if (!file.readLine(&line)) {
            file.returnTo(here);
            return true;  // the end of the file ends the entry too
        }
    } while (isBlank(line));
    int64_t start = 0, end = 0;
    const bool timing = parseTimingLine(line, &start, &end) ||
                        (isIndexLine(line) && file.readLine(&line) && parseTimingLine(line, &start, &end));
    if (!timing) {
        file.returnTo(here);
        return false;
    }
    // The next entry starts here: its times are taken, and the reading goes on after them.
    _next = Timing{file.identity(), file.place().position, start, end};
    return true;
}

std::shared_ptr<CNSubtitle> CNSubRipSubtitles::readSubtitle(CNSubtitleFile& file) {
    CNTextBuffer& buffer = _buffer;  // reused: its room stays from entry to entry
    buffer.reset(_readEncoding, _readLenient);
    std::string_view line;
    for (;;) {
        // Everything before a timing line is skipped unread (unless the look ahead has found it).
        int64_t start = 0, end = 0;
        if (_next.file == file.identity() && _next.after == file.place().position) {
            start = _next.start;
            end = _next.end;
            _next = Timing{};
        } else {
            do {
                if (!file.readLine(&line)) return nullptr;
            } while (!parseTimingLine(line, &start, &end));
        }
        // The text: every line up to a run of blank lines that the next entry (or the end)
        // follows; a run followed by anything else keeps its place in the text.
        while (file.readLine(&line)) {
            if (isBlank(line)) {
                if (startsNextEntry(file)) break;
                // The run of blank lines and the line after it are text (read on at once: each
                // run is looked past once).
                do {
                    buffer.appendBytes(line.data(), line.size(), file.lineIsValidUTF8());
                } while (file.readLine(&line) && isBlank(line));
            }
            buffer.appendBytes(line.data(), line.size(), file.lineIsValidUTF8());
        }
        // A timing line without text gives no entry.
        if (buffer.isEmpty()) continue;
        auto subtitle = CNSubtitle::subtitleWithText(buffer.trimmedString(), ajustToMovieTimeScale(start),
                                                     ajustToMovieTimeScale(end));
        _linkToPrevious(subtitle, false);
        return subtitle;
    }
}
