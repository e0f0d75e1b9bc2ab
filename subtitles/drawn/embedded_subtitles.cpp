#include "subtitles/drawn/embedded_subtitles.h"

#include "platform/core/locale_names.h"
#include "platform/core/localization.h"
#include "subtitles/drawn/subtitle_drawing.h"
#include "subtitles/string_encodings.h"

CNEmbeddedSubtitles::CNEmbeddedSubtitles(const QString& moviePath, const CNSubtitlesOwner& owner,
                                         const platform::MovieTrack& track)
    : CNPlayerDrawnSubtitles(moviePath, owner), _track(track) {
    _type = kCNEmbeddedSubtitlesType;
}

void CNEmbeddedSubtitles::drawWith(CNSubtitleDrawing& drawing) const {
    drawing.drawSubtitleTrack(_track.id);
}

QString CNEmbeddedSubtitles::title() const {
    int status = 0;
    // An unknown code leaves the name empty, just as a missing one does, so both fall back to the
    // title tag or number.
    const bool knownLanguage =
        !_track.language.isEmpty() && platform::isKnownLanguageCode(_track.language.toLatin1(), &status);
    QString name = knownLanguage ? CNLocalizedNameForLanguageID(_track.language) : QString();
    QStringList details;
    if (name.isEmpty()) {
        // Without a language the title tag names the track, else its number.
        name = !_track.title.isEmpty()
                   ? _track.title
                   : CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Track %@")),
                                        {QString::number(_track.id)});
    } else if (!_track.title.isEmpty() && _track.title.compare(name, Qt::CaseInsensitive) != 0) {
        // A title tag "english" beside the name "English" is left out as a repetition.
        details << _track.title;
    }
    if (_track.forced) details << CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Forced"));
    // A French track tagged Commentary and flagged as forced becomes "French (Commentary,
    // Forced)".
    if (!details.isEmpty()) name += QStringLiteral(" (%1)").arg(details.join(QStringLiteral(", ")));
    return CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "%@, embedded")), {name});
}
