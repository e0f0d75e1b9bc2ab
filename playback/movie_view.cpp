#include "playback/movie_view.h"

#include "app/keys.h"
#include "platform/log.h"
#include "playback/movie.h"

CNMovieView::CNMovieView(QWidget* parent) : platform::MovieViewBase(parent) {
    _observers.add(CNPlaylistMovieChangedNotification,
                   [this](const platform::Notification& n) { currentMovieChanged(n); });
}

CNMovieView::~CNMovieView() {
    if (_movie) _movie->cancelCallbacks();
    setMovieHandle(nullptr);
}

void CNMovieView::setMovie(CNMovie* movie) {
    stop();
    if (_movie) _movie->cancelCallbacks();
    const float remembered = volume();
    _movie = movie;
    setMovieHandle(movie ? movie->QTMovie() : nullptr);
    if (_movie) _movie->resetCallbacks();
    setVolume(remembered);
}

void CNMovieView::start() {
    CN_TRACE(QStringLiteral("CNMovieView: Start Playing movie"));
    MovieViewBase::start();
}

void CNMovieView::stop() {
    CN_TRACE(QStringLiteral("CNMovieView: Stop Playing movie"));
    MovieViewBase::stop();
}

void CNMovieView::saveMovieState() {
    _state.isPlaying = isPlaying();
    _state.rate = rate();
    CN_TRACE(QStringLiteral("CNMovieView: Saved movie state: playing: %1, rate: %2")
                 .arg(_state.isPlaying ? 1 : 0)
                 .arg(static_cast<double>(_state.rate)));
}

void CNMovieView::restoreMovieState() {
    if (_state.isPlaying) start();
    setRate(_state.rate);
    CN_TRACE(QStringLiteral("CNMovieView: Restored movie state: playing: %1, rate: %2")
                 .arg(_state.isPlaying ? 1 : 0)
                 .arg(static_cast<double>(_state.rate)));
}

void CNMovieView::setVolume(float v) {
    setBaseVolume(v);
    platform::NotificationCenter::defaultCenter().postNotificationName(CNMovieVolumeChangedNotification,
                                                                       this);
}

int32_t CNMovieView::time() const {
    return _movie ? _movie->time() : 0;
}

void CNMovieView::setTime(int32_t t) {
    if (_movie) _movie->setTime(t);
}

void CNMovieView::currentMovieChanged(const platform::Notification& n) {
    setMovie(n.objectAs<CNMovie>());
    gotoBeginning();
}
