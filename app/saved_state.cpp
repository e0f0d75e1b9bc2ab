#include "app/saved_state.h"

#include "platform/core/defaults_store.h"
#include "platform/core/file_names.h"
#include "platform/core/log.h"
#include "playback/movie_view.h"
#include "playback/player_tracks.h"
#include "playlist/playlist_controller.h"
#include "playlist/url_lists.h"
#include "settings/keys.h"
#include "subtitles/subtitles.h"
#include "subtitling/subtitles_controller.h"

#include <QVariantList>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

const QString kPlaylist = QStringLiteral("CNSavedPlaylist");
const QString kIndex = QStringLiteral("CNSavedIndex");
const QString kIsPlaying = QStringLiteral("CNSavedIsPlaying");
const QString kTime = QStringLiteral("CNSavedTime");
const QString kLooping = QStringLiteral("CNSavedLooping");
const QString kSubtitles = QStringLiteral("CNSavedSubtitles");
const QString kSubtitlesIndex = QStringLiteral("CNSavedSubtitlesIndex");
const QString kAudioTrack = QStringLiteral("CNSavedAudioTrack");
const QString kSubtitleDelay = QStringLiteral("CNSavedSubtitleDelay");
const QString kSubtitleTimeScale = QStringLiteral("CNSavedSubtitleTimeScale");
// The time scales a synchronisation to speech gives are frame-rate changes, within 5 %.
constexpr double kLeastTimeScale = 0.5;
constexpr double kLargestTimeScale = 2;

constexpr long long kMaxSubtitleDelay = 24LL * 60 * 60 * 1000;

// An integer entry, or `fallback` when it is absent or not a number.
long long integerEntry(const QVariantMap& dictionary, const QString& key, long long fallback = 0) {
    const QVariant value = dictionary.value(key);
    bool ok = false;
    const long long n = value.toLongLong(&ok);
    return ok && value.typeId() != QMetaType::QString ? n : fallback;
}

// Gives the movie just made current its saved audio track (when it has a track of that number)
// and subtitle delay.
void restoreTrackChoices(const CNSavedPlaybackState::Parts& parts, const CNSavedPlaybackState& state) {
    if (state.audioTrack > 0 && parts.view && parts.view->playerTracks()) {
        CNPlayerTracks& tracks = *parts.view->playerTracks();
        const platform::MovieTrackList audio = tracks.audioTracks();
        if (std::any_of(audio.begin(), audio.end(),
                        [&](const platform::MovieTrack& t) { return t.id == state.audioTrack; })) {
            tracks.playerTracks()->selectAudioTrack(state.audioTrack);
        } else {
            CN_TRACE(
                QStringLiteral("CNSavedPlaybackState: No audio track %1 in the movie").arg(state.audioTrack));
        }
    }
    if (state.subtitleDelay != 0 && parts.subtitles) parts.subtitles->setSubtitleDelay(state.subtitleDelay);
    if (state.subtitleTimeScale != 1 && parts.subtitles)
        parts.subtitles->setSubtitleTimeScale(state.subtitleTimeScale);
}

// A number entry that is not a boolean either, else 0.
long long countEntry(const QVariantMap& dictionary, const QString& key) {
    return dictionary.value(key).typeId() == QMetaType::Bool ? 0 : integerEntry(dictionary, key);
}

// Keeps the playlist's error reporting and batch arrangement as they were on leaving.
class QuietOrderedBatch {
  public:
    explicit QuietOrderedBatch(CNPlaylistController& list)
        : _list(list), _reports(list.reportsError()), _arranges(list.arrangesBatches()) {
        _list.setReportsError(false);
        _list.setArrangesBatches(false);
    }
    ~QuietOrderedBatch() {
        _list.setArrangesBatches(_arranges);
        _list.setReportsError(_reports);
    }
    QuietOrderedBatch(const QuietOrderedBatch&) = delete;
    QuietOrderedBatch& operator=(const QuietOrderedBatch&) = delete;

  private:
    CNPlaylistController& _list;
    bool _reports;
    bool _arranges;
};

}  // namespace

CNSavedPlaybackState CNSavedPlaybackState::capture(const Parts& parts) {
    CNSavedPlaybackState state;
    if (parts.playlist) {
        state.playlist = parts.playlist->arrayWithURLsAsStrings();
        state.looping = parts.playlist->looping();
    }
    if (parts.playlist && parts.playlist->isFinished()) {
        state.index = 0;
        state.time = 0;
        state.isPlaying = true;
    } else {
        state.index = parts.playlist ? parts.playlist->index() : 0;
        state.isPlaying = parts.view && parts.view->isPlaying();
        state.time = parts.view ? parts.view->time() : 0;
        // The movie's own choices belong to it: a list that starts again leaves them behind.
        if (parts.view && parts.view->playerTracks())
            state.audioTrack = std::max(0, parts.view->playerTracks()->playerTracks()->selectedAudioTrack());
        if (parts.subtitles) state.subtitleDelay = parts.subtitles->subtitleDelay();
        if (parts.subtitles) state.subtitleTimeScale = parts.subtitles->subtitleTimeScale();
    }
    if (parts.subtitles) {
        if (const std::shared_ptr<CNSubtitles> current = parts.subtitles->current();
            current && !current->path().isEmpty()) {
            state.subtitlesPath = current->path();
            state.subtitlesIndex = static_cast<uint32_t>(current->streamIndex());
        }
    }
    return state;
}

QVariantMap CNSavedPlaybackState::dictionary() const {
    QVariantMap d;
    d.insert(kPlaylist, QVariant(playlist));
    d.insert(kIndex, QVariant(static_cast<qlonglong>(index)));
    d.insert(kIsPlaying, QVariant(isPlaying));
    d.insert(kTime, QVariant(static_cast<qlonglong>(time)));
    d.insert(kLooping, QVariant(static_cast<qlonglong>(looping)));
    if (!subtitlesPath.isEmpty()) {
        // A name that is not UTF-8 is saved as its file URL, its bytes percent-escaped.
        d.insert(kSubtitles, QVariant(platform::FileNames::hasEscapes(subtitlesPath)
                                          ? platform::FileNames::urlText(QUrl::fromLocalFile(subtitlesPath))
                                          : subtitlesPath));
        d.insert(kSubtitlesIndex, QVariant(static_cast<qlonglong>(subtitlesIndex)));
    }
    if (audioTrack > 0) d.insert(kAudioTrack, QVariant(static_cast<qlonglong>(audioTrack)));
    if (subtitleDelay != 0) d.insert(kSubtitleDelay, QVariant(static_cast<qlonglong>(subtitleDelay)));
    if (subtitleTimeScale != 1) d.insert(kSubtitleTimeScale, QVariant(subtitleTimeScale));
    return d;
}

CNSavedPlaybackState CNSavedPlaybackState::fromDictionary(const QVariantMap& d) {
    CNSavedPlaybackState state;
    for (const QVariant& entry : d.value(kPlaylist).toList()) {
        if (entry.typeId() == QMetaType::QString) state.playlist << entry.toString();
    }
    const long long index = integerEntry(d, kIndex);
    state.index = index >= 0 && index <= UINT32_MAX ? static_cast<uint32_t>(index) : UINT32_MAX;
    state.isPlaying = d.value(kIsPlaying).typeId() == QMetaType::Bool && d.value(kIsPlaying).toBool();
    const long long time = integerEntry(d, kTime);
    state.time = time >= INT32_MIN && time <= INT32_MAX ? static_cast<int32_t>(time) : 0;
    const long long looping = integerEntry(d, kLooping, -1);
    state.looping = looping >= INT32_MIN && looping <= INT32_MAX ? static_cast<int32_t>(looping) : -1;
    if (d.value(kSubtitles).typeId() == QMetaType::QString) {
        state.subtitlesPath = d.value(kSubtitles).toString();
        if (state.subtitlesPath.startsWith(QLatin1String("file://")))
            state.subtitlesPath = platform::FileNames::urlFromText(state.subtitlesPath).toLocalFile();
        const long long streamIndex = integerEntry(d, kSubtitlesIndex);
        state.subtitlesIndex =
            streamIndex >= 0 && streamIndex <= UINT32_MAX ? static_cast<uint32_t>(streamIndex) : 0;
    }
    const long long audioTrack = countEntry(d, kAudioTrack);
    state.audioTrack = audioTrack > 0 && audioTrack <= INT32_MAX ? static_cast<int32_t>(audioTrack) : 0;
    // Beyond a day either way is no delay anyone chose.
    const long long delay = countEntry(d, kSubtitleDelay);
    state.subtitleDelay =
        delay >= -kMaxSubtitleDelay && delay <= kMaxSubtitleDelay ? static_cast<int32_t>(delay) : 0;
    const QVariant scale = d.value(kSubtitleTimeScale);
    if (scale.typeId() == QMetaType::Double || scale.typeId() == QMetaType::Float) {
        const double value = scale.toDouble();
        if (value >= kLeastTimeScale && value <= kLargestTimeScale) state.subtitleTimeScale = value;
    }
    return state;
}

void CNSavedPlaybackState::save(const Parts& parts, platform::UserDefaults* defaults) {
    if (!defaults) return;
    defaults->setObject(capture(parts).dictionary(), CNSavedState);
}

bool CNSavedPlaybackState::restore(const Parts& parts, platform::UserDefaults* defaults,
                                   std::function<void(bool restored)> finished) {
    if (!defaults || !parts.playlist) {
        if (finished) finished(false);
        return false;
    }
    const CNSavedPlaybackState state = fromDictionary(defaults->dictionaryForKey(CNSavedState));
    CNPlaylistController& list = *parts.playlist;
    // The rest runs once the list has been added: at once for files, on a later pass when the
    // network URLs among them are probed first. The parts belong to the application controller,
    // which also owns the playlist that calls this.
    auto rest = [parts, state, finished = std::move(finished)](bool added) {
        if (added) {
            parts.playlist->setLooping(state.looping);
            if (parts.subtitles) parts.subtitles->setSavedPath(state.subtitlesPath, state.subtitlesIndex);
            parts.playlist->setIndex(state.index);
            if (parts.subtitles) parts.subtitles->setSavedPath(QString(), 0);
            // The movie change reset the movie's own choices; the saved ones follow it.
            restoreTrackChoices(parts, state);
            if (parts.view) {
                parts.view->setTime(state.time);
                if (state.isPlaying) parts.view->start();
            }
        }
        if (finished) finished(added);
    };
    // Whether the list was added before addURLs returned, and with what answer.
    auto atOnce = std::make_shared<std::optional<bool>>();
    {
        // Vanished files are dropped without alerts, and the list keeps its saved order so that
        // the saved index designates the movie the user was watching.
        const QuietOrderedBatch quiet(list);
        list.addURLs(CNURLLists::urlsWithURLStrings(state.playlist), true, false,
                     [atOnce, rest = std::move(rest)](bool added) {
                         *atOnce = added;
                         rest(added);
                     });
    }
    return atOnce->value_or(true);
}
