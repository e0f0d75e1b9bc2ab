#pragma once
// CNMovieView: shows the playlist's current movie in the full-screen window.
// SKELETON: taking movies, playing and the saved playing state are in place; the size modes,
// controller bar, keys, drops and scrolling come with the full-screen picture.

#include "platform/movie_view_base.h"
#include "platform/notification_center.h"

#include <cstdint>

class CNMovie;

class CNMovieView : public platform::MovieViewBase {
    Q_OBJECT
  public:
    explicit CNMovieView(QWidget* parent = nullptr);
    ~CNMovieView() override;

    CNMovie* movie() const { return _movie; }
    void setMovie(CNMovie* movie);

    void start();
    void stop();

    void saveMovieState();
    void restoreMovieState();

    // Sets the volume and announces it ("CNMovieVolumeChangedNotification").
    void setVolume(float volume);

    int32_t time() const;
    void setTime(int32_t time);

  private:
    void currentMovieChanged(const platform::Notification& n);

    struct State {
        bool isPlaying = false;
        float rate = 1.0f;
    } _state;
    CNMovie* _movie = nullptr;
    platform::Observers _observers;
};
