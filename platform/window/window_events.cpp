#include "platform/window/window_events.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace platform {

// Keys

QString charactersIgnoringModifiers(const QKeyEvent* event) {
    const int key = event->key();
    switch (key) {
        case Qt::Key_Escape:
            return QString(QChar(0x1B));
        case Qt::Key_Space:
            return QStringLiteral(" ");
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("\r");
        case Qt::Key_Tab:
        case Qt::Key_Backtab:  // Shift+Tab
            return QStringLiteral("\t");
        case Qt::Key_Backspace:
            return QString(QChar(0x7F));
        case Qt::Key_Up:
            return QString(QChar(0xF700));
        case Qt::Key_Down:
            return QString(QChar(0xF701));
        case Qt::Key_Left:
            return QString(QChar(0xF702));
        case Qt::Key_Right:
            return QString(QChar(0xF703));
        case Qt::Key_Insert:
            return QString(QChar(0xF727));
        case Qt::Key_Delete:
            return QString(QChar(0xF728));
        case Qt::Key_Home:
            return QString(QChar(0xF729));
        case Qt::Key_End:
            return QString(QChar(0xF72B));
        case Qt::Key_PageUp:
            return QString(QChar(0xF72C));
        case Qt::Key_PageDown:
            return QString(QChar(0xF72D));
        default:
            break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return QString(QChar(0xF704 + (key - Qt::Key_F1)));
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar c(u'a' + (key - Qt::Key_A));
        return (event->modifiers() & Qt::ShiftModifier) ? QString(c.toUpper()) : QString(c);
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F) return text;
    if (key > 0x20 && key < 0x7F) return QString(QChar(key));
    return {};
}

// Drags

int dragOperationMask(int possible, int modifiers) {
    if ((modifiers & Qt::ControlModifier) && (possible & Qt::CopyAction)) return kDragOperationCopy;
    int mask = kDragOperationNone;
    if (possible & Qt::CopyAction) mask |= kDragOperationCopy;
    if (possible & Qt::LinkAction) mask |= kDragOperationLink;
    if (possible & Qt::MoveAction) mask |= kDragOperationMove;
    if (possible & (Qt::MoveAction | Qt::LinkAction)) mask |= kDragOperationGeneric;
    return mask;
}

int qtDropActionForOperation(int operation, int possible, int proposed) {
    if (operation & kDragOperationGeneric) {
        if ((proposed & (Qt::MoveAction | Qt::LinkAction)) && (possible & proposed)) return proposed;
        if (possible & Qt::MoveAction) return Qt::MoveAction;
        if (possible & Qt::LinkAction) return Qt::LinkAction;
        if (possible & Qt::CopyAction) return Qt::CopyAction;
    }
    if ((operation & kDragOperationCopy) && (possible & Qt::CopyAction)) return Qt::CopyAction;
    if ((operation & kDragOperationMove) && (possible & Qt::MoveAction)) return Qt::MoveAction;
    if ((operation & kDragOperationLink) && (possible & Qt::LinkAction)) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

DraggingInfo draggingInfoFromEvent(const QDropEvent* event, const QStringList& types, double height) {
    DraggingInfo info;
    const QMimeData* data = event->mimeData();
    bool registered = false;
    for (const QString& type : types) registered = registered || (data && data->hasFormat(type));
    if (!registered) return info;
    info.data = data;
    info.sourceOperationMask = dragOperationMask(event->possibleActions(), event->modifiers());
    info.location = QPointF(event->position().x(), height - event->position().y());
    return info;
}

void answerDragEvent(QDragMoveEvent* event, int operation) {
    const int action = qtDropActionForOperation(operation, event->possibleActions(), event->proposedAction());
    if (operation != kDragOperationNone && action != Qt::IgnoreAction) {
        event->setDropAction(static_cast<Qt::DropAction>(action));
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace platform
