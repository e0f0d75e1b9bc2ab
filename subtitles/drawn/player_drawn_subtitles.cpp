#include "subtitles/drawn/player_drawn_subtitles.h"

#include "platform/core/locale_names.h"
#include "platform/core/log.h"
#include "platform/movie/movie_tracks.h"
#include "subtitles/drawn/subtitle_drawing.h"
#include "subtitles/string_encodings.h"
#include "subtitles/subtitle_file.h"

#include <QFileInfo>

void CNPlayerDrawnSubtitles::drawWith(CNSubtitleDrawing& drawing) const {
    drawing.drawSubtitleFile(_path, characterSet());
}

QString CNPlayerDrawnSubtitles::characterSet() const {
    const char* charset = KTStringEncodings::charsetOfStringEncoding(_encoding);
    return charset ? QString::fromLatin1(charset) : QStringLiteral("UTF-8");
}

void CNPlayerDrawnSubtitles::_preload() {
    // The head decides as it does for the other text files; the player reads the rest.
    uint32_t wanted = _encoding;
    // A setting without a character set name would leave characterSet() nothing to pass on, so
    // detection takes its place.
    if (wanted != kCNAutomaticStringEncoding && !KTStringEncodings::charsetOfStringEncoding(wanted))
        wanted = kCNAutomaticStringEncoding;
    std::unique_ptr<CNSubtitleFile> file = CNSubtitleFile::open(_path, wanted, CNSubtitleFile::kHeadSize);
    if (!file) {
        CN_ERROR(QStringLiteral("%1: Unable to open subtitles file \"%2\" for reading.")
                     .arg(className(), QFileInfo(_path).fileName()));
        // _encoding keeps its old value here, so characterSet() goes on answering from the
        // setting.
        return;
    }
    _encoding = file->encoding();
}

QString CNPlayerDrawnSubtitles::languageID() const {
    // For "movie.fr.ass" the base name is "movie.fr" and its suffix "fr"; "movie.ass" has no such
    // part.
    const QString code =
        platform::terminologyLanguageCode(QFileInfo(QFileInfo(_path).completeBaseName()).suffix());
    int status = 0;
    if (code.size() < 2 || code.size() > 3 || !platform::isKnownLanguageCode(code.toLatin1(), &status))
        return {};
    return code;
}

QString CNPlayerDrawnSubtitles::title() const {
    const QString file = placeName();
    const QString language = languageID().isEmpty() ? nameLanguage() : languageID();
    if (language.isEmpty()) return file;
    return QStringLiteral("%1, %2").arg(CNLocalizedNameForLanguageID(language), file);
}
