#include "overlays/overlay_snapshot.h"

#include "platform/window/window_layer.h"

#include <QPainter>

#include <algorithm>

namespace {

// `place` (in fractions of the picture) moved into the picture as far as it fits: an overlay
// beside the picture (subtitles in the bar under a letterboxed movie) comes to its edge.
QRectF inside(const QRectF& place) {
    auto fit = [](qreal at, qreal size) { return size >= 1 ? at : std::clamp(at, qreal(0), 1 - size); };
    return QRectF(fit(place.x(), place.width()), fit(place.y(), place.height()), place.width(),
                  place.height());
}

}  // namespace

CNOverlaySnapshot CNOverlaySnapshot::take(const QRectF& picture, const QSize& frameSize,
                                          std::span<platform::Window* const> overlays) {
    CNOverlaySnapshot snapshot;
    if (picture.width() <= 0 || picture.height() <= 0 || frameSize.isEmpty()) return snapshot;
    const qreal sx = frameSize.width() / picture.width();
    const qreal sy = frameSize.height() / picture.height();
    for (platform::Window* overlay : overlays) {
        if (!overlay || !overlay->isOnScreen() || overlay->alphaValue() <= 0) continue;
        QImage image = overlay->renderContent(sx, sy);
        if (image.isNull()) continue;
        // Screen coordinates grow upwards; the frame's rows go down from its top.
        const QRectF r = overlay->frame();
        const QRectF place((r.x() - picture.x()) / picture.width(),
                           (picture.y() + picture.height() - (r.y() + r.height())) / picture.height(),
                           r.width() / picture.width(), r.height() / picture.height());
        snapshot._layers.push_back(Layer{std::move(image), inside(place), overlay->alphaValue()});
    }
    return snapshot;
}

void CNOverlaySnapshot::drawOver(QImage& frame) const {
    if (_layers.empty() || frame.isNull()) return;
    // The painter draws on 32-bit pictures; the frame keeps its own format.
    const QImage::Format format = frame.format();
    const bool converted = format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied;
    QImage target = converted ? frame.convertToFormat(QImage::Format_RGB32) : frame;
    {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const qreal w = target.width(), h = target.height();
        for (const Layer& layer : _layers) {
            painter.setOpacity(layer.alpha);
            const QRectF to(layer.place.x() * w, layer.place.y() * h, layer.place.width() * w,
                            layer.place.height() * h);
            painter.drawImage(to, layer.image);
        }
    }
    frame = converted ? target.convertToFormat(format) : target;
}
