#pragma once
// The movie view's controller bar: a strip kControllerBarHeight points high with a play/pause
// button, a position slider and the elapsed and total time. It follows the player's signals
// and seeks the player's movie when the slider is moved. Main thread only.

#include <QIcon>
#include <QWidget>

#include <cstdint>

class QLabel;
class QSlider;
class QToolButton;

namespace platform {

class MoviePlayer;

class ControllerBar : public QWidget {
  public:
    static constexpr int kControllerBarHeight = 16;

    ControllerBar(QWidget* parent, MoviePlayer* player);

    // The "elapsed / total" text, e.g. "0:01:05 / 1:32:00".
    QString timeText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void refreshPlaying();
    void refreshTime();
    void seekToSlider();

    MoviePlayer* _player;
    QToolButton* _playButton;
    QSlider* _slider;
    QLabel* _time;
    QIcon _playIcon;
    QIcon _pauseIcon;
    int _shownSecond = -1;
    int _shownDuration = -1;
};

}  // namespace platform
