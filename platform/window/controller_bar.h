#pragma once
// The movie view's controller bar: a strip kControllerBarHeight points high with a play/pause
// button, a position slider and the elapsed and total time. It follows the player's signals
// and seeks the player's movie when the slider is moved. While the pointer rests over the
// slider, a preview of the movie at the time under it shows above the pointer (decoded apart
// from the player, seek_preview_decoder.h), with that time. Main thread only.

#include <QIcon>
#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;
class QSlider;
class QToolButton;

namespace platform {

class MoviePlayer;
class SeekPreviewDecoder;
class SeekPreviewPopup;

class ControllerBar : public QWidget {
  public:
    static constexpr int kControllerBarHeight = 16;

    ControllerBar(QWidget* parent, MoviePlayer* player);
    ~ControllerBar() override;

    // The "elapsed / total" text, e.g. "0:01:05 / 1:32:00".
    QString timeText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refreshPlaying();
    void refreshTime();
    void seekToSlider();
    // The pointer over the slider at `x` (slider coordinates): the preview of the time there.
    void previewAt(int x);
    void hidePreview();

    MoviePlayer* _player;
    QToolButton* _playButton;
    QSlider* _slider;
    QLabel* _time;
    QIcon _playIcon;
    QIcon _pauseIcon;
    int _shownSecond = -1;
    int _shownDuration = -1;
    std::unique_ptr<SeekPreviewDecoder> _previews;
    std::unique_ptr<SeekPreviewPopup> _popup;
};

}  // namespace platform
