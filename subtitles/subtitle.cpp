/*
 * Builds shared text or picture entries; a picture's drawn size follows whichever was set last,
 * image or rectangle.
 */
#include "subtitles/subtitle.h"

std::shared_ptr<CNSubtitle> CNSubtitle::subtitleWithText(const QString& text, int32_t start, int32_t end) {
    return std::make_shared<CNSubtitle>(text, start, end);
}

std::shared_ptr<CNSubtitle> CNSubtitle::subtitleWithImage(const QImage& image, int32_t start, int32_t end) {
    return std::make_shared<CNSubtitle>(image, start, end);
}

CNSubtitle::CNSubtitle(const QString& text, int32_t start, int32_t end)
    : _start(start), _end(end), _text(text) {}

CNSubtitle::CNSubtitle(const QImage& image, int32_t start, int32_t end)
    : _start(start), _end(end), _image(image), _imageSize(image.size()) {}

void CNSubtitle::setImage(const QImage& image) {
    _image = image;
    _imageSize = image.size();  // a new picture is drawn at its own size until the next setRect
}

// Call this after setImage, which resets the drawn size to the pixels: a 720x60 picture given a
// 360x30 rectangle is drawn at 360x30.
void CNSubtitle::setRect(const QRectF& rect) {
    _rect = rect;
    _imageSize = rect.size();
}
