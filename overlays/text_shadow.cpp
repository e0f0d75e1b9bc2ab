#include "overlays/text_shadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Three box blurs of these widths approximate a Gaussian of `sigma` (pixels).
std::vector<int> boxesForGauss(double sigma) {
    const int n = 3;
    const double ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double mIdeal =
        (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0);
    const int m = static_cast<int>(std::lround(mIdeal));
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i) sizes.push_back(i < m ? lower : upper);
    return sizes;
}

// One pass of a box blur of radius r along rows (stride 1) or columns (stride = width).
void boxBlurPass(const std::vector<float>& in, std::vector<float>& out, int length, int lines, int step,
                 int lineStep, int r) {
    const float scale = 1.0f / static_cast<float>(2 * r + 1);
    for (int l = 0; l < lines; ++l) {
        const int base = l * lineStep;
        float sum = 0;
        for (int i = 0; i <= std::min(r, length - 1); ++i) sum += in[base + i * step];
        for (int i = 0; i < length; ++i) {
            out[base + i * step] = sum * scale;
            const int add = i + r + 1;
            const int drop = i - r;
            if (add < length) sum += in[base + add * step];
            if (drop >= 0) sum -= in[base + drop * step];
        }
    }
}

// The alpha channel of a premultiplied ARGB image, blurred with a Gaussian of `sigma` pixels.
std::vector<float> blurredAlpha(const QImage& image, double sigma) {
    const int w = image.width();
    const int h = image.height();
    std::vector<float> a(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) a[static_cast<size_t>(y) * w + x] = static_cast<float>(qAlpha(line[x]));
    }
    if (sigma < 0.3) return a;
    std::vector<float> b(a.size());
    for (int size : boxesForGauss(sigma)) {
        const int r = (size - 1) / 2;
        if (r <= 0) continue;
        boxBlurPass(a, b, w, h, 1, w, r);  // rows
        boxBlurPass(b, a, h, w, w, 1, r);  // columns
    }
    return a;
}

}  // namespace

// CNShadow

CNShadow::CNShadow() = default;

void CNShadow::setShadowOffset(const QSizeF& offset) {
    _shadowOffset = offset;
    const double w = offset.width();
    const double h = offset.height();
    _height = static_cast<float>(std::hypot(w, h));
    _azimuth = static_cast<float>(std::atan2(h, w) * 57.29577951308232 + 180.0);
    _shadowFlags |= kChanged;
}

void CNShadow::setShadowBlurRadius(float radius) {
    _shadowBlurRadius = radius;
    _shadowFlags |= kChanged;
}

void CNShadow::setShadowColor(const QColor& color) {
    _shadowColor = color;
    _shadowFlags |= kChanged;
}

float CNShadow::reach() const {
    const float blur = std::max(0.0f, _shadowBlurRadius);
    return static_cast<float>(std::max(std::abs(_shadowOffset.width()), std::abs(_shadowOffset.height()))) +
           1.5f * blur;
}

void CNShadow::set(QPainter& painter, const QImage& content, const QPointF& origin) const {
    if (!_shadowColor.isValid() || _shadowColor.alpha() == 0 || content.isNull()) return;
    const qreal dpr = content.devicePixelRatio();
    // The blur radius is about two standard deviations of the Gaussian.
    const double sigma = 0.5 * static_cast<double>(std::max(0.0f, _shadowBlurRadius)) * dpr;
    const QImage source = content.format() == QImage::Format_ARGB32_Premultiplied
                              ? content
                              : content.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::vector<float> alpha = blurredAlpha(source, sigma);
    QImage shadow(source.size(), QImage::Format_ARGB32_Premultiplied);
    const float ca = static_cast<float>(_shadowColor.alphaF());
    const float cr = static_cast<float>(_shadowColor.redF());
    const float cg = static_cast<float>(_shadowColor.greenF());
    const float cb = static_cast<float>(_shadowColor.blueF());
    const int w = shadow.width();
    for (int y = 0; y < shadow.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float a = std::clamp(alpha[static_cast<size_t>(y) * w + x], 0.0f, 255.0f) * ca;
            line[x] = qRgba(static_cast<int>(std::lround(cr * a)), static_cast<int>(std::lround(cg * a)),
                            static_cast<int>(std::lround(cb * a)), static_cast<int>(std::lround(a)));
        }
    }
    shadow.setDevicePixelRatio(dpr);
    // The offset's y grows upwards; the painter's downwards.
    painter.drawImage(origin + QPointF(_shadowOffset.width(), -_shadowOffset.height()), shadow);
}
