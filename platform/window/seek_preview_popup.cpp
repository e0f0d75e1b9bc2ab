#include "platform/window/seek_preview_popup.h"

#include "platform/core/log.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace platform {

SeekPreviewPopup::SeekPreviewPopup()
    // Above the full-screen window, which stays on top, and outside the window manager, as the
    // menu bar is.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(24, 24, 24));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    setPalette(p);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    _picture = new QLabel(this);
    _picture->setAlignment(Qt::AlignCenter);
    _time = new QLabel(this);
    _time->setAlignment(Qt::AlignCenter);
    QFont small = font();
    small.setPixelSize(12);
    _time->setFont(small);
    layout->addWidget(_picture);
    layout->addWidget(_time);
}

void SeekPreviewPopup::showAt(const QPoint& anchor, int second, const QString& time) {
    _anchor = anchor;
    if (second != _second) {
        _second = second;
        _hasPicture = false;
        _picture->clear();
        _picture->hide();
    }
    _time->setText(time);
    place();
    if (!isVisible()) {
        show();
        raise();
    }
}

void SeekPreviewPopup::setPicture(int second, const QImage& picture) {
    if (second != _second || picture.isNull()) return;
    _picture->setPixmap(QPixmap::fromImage(picture));
    _picture->show();
    _hasPicture = true;
    place();
    CN_TRACE(QStringLiteral("SeekPreviewPopup: shown second %1 at monotonic %2")
                 .arg(second)
                 .arg(monotonicText(monotonicSeconds())));
}

void SeekPreviewPopup::place() {
    adjustSize();
    move(_anchor.x() - width() / 2, _anchor.y() - height() - 4);
}

}  // namespace platform
