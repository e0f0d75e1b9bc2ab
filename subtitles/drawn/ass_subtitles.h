#pragma once
// CNASSSubtitles: Advanced SubStation Alpha and SubStation Alpha files (".ass", ".ssa"),
// format number 4, drawn by the movie player with their own styles and positions.

#include "subtitles/drawn/player_drawn_subtitles.h"

class CNASSSubtitles : public CNPlayerDrawnSubtitles {
  public:
    static constexpr const char* kClassName = "CNASSSubtitles";
    static const CNSubtitlesClass& formatClass();
    static QStringList extensionsList();
    // True when the first line that is not blank is the "[Script Info]" section header.
    static bool isFileFormatValid(const QString& path);
    static bool isContentValid(CNSubtitleFile& file);

    // A stream without the content test (the registry tests first).
    CNASSSubtitles(const QString& path, const CNSubtitlesOwner& owner);

    const char* className() const override { return kClassName; }
};
