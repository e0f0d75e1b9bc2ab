#include "app/watch_history.h"

#include "overlays/feedback_overlay.h"
#include "platform/core/defaults_store.h"
#include "platform/core/file_names.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_player_tracks.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "playback/player_tracks.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitles/subtitles.h"
#include "subtitling/subtitles_controller.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>

namespace {

// Seconds between looks at the current movie's position: a record is at most that old.
constexpr double kLookInterval = 1.0;

double seconds(int32_t units, int32_t scale) {
    return scale > 0 ? static_cast<double>(units) / scale : 0.0;
}

}  // namespace

CNWatchHistory::CNWatchHistory(platform::HistoryStore* store, CNMovieView* view,
                               CNSubtitlesController* subtitles)
    : _store(store), _view(view), _subtitles(subtitles) {
    _observers.add(CNPlaylistMovieChangedNotification,
                   [this](const platform::Notification& n) { movieChanged(n.objectAs<CNMovie>()); });
    _timer = platform::Timer::scheduledTimer(kLookInterval, true, [this](platform::Timer&) { tick(); });
}

CNWatchHistory::~CNWatchHistory() {
    if (_timer) _timer->invalidate();
    platform::RunLoop::cancelPreviousPerformRequests(this);
}

QString CNWatchHistory::timeText(double value) {
    const long long total = std::max(0LL, std::llround(value));
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600)
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

void CNWatchHistory::look() {
    // Only the movie the view shows is read: the one left may be gone already.
    CNMovie* movie = _view ? _view->movie() : nullptr;
    if (!_current.known || !movie || movie != _current.movie) return;
    platform::HistoryEntry& e = _current.entry;
    e.position = seconds(movie->time(), movie->timeScale());
    const double duration = seconds(movie->duration(), movie->timeScale());
    if (duration > 0) e.duration = duration;
    if (CNPlayerTracks* tracks = _view->playerTracks())
        e.audioTrack = std::max(0, tracks->playerTracks()->selectedAudioTrack());
    if (_subtitles) {
        e.subtitleDelay = _subtitles->subtitleDelay();
        const std::shared_ptr<CNSubtitles> current = _subtitles->current();
        e.subtitlesPath = current ? current->path() : QString();
        e.subtitlesIndex = current ? current->streamIndex() : 0;
    }
    e.lastPlayed = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void CNWatchHistory::tick() {
    look();
    if (!_current.known || !_view || !_view->isPlaying()) return;
    _playedSinceRecord += kLookInterval;
    if (_playedSinceRecord < kRecordInterval) return;
    _playedSinceRecord = 0;
    _store->record(_current.entry);
}

void CNWatchHistory::recordNow() {
    look();
    if (_current.known) _store->record(_current.entry);
}

void CNWatchHistory::movieChanged(CNMovie* movie) {
    // The movie left, as last seen.
    if (_current.known) _store->record(_current.entry);
    _current = Current();
    _playedSinceRecord = 0;
    if (!movie || !movie->URL().isLocalFile()) return;
    const QString path = movie->URL().toLocalFile();
    struct stat st = {};
    if (!platform::FileNames::status(path, &st) || !S_ISREG(st.st_mode)) return;
    _current.movie = movie;
    _current.known = true;
    platform::HistoryEntry& e = _current.entry;
    e.path = QFileInfo(path).absoluteFilePath();
    e.size = st.st_size;
    e.duration = seconds(movie->duration(), movie->timeScale());
    e.lastPlayed = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const std::optional<platform::HistoryEntry> found = _store->find(e.path, e.size);
    const bool wanted = CNUserDefaults::standardUserDefaults()->boolForKey(CNResumeMovies);
    if (found && wanted) {
        const double duration = found->duration > 0 ? found->duration : e.duration;
        if (found->position > kMargin && found->position < duration - kMargin) {
            e.position = found->position;
            e.audioTrack = found->audioTrack;
            e.subtitleDelay = found->subtitleDelay;
            // After the view and the subtitles controller have taken the movie on (they go to
            // its beginning and reset its choices), before its file has loaded.
            platform::RunLoop::performAfterDelay(this, 0,
                                                 [this, movie, entry = *found] { resume(movie, entry); });
        }
    }
    // Played now: first of the recent movies.
    _store->record(e);
}

void CNWatchHistory::resume(CNMovie* movie, const platform::HistoryEntry& entry) {
    if (!_view || _view->movie() != movie || _current.movie != movie) return;
    _view->setTime(static_cast<int32_t>(std::llround(entry.position * movie->timeScale())));
    if (entry.audioTrack > 0) {
        if (CNPlayerTracks* tracks = _view->playerTracks()) {
            const platform::MovieTrackList audio = tracks->audioTracks();
            if (std::any_of(audio.begin(), audio.end(),
                            [&](const platform::MovieTrack& t) { return t.id == entry.audioTrack; }))
                tracks->playerTracks()->selectAudioTrack(entry.audioTrack);
        }
    }
    if (entry.subtitleDelay != 0 && _subtitles) _subtitles->setSubtitleDelay(entry.subtitleDelay);
    CN_TRACE(QStringLiteral("CNWatchHistory: %1 resumed at %2 s").arg(entry.path).arg(entry.position));
    CNFeedbackOverlay::sharedFeedbackOverlay()->postFeedback(CNStringWithFormat(
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Resumed at %@")), {timeText(entry.position)}));
}

std::vector<CNWatchHistory::Recent> CNWatchHistory::recentMovies(int count) {
    look();
    if (_current.known) _store->record(_current.entry);
    std::vector<Recent> movies;
    for (const platform::HistoryEntry& e : _store->recent(count)) {
        Recent r;
        r.path = e.path;
        r.name = platform::FileNames::forDisplay(QFileInfo(e.path).fileName());
        r.percent =
            e.duration > 0 ? static_cast<int>(std::clamp(e.position / e.duration, 0.0, 1.0) * 100.0) : 0;
        movies.push_back(std::move(r));
    }
    return movies;
}

void CNWatchHistory::clear() {
    _store->clear();
}
