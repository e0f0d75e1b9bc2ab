#include "subtitles/subtitle.h"

std::shared_ptr<CNSubtitle> CNSubtitle::subtitleWithText(const QString& text, int32_t start, int32_t end) {
    return std::make_shared<CNSubtitle>(text, start, end);
}

std::shared_ptr<CNSubtitle> CNSubtitle::subtitleWithImage(const QImage& image, int32_t start, int32_t end) {
    return std::make_shared<CNSubtitle>(image, start, end);
}

std::shared_ptr<CNSubtitle> CNSubtitle::subtitleWithImage(const CNVobSubPicture& picture, int32_t start,
                                                          int32_t end) {
    auto subtitle = std::make_shared<CNSubtitle>(QString(), start, end);
    subtitle->setImage(picture);
    return subtitle;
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
    p.packed = CNVobSubPicture();
    p.imageSize = image.size();  // a new picture is drawn at its own size until the next setRect
}

void CNSubtitle::setImage(const CNVobSubPicture& picture) {
    Picture& p = this->picture();
    p.image = QImage();
    p.packed = picture;
    p.imageSize = picture.size();
}

QImage CNSubtitle::image() const {
    if (!_picture) return {};
    return _picture->packed.isNull() ? _picture->image : _picture->packed.indexed();
}

QImage CNSubtitle::shownImage() const {
    if (!_picture) return {};
    if (!_picture->packed.isNull()) return _picture->packed.premultiplied();
    if (_picture->image.format() == QImage::Format_Indexed8)
        return _picture->image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    return _picture->image;
}

bool CNSubtitle::hasImage() const {
    return _picture && (!_picture->packed.isNull() || !_picture->image.isNull());
}

QSize CNSubtitle::pixelSize() const {
    if (!_picture) return {};
    return _picture->packed.isNull() ? _picture->image.size() : _picture->packed.size();
}

void CNSubtitle::setRect(const QRectF& rect) {
    Picture& p = picture();
    p.rect = rect;
    p.imageSize = rect.size();
}
