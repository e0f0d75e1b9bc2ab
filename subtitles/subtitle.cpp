#include "subtitles/subtitle.h"

std::shared_ptr<CNSubtitle> CNSubtitle::subtitleWithText(const QString& text, int32_t start, int32_t end) {
    return std::make_shared<CNSubtitle>(text, start, end);
}

std::shared_ptr<CNSubtitle> CNSubtitle::subtitleWithImage(const QImage& image, int32_t start, int32_t end) {
    return std::make_shared<CNSubtitle>(image, start, end);
}

CNSubtitle::CNSubtitle(const QString& text, int32_t start, int32_t end)
    : _start(start), _end(end), _text(text) {}

CNSubtitle::CNSubtitle(const QImage& image, int32_t start, int32_t end) : _start(start), _end(end) {
    setImage(image);
}

CNSubtitle::Picture& CNSubtitle::picture() {
    if (!_picture) _picture = std::make_unique<Picture>();
    return *_picture;
}

void CNSubtitle::setImage(const QImage& image) {
    Picture& p = picture();
    p.image = image;
    p.imageSize = image.size();  // a new picture is drawn at its own size until the next setRect
}

void CNSubtitle::setRect(const QRectF& rect) {
    Picture& p = picture();
    p.rect = rect;
    p.imageSize = rect.size();
}
