#include "playback/full_screen_window.h"

#include "app/app_controller.h"
#include "app/keys.h"
#include "app/user_defaults.h"
#include "control/movie_controller.h"
#include "platform/application.h"
#include "platform/log.h"
#include "platform/run_loop.h"
#include "playback/movie_view.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

CNFullScreenWindow::CNFullScreenWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Cinelle"));
    setAttribute(Qt::WA_NativeWindow);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    setMouseTracking(true);
    _movieView = new CNMovieView(this);
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int index = CNUserDefaults::standardUserDefaults()->integerForKey(CNMainWindowScreen);
    QScreen* screen = static_cast<unsigned>(index) < static_cast<unsigned>(screens.size())
                          ? screens[index]
                          : QGuiApplication::primaryScreen();
    if (screen) setGeometry(screen->geometry());
    _level = CNUserDefaults::standardUserDefaults()->integerForKey(CNMainWindowLayer);
}

CNFullScreenWindow::~CNFullScreenWindow() = default;

void CNFullScreenWindow::showWindow() {
    if (windowHandle() && screen()) setGeometry(screen()->geometry());
    showFullScreen();
    raise();
    activateWindow();
}

void CNFullScreenWindow::hideWindow() {
    hide();
    platform::RunLoop::performAfterDelay(this, 0, [this] { postFadeOut(); });
}

void CNFullScreenWindow::postFadeOut() {
    if (_terminating) platform::Application::shared()->replyToApplicationShouldTerminate(true);
}

void CNFullScreenWindow::adoptScreen(QScreen* screen) {
    if (!screen) return;
    showWindow();
    setGeometry(screen->geometry());
}

void CNFullScreenWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        CN_TRACE(QStringLiteral("CNFullScreenWindow: ESC pressed. Terminating app."));
        if (auto* controller = gAppController ? gAppController->controller() : nullptr)
            controller->performAction(CNMovieController::kActionQuit, true);
        return;
    }
    CN_TRACE(QStringLiteral("CNFullScreenWindow: NOT HANDLED!"));
}

void CNFullScreenWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _movieView->setGeometry(rect());
}

void CNFullScreenWindow::closeEvent(QCloseEvent* event) {
    // Closing the window (by the window manager) quits the player in order.
    event->ignore();
    platform::Application::shared()->terminate();
}
