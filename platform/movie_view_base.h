#pragma once
// The movie view of the movie framework: a widget that shows the movie of its player.
// SKELETON: the picture (libmpv's render API into the widget) and the controller bar come
// with the full-screen picture; so far the widget is black and only plays.

#include "platform/movie_player.h"

#include <QWidget>

#include <memory>

namespace platform {

class MovieViewBase : public QWidget {
    Q_OBJECT
  public:
    explicit MovieViewBase(QWidget* parent = nullptr);
    ~MovieViewBase() override;

    // mpv's video output for views created from now on ("libmpv" normally; tests use "null").
    static void setDefaultPlayerOptions(const MoviePlayer::Options& options);

    MoviePlayer* player() const { return _player.get(); }

    void setMovieHandle(MovieHandle* movie) { _player->setMovie(movie); }
    void start() { _player->start(); }
    void stop() { _player->stop(); }
    bool isPlaying() const { return _player->isPlaying(); }
    float rate() const { return _player->rate(); }
    void setRate(float rate) { _player->setRate(rate); }
    float volume() const { return _player->volume(); }
    void setBaseVolume(float volume) { _player->setVolume(volume); }
    bool isMuted() const { return _player->isMuted(); }
    void setMuted(bool muted) { _player->setMuted(muted); }
    void gotoBeginning() { _player->gotoBeginning(); }
    void gotoEnd() { _player->gotoEnd(); }
    void stepForward() { _player->stepForward(); }
    void stepBack() { _player->stepBack(); }

  private:
    std::unique_ptr<MoviePlayer> _player;
};

}  // namespace platform
