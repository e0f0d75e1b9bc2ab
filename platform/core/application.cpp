#include "platform/core/application.h"

#include "platform/core/log.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>

namespace platform {
namespace {
int gSignalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    if (gSignalPipe[1] >= 0) (void)!::write(gSignalPipe[1], &c, 1);
}
}  // namespace

Application* Application::shared() {
    static Application* app = new Application;
    return app;
}

Application::Application() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (gui) {
        _active = gui->applicationState() == Qt::ApplicationActive;
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { applicationStateChanged(state); });
        connect(gui, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
            connect(s, &QScreen::geometryChanged, this, &Application::screensChanged);
            screensChanged();
        });
        connect(gui, &QGuiApplication::screenRemoved, this, &Application::screensChanged);
        connect(gui, &QGuiApplication::primaryScreenChanged, this, &Application::screensChanged);
        for (QScreen* s : QGuiApplication::screens())
            connect(s, &QScreen::geometryChanged, this, &Application::screensChanged);
    }
}

void Application::installSignalHandlers() {
    if (gSignalPipe[0] >= 0) return;
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(gSignalPipe[0], buffer, sizeof buffer) > 0) {
        }
        log(QStringLiteral("Application: termination signal received."));
        terminate();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

int Application::run(const QStringList& launchFiles, const QStringList& launchURLs) {
    installSignalHandlers();
    if (_delegate) {
        _delegate->applicationWillFinishLaunching();
        for (const QString& path : launchFiles) _delegate->applicationOpenFile(path);
        if (!launchURLs.isEmpty()) _delegate->applicationOpenURLStrings(launchURLs);
        _delegate->applicationDidFinishLaunching();
    }
    if (_terminating) return 0;
    return QCoreApplication::exec();
}

void Application::openFiles(const QStringList& paths, const QStringList& urls) {
    if (!_delegate) return;
    if (!paths.isEmpty()) _delegate->applicationOpenFiles(paths);
    if (!urls.isEmpty()) _delegate->applicationOpenURLStrings(urls);
}

void Application::applicationStateChanged(int state) {
    const bool active = state == Qt::ApplicationActive;
    if (active == _active || _terminating) return;
    _active = active;
    if (!_delegate) return;
    if (active) {
        _delegate->applicationWillBecomeActive();
        _delegate->applicationDidBecomeActive();
    } else {
        _delegate->applicationWillResignActive();
    }
}

void Application::screensChanged() {
    if (_delegate && !_terminating) _delegate->applicationDidChangeScreenParameters();
}

void Application::terminate() {
    if (_terminating || _terminateRequested) return;
    if (_modalSessions > 0) {
        if (!_quitAfterModal) log(QStringLiteral("Application: closing the open dialogs before quitting."));
        _quitAfterModal = true;
        closeModalSessions();
        return;
    }
    _quitAfterModal = false;
    const auto reply =
        _delegate ? _delegate->applicationShouldTerminate() : ApplicationDelegate::TerminateNow;
    if (reply == ApplicationDelegate::TerminateCancel) return;
    if (reply == ApplicationDelegate::TerminateNow) {
        finishTerminating();
        return;
    }
    _terminateRequested = true;
    // A reply that never comes must not keep the player alive.
    _terminateWatchdog = new QTimer(this);
    _terminateWatchdog->setSingleShot(true);
    connect(_terminateWatchdog, &QTimer::timeout, this, [this] {
        log(QStringLiteral("ERROR: Application: no reply to the termination request; quitting anyway."));
        replyToApplicationShouldTerminate(true);
    });
    _terminateWatchdog->start(kTerminateLaterTimeoutMs);
}

void Application::replyToApplicationShouldTerminate(bool shouldTerminate) {
    if (!_terminateRequested) return;
    _terminateRequested = false;
    if (_terminateWatchdog) {
        _terminateWatchdog->stop();
        _terminateWatchdog->deleteLater();
        _terminateWatchdog = nullptr;
    }
    if (shouldTerminate) finishTerminating();
}

void Application::finishTerminating() {
    if (_terminating) return;
    _terminating = true;
    if (_delegate) _delegate->applicationWillTerminate();
    QCoreApplication::exit(0);
}

std::optional<int> Application::runModalDialog(QDialog* dialog) {
    if (!dialog || isQuitting()) return std::nullopt;
    ++_modalSessions;
    _modalDialogs.emplace_back(dialog);
    const int result = dialog->exec();
    std::erase_if(_modalDialogs, [dialog](const QPointer<QDialog>& d) { return !d || d == dialog; });
    const bool closedByQuit = _quitAfterModal;
    endModalSession();
    if (closedByQuit) return std::nullopt;
    return result;
}

void Application::closeModalSessions() {
    // Each dialog's exec returns once control is back in its loop; the innermost first.
    for (auto it = _modalDialogs.rbegin(); it != _modalDialogs.rend(); ++it) {
        if (QDialog* dialog = it->data()) dialog->reject();
    }
    if (_modalLoop) _modalLoop->exit(0);
}

void Application::endModalSession() {
    --_modalSessions;
    if (!_quitAfterModal) return;
    if (_modalSessions > 0) {
        closeModalSessions();  // the next one out, now that the inner one has returned
        return;
    }
    // On a later pass, once the code that opened the sessions has returned to the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!_quitAfterModal) return;
            if (_modalSessions > 0) {
                closeModalSessions();
                return;
            }
            _quitAfterModal = false;
            terminate();
        },
        Qt::QueuedConnection);
}

int Application::runModalForWindow(QWidget* window) {
    if (!window || isQuitting()) return 0;
    QPointer<QWidget> guard(window);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    window->raise();
    window->activateWindow();
    QEventLoop loop;
    QEventLoop* outer = _modalLoop;
    _modalLoop = &loop;
    _modalCode = 0;
    ++_modalSessions;
    loop.exec(QEventLoop::DialogExec);
    _modalLoop = outer;
    if (guard) guard->hide();
    const int code = _quitAfterModal ? 0 : _modalCode;
    endModalSession();
    return code;
}

void Application::stopModalWithCode(int code) {
    _modalCode = code;
    if (_modalLoop) _modalLoop->exit(code);
}

}  // namespace platform
