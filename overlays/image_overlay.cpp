#include "overlays/image_overlay.h"

#include "settings/keys.h"

#include <QPainter>

#include <cmath>

// CNImageView

CNImageView::CNImageView(const QRectF& frame, QWidget* parent) : QWidget(parent), _frame(frame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    applyGeometry();
    // A child widget added to a parent that is already visible stays hidden until it is shown.
    show();
}

CNImageView::~CNImageView() = default;

void CNImageView::setImage(const QImage& image) {
    _image = image;
    update();
}

void CNImageView::applyGeometry() {
    // _frame keeps the fractional position and size, while the widget takes whole pixels: an x of
    // 10.5 becomes 11. Later calculations use _frame and so gather no rounding errors.
    const QRect r(static_cast<int>(std::lround(_frame.x())), static_cast<int>(std::lround(_frame.y())),
                  static_cast<int>(std::lround(_frame.width())),
                  static_cast<int>(std::lround(_frame.height())));
    if (r != geometry()) setGeometry(r);
}

void CNImageView::setFrameOrigin(const QPointF& origin) {
    _frame.moveTo(origin);
    applyGeometry();
}

void CNImageView::setFrameSize(const QSizeF& size) {
    if (size == _frame.size()) return;
    _frame.setSize(size);
    applyGeometry();
    update();
}

void CNImageView::paintEvent(QPaintEvent*) {
    if (_image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), _image);
}

// CNImageOverlay

std::unique_ptr<CNImageOverlay> CNImageOverlay::imageOverlayWithParent(platform::Window* parent) {
    return std::make_unique<CNImageOverlay>(parent);
}

std::unique_ptr<CNImageOverlay> CNImageOverlay::imageOverlayWithParent(platform::Window* parent,
                                                                       const QString& style) {
    return std::make_unique<CNImageOverlay>(parent, style);
}

CNImageOverlay::CNImageOverlay(platform::Window* parent) : CNImageOverlay(parent, CNDefaultOverlayStyle) {}

CNImageOverlay::CNImageOverlay(platform::Window* parent, const QString& style)
    : CNImageOverlay(parent ? parent->frame() : QRectF(), style) {
    // The delegated constructor has finished here, so _view exists before the overlay is attached.
    if (parent) parent->addChildWindow(this, platform::kWindowAbove);
}

CNImageOverlay::CNImageOverlay(const QRectF& contentRect, const QString& style)
    : CNChildOverlay(contentRect, style) {
    // The content view is the image view's Qt parent and deletes it; _view is only a borrowed
    // pointer.
    _view = new CNImageView(QRectF(QPointF(0, 0), contentRect.size()), contentView());
    _scaleX = 1.0f;
    _scaleY = 1.0f;
}

CNImageOverlay::~CNImageOverlay() = default;

QImage CNImageOverlay::image() const {
    return _view->image();
}

void CNImageOverlay::setImage(const QImage& image) {
    const qreal dpr = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    // Pixels become points: 400 x 200 pixels at a ratio of 2 give 200 x 100.
    setImage(image, QSizeF(image.size()) / dpr);
}

void CNImageOverlay::setImage(const QImage& image, const QSizeF& size) {
    _view->setImage(image);
    if (!image.isNull()) _imageSize = size;
    sizeToFit();
}

void CNImageOverlay::setScaleX(float sx, float sy) {
    if (sx == _scaleX && sy == _scaleY) return;
    _scaleX = sx;
    _scaleY = sy;
    sizeToFit();
}

void CNImageOverlay::sizeToFit() {
    if (_view->image().isNull()) return;
    // Scaling starts from _imageSize, not from the view's present size, so repeated changes do not
    // compound: 200 x 100 with factors 1.5 and 2 gives 300 x 200.
    _view->setFrameSize(QSizeF(static_cast<float>(_imageSize.width()) * _scaleX,
                               static_cast<float>(_imageSize.height()) * _scaleY));
    contentSizeChanged(nullptr);
}

QSizeF CNImageOverlay::contentSize() {
    return _view ? _view->bounds().size() : QSizeF(0, 0);
}

void CNImageOverlay::adoptNewOverlayFrame(const QRectF& frame) {
    if (!_view) return;
    const QSizeF size = _view->frame().size();
    // Only the frame's size counts, as the origin is relative to the content view: a view 300 wide
    // in a frame 340 wide starts at x = 20.
    _view->setFrameOrigin(
        QPointF((frame.width() - size.width()) * 0.5, (frame.height() - size.height()) * 0.5));
    _view->setNeedsDisplay();
}
