#pragma once
// CNWebVTTSubtitles: WebVTT files (".vtt"), format number 5, drawn by the movie player. Their
// text is UTF-8 by definition.

#include "subtitles/drawn/player_drawn_subtitles.h"

class CNWebVTTSubtitles : public CNPlayerDrawnSubtitles {
  public:
    static constexpr const char* kClassName = "CNWebVTTSubtitles";
    static const CNSubtitlesClass& formatClass();
    static QStringList extensionsList();
    // True when the file begins with "WEBVTT" followed by a space, a tab or the line's end.
    static bool isFileFormatValid(const QString& path);
    static bool isContentValid(CNSubtitleFile& file);

    // A stream without the content test (the registry tests first).
    CNWebVTTSubtitles(const QString& path, const CNSubtitlesOwner& owner);

    QString characterSet() const override { return QStringLiteral("UTF-8"); }
    const char* className() const override { return kClassName; }
};
