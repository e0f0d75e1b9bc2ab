/*
 * Recognizes ASS and SSA files by their first line that holds text and builds the stream for them.
 * The path test hands the content test to an inherited helper, while the constructor tests nothing
 * and only sets the type. Character set, title and drawing come from the base class.
 */
#include "subtitles/drawn/ass_subtitles.h"

#include "subtitles/subtitle_file.h"

namespace {

// A piece without the white space and line ends around it.
std::string_view trimmed(std::string_view piece) {
    constexpr std::string_view kSpace = " \t\r\n";
    const size_t first = piece.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return piece.substr(first, piece.find_last_not_of(kSpace) - first + 1);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, so the result does not depend on the locale and other bytes must
        // match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

const CNSubtitlesClass& CNASSSubtitles::formatClass() {
    static const CNSubtitlesClassOf<CNASSSubtitles> sClass;
    return sClass;
}

QStringList CNASSSubtitles::extensionsList() {
    static const QStringList sExtensions{QStringLiteral("ass"), QStringLiteral("ssa")};
    return sExtensions;
}

bool CNASSSubtitles::isFileFormatValid(const QString& path) {
    return _isTextFileFormatValid(path, &isContentValid);
}

bool CNASSSubtitles::isContentValid(CNSubtitleFile& file) {
    std::string_view piece;
    while (file.readPiece(&piece)) {
        const std::string_view line = trimmed(piece);
        // The first line with text settles the answer either way: "  [script info]" passes, while
        // a comment line ahead of the header fails the file.
        if (!line.empty()) return equalsIgnoringCase(line, "[Script Info]");
    }
    return false;
}

CNASSSubtitles::CNASSSubtitles(const QString& path, const CNSubtitlesOwner& owner)
    : CNPlayerDrawnSubtitles(path, owner) {
    _type = kCNASSSubtitlesType;
}
