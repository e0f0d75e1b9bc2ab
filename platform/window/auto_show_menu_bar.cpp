#include "platform/window/auto_show_menu_bar.h"

#include "platform/core/localization.h"
#include "platform/core/run_loop.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>

namespace platform {

AutoShowMenuBar::AutoShowMenuBar(AreaSource area)
    : _area(std::move(area)), _pointer([] { return QCursor::pos(); }) {
    _window =
        std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                               Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    _window->setAttribute(Qt::WA_ShowWithoutActivating);
    _window->setWindowTitle(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Cinelle Menu Bar")));
    // The application's focus follower treats menu windows as part of the main window.
    _window->setProperty("CNMenuWindow", true);
    auto* layout = new QHBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    _menuBar = new QMenuBar(_window.get());
    _menuBar->setNativeMenuBar(false);
    layout->addWidget(_menuBar);
    _timer = Timer::scheduledTimer(kTickInterval, true, [this](Timer&) { tick(); });
}

AutoShowMenuBar::~AutoShowMenuBar() {
    if (_timer) _timer->invalidate();
}

void AutoShowMenuBar::addMenu(QMenu* menu) {
    if (menu) _menuBar->addMenu(menu);
}

void AutoShowMenuBar::setPointerSource(PointerSource source) {
    _pointer = source ? std::move(source) : PointerSource([] { return QCursor::pos(); });
}

bool AutoShowMenuBar::isMenuOpen() const {
    if (_menuBar->activeAction() && _menuBar->activeAction()->menu() &&
        _menuBar->activeAction()->menu()->isVisible())
        return true;
    for (QAction* item : _menuBar->actions()) {
        if (item->menu() && item->menu()->isVisible()) return true;
    }
    return false;
}

void AutoShowMenuBar::applyGeometry(const QRect& area) {
    const int height = std::max(_menuBar->sizeHint().height(), 1);
    const int shown = static_cast<int>(height * _progress + 0.5);
    _window->setGeometry(area.left(), area.top() - height + shown, area.width(), height);
}

void AutoShowMenuBar::tick() {
    const QRect area = _area ? _area() : QRect();
    bool wanted = false;
    if (!area.isEmpty()) {
        const QPoint p = _pointer();
        const bool atEdge = p.x() >= area.left() && p.x() <= area.right() &&
                            p.y() >= area.top() - kEdgeDepth && p.y() < area.top() + kEdgeDepth;
        _restedFor = atEdge ? _restedFor + kTickInterval : 0.0;
        const bool overBar = isShown() && _window->geometry().contains(p);
        wanted = _restedFor >= kRestDelay - 1e-9 || (isShown() && (atEdge || overBar)) || isMenuOpen();
    } else {
        _restedFor = 0.0;
    }
    if (area.isEmpty()) {
        _progress = 0.0;
        if (_window->isVisible()) _window->hide();
        return;
    }
    const double step = kTickInterval / kSlideDuration;
    const double progress = std::clamp(_progress + (wanted ? step : -step), 0.0, 1.0);
    if (progress == _progress && (progress == 0.0 || _window->isVisible())) return;
    _progress = progress;
    if (_progress == 0.0) {
        _window->hide();
        return;
    }
    applyGeometry(area);
    if (!_window->isVisible()) _window->show();
    _window->raise();
}

}  // namespace platform
