#include "playback/player_tracks.h"

#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "platform/core/locale_names.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/movie/movie_handle.h"
#include "platform/movie/movie_player.h"
#include "subtitles/string_encodings.h"

#include <algorithm>

// The player is kept as a plain pointer that audioTracks dereferences later, so it must outlive
// this object. Both apply methods write to _tracks and so can run only once the initializer list
// has made it.
CNPlayerTracks::CNPlayerTracks(platform::MoviePlayer* player)
    : _player(player), _tracks(std::make_unique<platform::MoviePlayerTracks>(player)) {
    applyPreferredAudioLanguages();
    applyHardwareDecoding();
}

CNPlayerTracks::~CNPlayerTracks() = default;

platform::MovieTrackList CNPlayerTracks::audioTracks() const {
    const platform::MovieHandle* movie = _player->movie();
    if (!movie) return {};
    return platform::movieTracksOfType(movie->tracks(), platform::MovieTrackType::Audio);
}

void CNPlayerTracks::cycleAudioTracks(int32_t direction) {
    const platform::MovieTrackList tracks = audioTracks();
    if (tracks.empty()) return;
    const int current = _tracks->selectedAudioTrack();
    const auto it = std::find_if(tracks.begin(), tracks.end(),
                                 [current](const platform::MovieTrack& t) { return t.id == current; });
    // Before the player names its track, the cycle starts from the first.
    const int count = static_cast<int>(tracks.size());
    // With no match, -1 makes a forward step land on index 0, and 0 makes a backward step wrap to
    // the last track.
    const int position =
        it == tracks.end() ? (direction < 0 ? 0 : -1) : static_cast<int>(it - tracks.begin());
    // The remainder of a negative number is negative in C++, hence the added count: from position
    // 0 of 3 going back, -1 % 3 is -1, plus 3 is 2, the last track. A direction of 0 counts as
    // forward.
    const int next = ((position + (direction < 0 ? -1 : 1)) % count + count) % count;
    CN_TRACE(QStringLiteral("CNPlayerTracks: Switching to audio track %1").arg(tracks[next].id));
    _tracks->selectAudioTrack(tracks[next].id);
}

QString CNPlayerTracks::audioTrackDescription(const platform::MovieTrack& track) {
    int status = 0;
    const bool known =
        !track.language.isEmpty() && platform::isKnownLanguageCode(track.language.toLatin1(), &status);
    QString name = known ? CNLocalizedNameForLanguageID(track.language) : QString();
    if (name.isEmpty()) {
        name = !track.title.isEmpty()
                   ? track.title
                   : CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Track %@")),
                                        {QString::number(track.id)});
    } else if (!track.title.isEmpty() && track.title.compare(name, Qt::CaseInsensitive) != 0) {
        // A title that only repeats the language name, whatever its case, is left out; "English"
        // with the title "Commentary" gives "English (Commentary)".
        name += QStringLiteral(" (%1)").arg(track.title);
    }
    QString format = platform::movieTrackCodecDisplayName(track.codec);
    if (!track.channelLayout.isEmpty()) format += u' ' + track.channelLayout;
    return QStringLiteral("%1, %2").arg(name, format);
}

QString CNPlayerTracks::audioInfoAsString() const {
    const platform::MovieTrackList tracks = audioTracks();
    const int current = _tracks->selectedAudioTrack();
    // Stays in place when the movie has no audio tracks or the selected id matches none of them.
    QString what = CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "None"));
    for (const platform::MovieTrack& track : tracks) {
        if (track.id == current) what = audioTrackDescription(track);
    }
    return CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Audio: %@")), {what});
}

void CNPlayerTracks::drawSubtitleTrack(int32_t track) {
    _tracks->showSubtitleTrack(track);
}

void CNPlayerTracks::drawSubtitleFile(const QString& path, const QString& characterSet) {
    _tracks->showSubtitleFile(path, characterSet);
}

void CNPlayerTracks::stopDrawingSubtitles() {
    _tracks->hideSubtitles();
}

void CNPlayerTracks::setDrawnSubtitleDelay(double seconds) {
    _tracks->setSubtitleDelay(seconds);
}

void CNPlayerTracks::setSubtitleStyle(const platform::PlayerSubtitleStyle& style) {
    _tracks->setSubtitleStyle(style);
}

void CNPlayerTracks::applyPreferredAudioLanguages() {
    // Files tag languages in any of their ISO 639 forms: the player is given all of them.
    QStringList forms;
    for (const QVariant& code :
         CNUserDefaults::standardUserDefaults()->arrayForKey(CNPreferredAudioLanguages)) {
        for (const QString& form : platform::languageCodeForms(code.toString())) {
            // A form met twice keeps its first position, so the order of the user's languages
            // carries over to the list.
            if (!form.isEmpty() && !forms.contains(form)) forms << form;
        }
    }
    // An empty list is passed on too, so clearing the setting also reaches the player.
    _tracks->setPreferredAudioLanguages(forms);
}

void CNPlayerTracks::applyHardwareDecoding() {
    _tracks->setHardwareDecoding(CNUserDefaults::standardUserDefaults()->boolForKey(CNHardwareDecoding));
}
