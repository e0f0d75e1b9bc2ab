#include "platform/window/screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

namespace {

// Qt's rectangle of the main screen, the reference of the player's coordinates.
QRectF referenceQtRect() {
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? QRectF(primary->geometry()) : QRectF();
}

}  // namespace

QList<Screen> Screen::screens() {
    QList<Screen> list;
    for (QScreen* s : QGuiApplication::screens()) {
        Screen screen;
        screen.qtScreen = s;
        screen.frame = frameFromQtRect(QRectF(s->geometry()));
        screen.isDeviceScreen = !s->geometry().isEmpty();
        list.append(screen);
    }
    return list;
}

Screen Screen::mainScreen() {
    const QList<Screen> list = screens();
    return list.isEmpty() ? Screen{} : list.first();
}

Screen ScreenList::mainScreen() const {
    const QList<Screen> list = screens();
    return list.isEmpty() ? Screen{} : list.first();
}

const ScreenList& ScreenList::system() {
    static const ScreenList windowSystem;
    return windowSystem;
}

QRectF frameFromQtRect(const QRectF& q) {
    const QRectF ref = referenceQtRect();
    return QRectF(q.x() - ref.x(), (ref.y() + ref.height()) - (q.y() + q.height()), q.width(), q.height());
}

QRectF qtRectFromFrame(const QRectF& f) {
    const QRectF ref = referenceQtRect();
    return QRectF(f.x() + ref.x(), (ref.y() + ref.height()) - (f.y() + f.height()), f.width(), f.height());
}

}  // namespace platform
