#include "platform/window/input.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>

namespace platform {
namespace {

bool gCursorHidden = false;

// Shows the pointer again at the first mouse move after it was hidden.
class CursorRestorer : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (gCursorHidden && (event->type() == QEvent::MouseMove || event->type() == QEvent::HoverMove ||
                              event->type() == QEvent::MouseButtonPress)) {
            setCursorHiddenUntilMouseMoves(false);
        }
        return QObject::eventFilter(watched, event);
    }
};

CursorRestorer* restorer() {
    static CursorRestorer* r = nullptr;
    if (!r && QCoreApplication::instance()) {
        r = new CursorRestorer;
        r->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(r);
    }
    return r;
}

}  // namespace

uint32_t modifierFlagsFromQt(int m) {
    uint32_t flags = 0;
    if (m & Qt::ShiftModifier) flags |= kShiftKeyMask;
    if (m & Qt::AltModifier) flags |= kAlternateKeyMask;
    if (m & Qt::ControlModifier) flags |= kCommandKeyMask;
    if (m & Qt::MetaModifier) flags |= kControlKeyMask;
    if (m & Qt::KeypadModifier) flags |= kNumericPadKeyMask;
    return flags;
}

uint32_t currentModifierFlags() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    return modifierFlagsFromQt(static_cast<int>(QGuiApplication::queryKeyboardModifiers()));
}

void setCursorHiddenUntilMouseMoves(bool hidden) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    restorer();
    if (hidden == gCursorHidden) return;
    gCursorHidden = hidden;
    if (hidden) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

bool isCursorHidden() {
    return gCursorHidden;
}

}  // namespace platform
