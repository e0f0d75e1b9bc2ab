#include "platform/window/fade_layer.h"

#include <QPainter>

namespace platform {

FadeLayer::FadeLayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void FadeLayer::setDarkness(float darkness) {
    if (darkness == _darkness) return;
    _darkness = darkness;
    update();
}

void FadeLayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, _darkness));
}

}  // namespace platform
