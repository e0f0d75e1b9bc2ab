// CNAppController, window, cursor and drag: the full-screen mode, the cursor hidden after the
// set delay, and the drops the movie view hands on.

#include "app/app_controller.h"
#include "platform/core/file_names.h"

#include "platform/core/run_loop.h"
#include "platform/window/input.h"
#include "platform/window/window_layer.h"
#include "playlist/url_lists.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include <QMimeData>

#include <algorithm>
#include <utility>

// Full-screen mode: the main window's full-screen state hides the desktop's panels.

int CNAppController::_beginFullScreen() {
    return 0;
}

int CNAppController::_endFullScreen() {
    return 0;
}

// Cursor

void CNAppController::hideCursor() {
    platform::setCursorHiddenUntilMouseMoves(true);
}

void CNAppController::showCursor() {
    platform::setCursorHiddenUntilMouseMoves(false);
}

bool CNAppController::hasCursorTimer() const {
    return _autohide_cursor_timer && _autohide_cursor_timer->isValid();
}

void CNAppController::scheduleCursorHide() {
    const int delay = CNUserDefaults::standardUserDefaults()->integerForKey(CNCursorAutohideDelay);
    if (delay > 10) return;
    if (_autohide_cursor_timer && _autohide_cursor_timer->isValid()) {
        _autohide_cursor_timer->setFireDate(platform::now() + delay);
        return;
    }
    _autohide_cursor_timer = platform::Timer::scheduledTimer(std::max(0, delay), false,
                                                             [this](platform::Timer&) { autohideCursor(); });
}

void CNAppController::autohideCursor() {
    hideCursor();
    _autohide_cursor_timer.reset();
}

// Drag and drop

namespace {

// The dropped URLs; a file's name keeps its bytes that are not UTF-8, percent-escaped in the
// list (QMimeData::urls reads them as U+FFFD).
QList<QUrl> droppedURLs(const QMimeData* data) {
    QList<QUrl> urls;
    for (const QByteArray& line : data->data(QStringLiteral("text/uri-list")).split('\n')) {
        const QByteArray entry = line.trimmed();
        if (entry.isEmpty() || entry.startsWith('#')) continue;
        if (const QUrl url = platform::FileNames::urlFromText(QString::fromUtf8(entry)); url.isValid())
            urls << url;
    }
    return urls.isEmpty() ? data->urls() : urls;
}

}  // namespace

int CNAppController::draggingEntered(const QMimeData* data, int allowed) {
    if (!data || !data->hasUrls()) return platform::kDragOperationNone;
    // Over XDND the dropped data may no longer be readable at the drop itself (the source is
    // not asked again then): the list read while the drag passes over the player is kept for it.
    if (QList<QUrl> urls = droppedURLs(data); !urls.isEmpty()) _draggedURLs = std::move(urls);
    if (allowed & platform::kDragOperationGeneric) return platform::kDragOperationGeneric;
    if (allowed & platform::kDragOperationCopy) return platform::kDragOperationCopy;
    return platform::kDragOperationNone;
}

bool CNAppController::performDragOperation(const QMimeData* data, int allowed) {
    bool replace = true;
    if (!(allowed & platform::kDragOperationGeneric) && (allowed & platform::kDragOperationCopy))
        replace = false;
    // Over XDND a foreign source's drop carries no modifiers: Ctrl held (it adds) is read from
    // the window system.
    if (CNGetModifierFlags() & platform::kCommandKeyMask) replace = false;
    if (!data || !data->hasUrls()) return true;
    QList<QUrl> dropped = droppedURLs(data);
    if (dropped.isEmpty()) dropped = std::exchange(_draggedURLs, {});
    _draggedURLs.clear();
    // Files (folders expanded) and URLs, in the order dropped: a drop of both loses neither.
    QList<QUrl> urls;
    bool any = false;
    for (const QUrl& url : dropped) {
        if (url.isLocalFile()) {
            urls += CNURLLists::urlsWithPathStrings({url.toLocalFile()}, supportedFileTypes());
            any = true;
        } else if (url.isValid()) {
            urls += CNURLLists::urlsWithURLStrings({url.toString()});
            any = true;
        }
    }
    if (any) addURLs(urls, replace, true);
    return true;
}
