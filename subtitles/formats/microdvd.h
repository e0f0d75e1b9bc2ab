#pragma once
// CNMicroDVDSubtitles: MicroDVD text subtitles (".sub", ".txt"), format number 1. Lines of
// "{start frame}{end frame}text", "|" starting a new line; the one frame-based format: frames
// become milliseconds with the stream's frame rate, and setFrameRate rescales them.
//
// Formatting codes ({y:i}, {c:$0000FF}, ...) at the start of the text or of a line are
// removed; other braces stay as text.

#include "subtitles/subtitles.h"
#include "subtitles/text_buffer.h"

#include <string_view>

class CNMicroDVDSubtitles : public CNSubtitles {
  public:
    static constexpr const char* kClassName = "CNMicroDVDSubtitles";
    static const CNSubtitlesClass& formatClass();
    static QStringList extensionsList();
    // True when one of the first 20 lines starts with "{" and an integer.
    static bool isFileFormatValid(const QString& path);
    static bool isContentValid(CNSubtitleFile& file);

    // Where the text of a subtitle line starts: after the first frame field and, when a
    // second field ("{200}" or "{}") follows, after that one; npos when the first field is
    // not closed.
    static size_t textOffset(std::string_view line);
    // The length of the formatting codes at the start of a line.
    static size_t controlCodesLength(std::string_view line);

    CNMicroDVDSubtitles(const QString& path, const CNSubtitlesOwner& owner);

    bool isTextBased() const override { return true; }
    bool isFrameBased() const override { return true; }
    const char* className() const override { return kClassName; }

  protected:
    std::shared_ptr<CNSubtitle> readSubtitle(CNSubtitleFile& file) override;

  private:
    CNTextBuffer _buffer{0};

    // A frame number in the movie's time-scale units, through whole milliseconds.
    int32_t _timeForFrame(int64_t frame) const;
};
