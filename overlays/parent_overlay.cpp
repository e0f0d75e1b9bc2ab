/*
 * Hides and shows a parent window together with its child windows. Hiding notes which children are
 * visible at that moment, starts their fade-outs and then its own; showing starts the parent's
 * fade-in and then replays the list. The list holds weak pointers, so a child may be destroyed in
 * between.
 */
#include "overlays/parent_overlay.h"

CNParentOverlay::CNParentOverlay(const QRectF& contentRect, const QString& style)
    : CNStyledOverlay(contentRect, style) {
    setAcceptsMouseMovedEvents(true);
    _hiddenChldrens.reserve(10);
}

CNParentOverlay::~CNParentOverlay() = default;

void CNParentOverlay::hide() {
    const QList<platform::Window*> children = childWindows();
    for (platform::Window* child : children) {
        // Asked before the child's own hide, because an overlay that is fading out no longer
        // counts as visible. For the same reason a repeated hide does not list it twice.
        if (child->isVisible()) {
            _hiddenChldrens.append(child);
            if (auto* overlay = qobject_cast<CNStyledOverlay*>(child)) overlay->hide();
        }
    }
    // A child that has settled hidden completes a fade-out at once and loses a pending
    // auto-pop.
    for (platform::Window* child : children) {
        if (auto* overlay = qobject_cast<CNStyledOverlay*>(child)) overlay->hide();
    }
    CNStyledOverlay::hide();
}

void CNParentOverlay::show() {
    // The parent goes first: a child's show returns at once while its parent is not visible.
    CNStyledOverlay::show();
    const QList<QPointer<platform::Window>> hidden = std::move(_hiddenChldrens);
    _hiddenChldrens.clear();
    for (const QPointer<platform::Window>& child : hidden) {
        if (auto* overlay = qobject_cast<CNStyledOverlay*>(child.data())) overlay->show();
    }
}

QList<platform::Window*> CNParentOverlay::hiddenChildren() const {
    QList<platform::Window*> list;
    for (const QPointer<platform::Window>& child : _hiddenChldrens) {
        if (child) list.append(child.data());
    }
    return list;
}

void CNParentOverlay::mouseMoved(QMouseEvent* event) {
    CNStyledOverlay::mouseMoved(event);
    orderChildrens();
}

void CNParentOverlay::mouseUp(QMouseEvent* event) {
    CNStyledOverlay::mouseUp(event);
    orderChildrens();
}

void CNParentOverlay::rightMouseUp(QMouseEvent* event) {
    CNStyledOverlay::rightMouseUp(event);
    orderChildrens();
}

void CNParentOverlay::otherMouseUp(QMouseEvent* event) {
    CNStyledOverlay::otherMouseUp(event);
    orderChildrens();
}
