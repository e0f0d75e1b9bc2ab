#include "platform/window/panel_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform {

void orderPanelFront(QWidget* panel, QWidget* owner, bool centre) {
    if (!panel) return;
    QWidget* ownerWindow = owner ? owner->window() : nullptr;
    if (ownerWindow == panel) ownerWindow = nullptr;
    panel->winId();
    QWindow* handle = panel->windowHandle();
    if (ownerWindow && handle) {
        ownerWindow->winId();
        QWindow* ownerHandle = ownerWindow->windowHandle();
        handle->setTransientParent(ownerHandle);
        // An owner that stays above ordinary windows would cover a panel that does not.
        const bool onTop = ownerHandle && (ownerHandle->flags() & Qt::WindowStaysOnTopHint);
        handle->setFlag(Qt::WindowStaysOnTopHint, onTop);
    }
    if (centre) {
        QScreen* screen = ownerWindow ? ownerWindow->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            panel->adjustSize();
            QRect frame = panel->frameGeometry();
            frame.moveCenter(screen->geometry().center());
            panel->move(frame.topLeft());
        }
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
}

}  // namespace platform
