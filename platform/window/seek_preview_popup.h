#pragma once
// SeekPreviewPopup: the small picture of the movie and the time under it, shown above the
// pointer while it rests over the controller bar's slider. A window of its own, so that it shows over the
// picture whatever draws the picture. Main thread only.

#include <QImage>
#include <QWidget>

class QLabel;

namespace platform {

class SeekPreviewPopup : public QWidget {
  public:
    SeekPreviewPopup();

    // Shows `time` (and the picture, once set) with the popup's bottom centre at `anchor`
    // (global coordinates); a new second drops the picture of the last one.
    void showAt(const QPoint& anchor, int second, const QString& time);
    // The picture of `second`; ignored unless that second is the one shown.
    void setPicture(int second, const QImage& picture);
    int second() const { return _second; }
    bool hasPicture() const { return _hasPicture; }

  private:
    void place();

    QLabel* _picture;
    QLabel* _time;
    QPoint _anchor;
    int _second = -1;
    bool _hasPicture = false;
};

}  // namespace platform
