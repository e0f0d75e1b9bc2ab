// CNAppController, activation and window: the application's and the main window's activation
// and key status (level, hiding, forced pause), the screen's changes, and the help panel's close.

#include "app/app_controller.h"

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/window/window_layer.h"
#include "playback/full_screen_window.h"
#include "playback/movie_view.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include <QGuiApplication>
#include <QScreen>

QScreen* CNAppController::windowScreen() const {
    QScreen* screen = _window ? _window->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

void CNAppController::applicationWillBecomeActive() {
    CN_TRACE_SCOPE("-[CNAppController applicationWillBecomeActive:]");
    if (!_window) return;
    _window->setLevel(CNUserDefaults::standardUserDefaults()->integerForKey(CNMainWindowLayer));
    if (_window_hidden) {
        _window->show();
        _window_hidden = false;
    }
}

void CNAppController::applicationDidBecomeActive() {
    CN_TRACE_SCOPE("-[CNAppController applicationDidBecomeActive:]");
    scheduleCursorHide();
    if (_window) _window->orderChildrens();
}

void CNAppController::applicationWillResignActive() {
    CN_TRACE_SCOPE("-[CNAppController applicationWillResignActive:]");
    if (!_window) return;
    if (_window->level() > platform::kNormalWindowLevel) _window->setLevel(platform::kNormalWindowLevel);
    _window->orderChildrens();
    if (CNUserDefaults::standardUserDefaults()->boolForKey(CNHideOnDeactivate)) {
        _window->hide();
        _window_hidden = true;
    }
}

void CNAppController::applicationDidChangeScreenParameters() {
    if (!_window) return;
    QScreen* screen = windowScreen();
    if (!screen) return;
    _window->setFrame(platform::frameFromQtRect(QRectF(screen->geometry())), true);
}

void CNAppController::windowDidBecomeKey(QWidget* window) {
    CN_TRACE_SCOPE("-[CNAppController windowDidBecomeKey:]");
    if (_window && window == _window->widget()) {
        _window->setLevel(CNUserDefaults::standardUserDefaults()->integerForKey(CNMainWindowLayer));
        if (_pause_forced) {
            if (_view) _view->restoreMovieState();
            _pause_forced = false;
        }
        scheduleCursorHide();
    }
    if (_window) _window->orderChildrens();
}

void CNAppController::windowDidResignKey(QWidget* window) {
    CN_TRACE_SCOPE("-[CNAppController windowDidResignKey:]");
    if (_window && window == _window->widget()) {
        showCursor();
        if (CNUserDefaults::standardUserDefaults()->boolForKey(CNPauseOnDeactivate) && _view) {
            _view->saveMovieState();
            _view->stop();
            _pause_forced = true;
        }
        if (_window->level() > platform::kNormalWindowLevel) _window->setLevel(platform::kNormalWindowLevel);
    }
    if (_window) _window->orderChildrens();
}

bool CNAppController::windowShouldClose(QWidget* window) {
    if (window && window == _helpPanel.get()) platform::Application::shared()->stopModal();
    return true;
}
