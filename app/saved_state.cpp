#include "app/saved_state.h"

#include "app/keys.h"
#include "platform/defaults_store.h"
#include "playback/movie_view.h"
#include "playlist/playlist_controller.h"
#include "playlist/url_lists.h"
#include "subtitles/subtitles.h"
#include "subtitles/subtitles_controller.h"

#include <QVariantList>

namespace {

const QString kPlaylist = QStringLiteral("CNSavedPlaylist");
const QString kIndex = QStringLiteral("CNSavedIndex");
const QString kIsPlaying = QStringLiteral("CNSavedIsPlaying");
const QString kTime = QStringLiteral("CNSavedTime");
const QString kLooping = QStringLiteral("CNSavedLooping");
const QString kSubtitles = QStringLiteral("CNSavedSubtitles");
const QString kSubtitlesIndex = QStringLiteral("CNSavedSubtitlesIndex");

// An integer entry, or `fallback` when it is absent or not a number.
long long integerEntry(const QVariantMap& dictionary, const QString& key, long long fallback = 0) {
    const QVariant value = dictionary.value(key);
    bool ok = false;
    const long long n = value.toLongLong(&ok);
    return ok && value.typeId() != QMetaType::QString ? n : fallback;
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
        d.insert(kSubtitles, QVariant(subtitlesPath));
        d.insert(kSubtitlesIndex, QVariant(static_cast<qlonglong>(subtitlesIndex)));
    }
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
        const long long streamIndex = integerEntry(d, kSubtitlesIndex);
        state.subtitlesIndex =
            streamIndex >= 0 && streamIndex <= UINT32_MAX ? static_cast<uint32_t>(streamIndex) : 0;
    }
    return state;
}

void CNSavedPlaybackState::save(const Parts& parts, platform::UserDefaults* defaults) {
    if (!defaults) return;
    defaults->setObject(capture(parts).dictionary(), CNSavedState);
}

bool CNSavedPlaybackState::restore(const Parts& parts, platform::UserDefaults* defaults) {
    if (!defaults || !parts.playlist) return false;
    const CNSavedPlaybackState state = fromDictionary(defaults->dictionaryForKey(CNSavedState));
    CNPlaylistController& list = *parts.playlist;
    bool added = false;
    {
        // Vanished files are dropped without alerts, and the list keeps its saved order so that
        // the saved index designates the movie the user was watching.
        const QuietOrderedBatch quiet(list);
        added = list.addURLs(CNURLLists::urlsWithURLStrings(state.playlist), true, false);
    }
    if (!added) return false;
    list.setLooping(state.looping);
    if (parts.subtitles) parts.subtitles->setSavedPath(state.subtitlesPath, state.subtitlesIndex);
    list.setIndex(state.index);
    if (parts.subtitles) parts.subtitles->setSavedPath(QString(), 0);
    if (parts.view) {
        parts.view->setTime(state.time);
        if (state.isPlaying) parts.view->start();
    }
    return true;
}
