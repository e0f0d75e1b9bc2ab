/*
 * Recognizes WebVTT files by the signature at the very start of the first piece and builds the
 * stream for them. Drawing and title come from the base class.
 */
#include "subtitles/drawn/webvtt_subtitles.h"

#include "subtitles/subtitle_file.h"

const CNSubtitlesClass& CNWebVTTSubtitles::formatClass() {
    static const CNSubtitlesClassOf<CNWebVTTSubtitles> sClass;
    return sClass;
}

QStringList CNWebVTTSubtitles::extensionsList() {
    static const QStringList sExtensions{QStringLiteral("vtt")};
    return sExtensions;
}

bool CNWebVTTSubtitles::isFileFormatValid(const QString& path) {
    return _isTextFileFormatValid(path, &isContentValid);
}

bool CNWebVTTSubtitles::isContentValid(CNSubtitleFile& file) {
    std::string_view line;
    if (!file.readPiece(&line)) return false;
    constexpr std::string_view kSignature = "WEBVTT";
    // A piece shorter than the signature gives a shorter view, which compares unequal.
    if (line.substr(0, kSignature.size()) != kSignature) return false;
    if (line.size() == kSignature.size()) return true;
    // "WEBVTT - Title" passes on its space, while "WEBVTTX" fails.
    const char next = line[kSignature.size()];
    return next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

CNWebVTTSubtitles::CNWebVTTSubtitles(const QString& path, const CNSubtitlesOwner& owner)
    : CNPlayerDrawnSubtitles(path, owner) {
    _type = kCNWebVTTSubtitlesType;
}
