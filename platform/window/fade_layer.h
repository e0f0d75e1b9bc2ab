#pragma once
// The black layer over a native window's whole picture that fades it when Qt composes the
// window (no OpenGL compositor): painted at 1 - alpha, above everything else in the window,
// and never catching the pointer or the keyboard. Main thread.

#include <QWidget>

namespace platform {

class FadeLayer : public QWidget {
  public:
    explicit FadeLayer(QWidget* parent);
    // 0 shows the picture as it is, 1 covers it in black.
    void setDarkness(float darkness);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    float _darkness = 0;
};

}  // namespace platform
