#pragma once
// CNSubRipSubtitles: SubRip text subtitles (".srt"), format number 0. Numbered blocks of a
// timing line "hh:mm:ss,mmm --> hh:mm:ss,mmm" (or "." before the milliseconds) followed by text
// lines up to a blank line that the next block follows (an index and a timing line, a timing
// line, or the end of the file): a blank line followed by anything else is part of the text.
// Times in milliseconds. The text is kept verbatim (tags and braces included).

#include "subtitles/subtitles.h"
#include "subtitles/text_buffer.h"

#include <string_view>

class CNSubRipSubtitles : public CNSubtitles {
  public:
    static constexpr const char* kClassName = "CNSubRipSubtitles";
    static const CNSubtitlesClass& formatClass();
    static QStringList extensionsList();
    // True when one of the first 20 lines is a timing line.
    static bool isFileFormatValid(const QString& path);
    static bool isContentValid(CNSubtitleFile& file);
    // Start and end in milliseconds of a timing line (whatever follows the end time is
    // ignored); false for any other line.
    static bool parseTimingLine(std::string_view line, int64_t* start, int64_t* end);

    // A stream without the content test (the registry tests first).
    CNSubRipSubtitles(const QString& path, const CNSubtitlesOwner& owner);

    bool isTextBased() const override { return true; }
    const char* className() const override { return kClassName; }

  protected:
    std::shared_ptr<CNSubtitle> readSubtitle(CNSubtitleFile& file) override;

  private:
    // Whether the next line that is not blank starts an entry (or the file ends before one).
    // Reads ahead and comes back; when an entry starts, stays after its timing line and keeps
    // its times (_next) for the next readSubtitle.
    bool startsNextEntry(CNSubtitleFile& file);

    CNTextBuffer _buffer{0};
    // The timing line the look ahead read: in which file, where the reading goes on after it,
    // and its times.
    struct Timing {
        uint64_t file = 0;
        size_t after = 0;
        int64_t start = 0;
        int64_t end = 0;
    } _next;
};
