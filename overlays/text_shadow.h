#pragma once
// CNShadow: the blurred drop shadow of a text view (CNTextView): its offset, blur radius and
// colour, and the drawing of a content's silhouette beneath it. Main thread only.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <cstdint>

class QPainter;

class CNShadow {
  public:
    // Offset 0 x 0, blur 0, no colour.
    CNShadow();

    // The offset of the shadow from the text; y grows upwards, so (2, -2) lies to the lower right.
    QSizeF shadowOffset() const { return _shadowOffset; }
    void setShadowOffset(const QSizeF& offset);
    float shadowBlurRadius() const { return _shadowBlurRadius; }
    void setShadowBlurRadius(float radius);
    // An invalid colour draws no shadow.
    QColor shadowColor() const { return _shadowColor; }
    void setShadowColor(const QColor& color);

    // Derived from the offset: its length, and its direction in degrees (atan2(h, w) + 180).
    float height() const { return _height; }
    float azimuth() const { return _azimuth; }

    // Whether anything changed since the drawing made from this shadow was last renewed.
    bool isChanged() const { return (_shadowFlags & kChanged) != 0; }
    void clearChanged() { _shadowFlags &= ~kChanged; }

    // Applies the shadow to the drawing of `content` (premultiplied ARGB, with its device pixel
    // ratio) placed at `origin`: paints the content's silhouette, blurred and in the shadow
    // colour, at the offset, beneath where the content goes.
    void set(QPainter& painter, const QImage& content, const QPointF& origin) const;

    // The distance the shadow reaches beyond the content, in points.
    float reach() const;

  private:
    static constexpr uint32_t kChanged = 1;

    uint32_t _shadowFlags = kChanged;
    QSizeF _shadowOffset{0, 0};
    float _shadowBlurRadius = 0;
    QColor _shadowColor;
    float _height = 0;
    float _azimuth = 0;
};
