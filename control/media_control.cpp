#include "control/media_control.h"

#include "control/movie_controller.h"
#include "overlays/feedback_overlay.h"
#include "overlays/osd_overlay.h"
#include "platform/core/file_names.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "playlist/playlist_controller.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include <QDir>
#include <QUrl>

#include <cmath>

namespace {

// One table serves both directions: mprisState goes from code to name, mprisSetLoopStatus from
// name to code. A mode added here is therefore reported and accepted alike.
struct LoopName {
    int32_t looping;
    const char* name;
};
constexpr LoopName kLoopNames[] = {
    {CNPlaylistController::kLoopingOff, "None"},
    {CNPlaylistController::kLoopingOne, "Track"},
    {CNPlaylistController::kLoopingAll, "Playlist"},
};

void postFeedback(const QString& text) {
    CNFeedbackOverlay::sharedFeedbackOverlay()->postFeedback(text);
}

}  // namespace

CNMediaControl::CNMediaControl(CNMovieController* controller, CNMovieView* movieView,
                               CNPlaylistController* playlist, URLOpener openURL)
    : _controller(controller),
      _movieView(movieView),
      _playlist(playlist),
      _openURL(std::move(openURL)),
      _service(std::make_unique<platform::MprisService>(this)) {
    auto update = [this](const platform::Notification&) { _service->update(); };
    _observers.add(CNPlaylistMovieChangedNotification, [this](const platform::Notification&) {
        ++_trackSerial;
        _service->update();
    });
    for (const QString& name : {CNPlaylistChangedNotification, CNPlaylistLoopingChangedNotification,
                                CNMovieVolumeChangedNotification, CNPreferencesChangedNotification})
        _observers.add(name, update);
}

CNMediaControl::~CNMediaControl() {
    // No timer exists if start was not called or failed. Timer and observers go first because
    // their callbacks call _service.
    if (_updateTimer) _updateTimer->invalidate();
    _observers.removeAll();
    _service->stop();
}

bool CNMediaControl::start() {
    if (!_service->start()) return false;
    _updateTimer = platform::Timer::scheduledTimer(kUpdateInterval, true,
                                                   [this](platform::Timer&) { _service->update(); });
    return true;
}

platform::MprisState CNMediaControl::mprisState() const {
    platform::MprisState state;
    CNMovie* movie = _movieView ? _movieView->movie() : nullptr;
    if (movie && _movieView) {
        state.playbackStatus = _movieView->isPlaying() ? QStringLiteral("Playing") : QStringLiteral("Paused");
        state.rate = _movieView->isPlaying() ? _movieView->rate() : 1.0;
        const int32_t scale = movie->timeScale();
        if (scale > 0) {
            state.positionUs = static_cast<int64_t>(_movieView->time()) * 1'000'000 / scale;
            state.lengthUs = static_cast<int64_t>(movie->duration()) * 1'000'000 / scale;
        }
        state.hasTrack = true;
        state.trackSerial = _trackSerial;
        state.title = platform::FileNames::forDisplay(movie->URL().fileName());
        state.url = platform::FileNames::urlText(movie->URL());
    }
    if (_movieView) state.volume = _movieView->volume();
    if (_playlist) {
        for (const LoopName& loop : kLoopNames) {
            if (loop.looping == _playlist->looping()) state.loopStatus = QString::fromLatin1(loop.name);
        }
        state.canGoNext = _playlist->willPlayNext();
        state.canGoPrevious = _playlist->willPlayPrevious();
        state.trackIndex = static_cast<int>(_playlist->index());
    }
    state.shuffle = CNUserDefaults::standardUserDefaults()->integerForKey(CNPlaylistDefaultArrangement) ==
                    CNPlaylistController::kArrangementShuffle;
    return state;
}

bool CNMediaControl::isPlayingNormally() const {
    return _movieView && _movieView->isPlaying() && _movieView->rate() == 1.0f;
}

void CNMediaControl::mprisPlayPause() {
    _controller->performAction(CNMovieController::kCNActionStartStop, true);
    _service->update();
}

// The start/stop action is a toggle, so it is skipped at normal speed; otherwise a second Play
// command would pause the movie.
void CNMediaControl::mprisPlay() {
    // Paused or playing fast: play/pause starts the movie or brings back normal speed.
    if (!isPlayingNormally()) _controller->performAction(CNMovieController::kCNActionStartStop, true);
    _service->update();
}

void CNMediaControl::mprisPause() {
    // A paused movie must not reach the toggle below, which would start it.
    if (!_movieView || !_movieView->isPlaying()) return;
    // Fast play: the first press restores normal speed, the second pauses.
    if (!isPlayingNormally()) _controller->performAction(CNMovieController::kCNActionStartStop, true);
    _controller->performAction(CNMovieController::kCNActionStartStop, true);
    _service->update();
}

void CNMediaControl::mprisStop() {
    // Pausing comes first so that the movie rests at its beginning instead of playing on from
    // there. When it is paused already, only the move (-1) is left to do.
    mprisPause();
    _controller->_beginEnd(-1, true);
    _service->update();
}

void CNMediaControl::mprisNext() {
    _controller->_prevNext(1, true);
    _service->update();
}

void CNMediaControl::mprisPrevious() {
    _controller->_prevNext(-1, true);
    _service->update();
}

void CNMediaControl::mprisSeek(int64_t offsetUs) {
    if (!_movieView || offsetUs == 0) return;
    // The view takes a direction and a positive length. An offset of -2500000 becomes direction -1
    // and 2.5 s; the jump keeps the fraction, while the text rounds it to 3.
    const int32_t direction = offsetUs < 0 ? -1 : 1;
    const double seconds = std::abs(static_cast<double>(offsetUs)) / 1e6;
    _movieView->jump(direction, seconds);
    postFeedback(CNStringWithFormat(
        direction == -1 ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Jump Backward %d s"))
                        : CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Jump Forward %d s")),
        {QString::number(std::lround(seconds))}));
}

void CNMediaControl::mprisSetPosition(int64_t positionUs) {
    CNMovie* movie = _movieView ? _movieView->movie() : nullptr;
    if (!movie || movie->timeScale() <= 0) return;
    const int64_t time = positionUs * movie->timeScale() / 1'000'000;
    // Clamped while still 64 bits wide, so a time past the end becomes the duration and a negative
    // one becomes 0 before the narrowing.
    _movieView->setTime(static_cast<int32_t>(std::clamp<int64_t>(time, 0, movie->duration())));
    postFeedback(stringWithTimeIntervalInSeconds(static_cast<int32_t>(positionUs / 1'000'000)));
}

void CNMediaControl::mprisSetVolume(double volume) {
    // NaN and infinities are dropped here, negative values become 0, and no upper limit is
    // applied. The text is read back from the view after the change.
    if (!_movieView || !std::isfinite(volume)) return;
    _movieView->setVolume(static_cast<float>(std::max(volume, 0.0)));
    postFeedback(_movieView->volumeInfoAsString());
}

void CNMediaControl::mprisSetLoopStatus(const QString& loopStatus) {
    if (!_playlist) return;
    for (const LoopName& loop : kLoopNames) {
        if (loopStatus == QLatin1String(loop.name)) {
            _playlist->setLooping(loop.looping);
            postFeedback(_playlist->loopingInfoAsString());
        }
    }
}

void CNMediaControl::mprisSetShuffle(bool shuffle) {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    const bool shuffled =
        defaults->integerForKey(CNPlaylistDefaultArrangement) == CNPlaylistController::kArrangementShuffle;
    if (shuffle == shuffled) return;
    // Shuffling rearranges the list now; turning it off brings back the arrangement it replaced.
    if (shuffle) _arrangementBeforeShuffle = defaults->integerForKey(CNPlaylistDefaultArrangement);
    defaults->setInteger(shuffle ? static_cast<long long>(CNPlaylistController::kArrangementShuffle)
                                 : _arrangementBeforeShuffle,
                         CNPlaylistDefaultArrangement);
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                                       CNPlaylistDefaultArrangement);
}

void CNMediaControl::mprisOpenUri(const QString& uri) {
    const QUrl url(uri, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !platform::MprisService::supportedUriSchemes().contains(scheme) ||
        (scheme == u"file" && !QDir::isAbsolutePath(url.toLocalFile()))) {
        CN_ERROR(QStringLiteral("CNMediaControl: OpenUri refused \"%1\": only %2 addresses are opened.")
                     .arg(uri.left(200),
                          platform::MprisService::supportedUriSchemes().join(QStringLiteral(", "))));
        return;
    }
    // A file URI opens the file it names, as a path given on the command line does.
    if (_openURL) _openURL(scheme == u"file" ? url.toLocalFile() : uri);
}

void CNMediaControl::mprisQuit() {
    _controller->performAction(CNMovieController::kCNActionQuit, true);
}
