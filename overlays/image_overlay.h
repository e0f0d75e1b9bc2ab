#pragma once
// CNImageOverlay: a child overlay showing one picture, stretched by independent horizontal and
// vertical scale factors and centred on the style's background. The picture subtitle view is an
// image overlay; it sets the scale factors from the subtitle stream and the movie's size.
//
// CNImageView draws the picture stretched to its frame, in both directions and without keeping
// its proportions. Main thread only.

#include "overlays/child_overlay.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>

class CNImageView : public QWidget {
    Q_OBJECT
  public:
    // The frame is the view's place in the overlay's content view (origin at its top left).
    CNImageView(const QRectF& frame, QWidget* parent = nullptr);
    ~CNImageView() override;

    QImage image() const { return _image; }
    void setImage(const QImage& image);

    QRectF frame() const { return _frame; }
    QRectF bounds() const { return QRectF(QPointF(0, 0), _frame.size()); }
    void setFrameOrigin(const QPointF& origin);
    void setFrameSize(const QSizeF& size);
    void setNeedsDisplay() { update(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void applyGeometry();

    QImage _image;
    QRectF _frame;
};

class CNImageOverlay : public CNChildOverlay {
    Q_OBJECT
  public:
    // New plain image overlays attached to `parent`, owned by the caller.
    static std::unique_ptr<CNImageOverlay> imageOverlayWithParent(platform::Window* parent);
    static std::unique_ptr<CNImageOverlay> imageOverlayWithParent(platform::Window* parent,
                                                                  const QString& style);

    // initWithParent: / initWithParent:style: — the parent's frame as content rectangle, then
    // added to the parent as a child above it.
    explicit CNImageOverlay(platform::Window* parent);
    CNImageOverlay(platform::Window* parent, const QString& style);
    // initWithContentRect:style: — no picture, scale 1 x 1, the image view as large as the
    // content rectangle.
    CNImageOverlay(const QRectF& contentRect, const QString& style);
    ~CNImageOverlay() override;

    CNImageView* imageView() const { return _view; }

    QImage image() const;
    // The picture at its size in points (its pixel size over its device pixel ratio); none
    // removes the picture and leaves the view and the window at their last size.
    void setImage(const QImage& image);
    // The picture drawn at `size` points before scaling (a subpicture's size in its frame).
    void setImage(const QImage& image, const QSizeF& size);

    float scaleX() const { return _scaleX; }
    float scaleY() const { return _scaleY; }
    // Unchanged factors do nothing; others resize the picture.
    void setScaleX(float sx, float sy);

    // The image view takes the picture's size times the scale factors, and the overlay is laid
    // out again; without a picture nothing changes.
    void sizeToFit();

    QSizeF contentSize() override;
    // Centres the picture in the new frame.
    void adoptNewOverlayFrame(const QRectF& frame) override;

  protected:
    CNImageView* _view = nullptr;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;

  private:
    // The picture's size in points before scaling.
    QSizeF _imageSize;
};
