#pragma once
// CNTMPlayerSubtitles: TMPlayer text subtitles (".txt"), format number 3. Lines of
// "hh:mm:ss:text" (any one separator character after the time) or the two-part form
// "hh:mm:ss,1=first line" + "hh:mm:ss,2=second line"; each entry lasts until the next one
// starts, the last one three seconds.

#include "subtitles/subtitles.h"
#include "subtitles/text_buffer.h"

class CNTMPlayerSubtitles : public CNSubtitles {
  public:
    static constexpr const char* kClassName = "CNTMPlayerSubtitles";
    static const CNSubtitlesClass& formatClass();
    static QStringList extensionsList();
    // True when one of the first 20 lines starts with three integers separated by ":".
    static bool isFileFormatValid(const QString& path);
    static bool isContentValid(CNSubtitleFile& file);

    CNTMPlayerSubtitles(const QString& path, const CNSubtitlesOwner& owner);

    bool isTextBased() const override { return true; }
    const char* className() const override { return kClassName; }

  protected:
    std::shared_ptr<CNSubtitle> readSubtitle(CNSubtitleFile& file) override;

  private:
    CNTextBuffer _buffer{0};
};
