#pragma once
// What a window's events carry in the player's terms: the characters of a key, drag
// operations and drops, tracking rectangles. Main thread.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMimeData;

namespace platform {

// Drag operations, in the bit values the drop handlers use.
enum DragOperation : int {
    kDragOperationNone = 0,
    kDragOperationCopy = 1,
    kDragOperationLink = 2,
    kDragOperationGeneric = 4,
    kDragOperationMove = 16,
};

// The drag type of file names and URLs.
inline const QString kURLListDragType = QStringLiteral("text/uri-list");

// The characters of a key event as the key maps read them, modifiers ignored (Shift kept for
// letters): the text of printable keys, U+001B for Escape, U+0020 for the space bar, "\r" for
// Return and Enter, "\t" for Tab and Shift+Tab, U+F700-U+F703 for the up, down, left and right arrows, U+F704
// + n for Fn+1. Empty for keys without characters (dead keys, modifiers).
QString charactersIgnoringModifiers(const QKeyEvent* event);

// A drop offered to a window or view.
struct DraggingInfo {
    const QMimeData* data = nullptr;
    // The DragOperation bits the source allows: a plain drag offers Generic (with Move and Link
    // when the source offers them); holding Ctrl, the copy modifier, limits a drag to Copy.
    int sourceOperationMask = kDragOperationNone;
    QPointF location;  // in the receiver's coordinates, origin bottom left
};
// The operation mask of a Qt drag, and the Qt action that answers `operation`.
int dragOperationMask(int possibleQtActions, int qtModifiers);
int qtDropActionForOperation(int operation, int possibleQtActions, int proposedQtAction);
// The dragging information of a Qt drop event over a widget `height` points high; no data
// when the drop holds none of `types`.
DraggingInfo draggingInfoFromEvent(const QDropEvent* event, const QStringList& types, double height);
// Accepts a drag-enter or drag-move event with the action for `operation`, or ignores it.
void answerDragEvent(QDragMoveEvent* event, int operation);

struct TrackingRect {
    int tag = 0;
    QRectF rect;  // content view coordinates, origin bottom left
    bool inside = false;
};

struct TrackingEvent {
    int tag = 0;
    QPointF location;  // content view coordinates
};

}  // namespace platform
