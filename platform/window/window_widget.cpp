#include "platform/window/window_widget.h"

#include "platform/window/fade_layer.h"
#include "platform/window/window_layer.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPainter>

namespace platform {

WindowWidget::WindowWidget(Window* owner)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), _owner(owner) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void WindowWidget::layoutChildren() {
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) continue;
        if (w == _owner->_contentView || w == _owner->_fadeLayer) w->setGeometry(rect());
    }
}

void WindowWidget::paintEvent(QPaintEvent*) {
    // Only a native window shows its background; a layer is its content view alone.
    if (_owner->isLayer()) return;
    QPainter painter(this);
    QColor color = _owner->backgroundColor();
    if (!color.isValid()) color = Qt::black;
    color.setAlphaF(1.0f);
    painter.fillRect(rect(), color);
}

void WindowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
    _owner->widgetGeometryChanged();
}

void WindowWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    _owner->widgetGeometryChanged();
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    if (_owner->windowShouldClose()) {
        event->accept();
        _owner->orderOut();
    } else {
        event->ignore();
    }
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
    _owner->keyDown(event);
}

void WindowWidget::keyReleaseEvent(QKeyEvent* event) {
    _owner->keyUp(event);
}

void WindowWidget::dragEnterEvent(QDragEnterEvent* event) {
    const DraggingInfo i = info(event);
    answerDragEvent(event, i.data ? _owner->draggingEntered(i) : kDragOperationNone);
}

void WindowWidget::dragMoveEvent(QDragMoveEvent* event) {
    const DraggingInfo i = info(event);
    answerDragEvent(event, i.data ? _owner->draggingUpdated(i) : kDragOperationNone);
}

void WindowWidget::dropEvent(QDropEvent* event) {
    const DraggingInfo i = info(event);
    if (i.data && _owner->performDragOperation(i)) {
        event->setDropAction(static_cast<Qt::DropAction>(qtDropActionForOperation(
            i.sourceOperationMask, event->possibleActions(), event->proposedAction())));
        event->accept();
        _owner->concludeDragOperation(i);
    } else {
        event->ignore();
    }
}

DraggingInfo WindowWidget::info(QDropEvent* event) const {
    return draggingInfoFromEvent(event, _owner->registeredDraggedTypes(), height());
}

}  // namespace platform
