#pragma once
// The application object: launch sequence, files to open, activation, screen changes, modal
// runs and the terminate handshake (the delegate may answer "later" and reply once it is done).
//
// Modal sessions: every alert, message box and file dialog runs through runModalDialog, and a
// window run by runModalForWindow counts as one too. A quit requested while a session is open
// closes every open session as cancelled and waits until the code that opened them has unwound
// (the next pass of the event loop with none open); only then is the delegate asked and the
// termination carried out, so nothing is released while a caller up the stack still uses it.
// While such a quit is pending, and once termination has begun, no new session opens.

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QEventLoop;
class QTimer;
class QWidget;

namespace platform {

class ApplicationDelegate {
  public:
    enum TerminateReply { TerminateCancel = 0, TerminateNow = 1, TerminateLater = 2 };
    virtual ~ApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching() {}
    virtual void applicationDidFinishLaunching() {}
    // One call per file of an open request; the calls of one request come in one go.
    virtual bool applicationOpenFile(const QString& path) = 0;
    // The files of one open request from another invocation of the program.
    virtual void applicationOpenFiles(const QStringList& paths) {
        for (const QString& p : paths) applicationOpenFile(p);
    }
    // URLs (not file paths) given on the command line.
    virtual void applicationOpenURLStrings(const QStringList& urls) { (void)urls; }
    virtual void applicationWillBecomeActive() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationDidChangeScreenParameters() {}
    virtual TerminateReply applicationShouldTerminate() { return TerminateNow; }
    virtual void applicationWillTerminate() {}
};

class Application : public QObject {
    Q_OBJECT
  public:
    // The one application: a process-wide service any layer may reach (docs/architecture.md).
    static Application* shared();

    void setDelegate(ApplicationDelegate* delegate) { _delegate = delegate; }
    ApplicationDelegate* delegate() const { return _delegate; }

    // Runs the launch sequence (will finish launching, the launch files, did finish launching)
    // and then the event loop until termination. Returns the exit code.
    int run(const QStringList& launchFiles, const QStringList& launchURLs = {});
    // Asks the delegate whether to quit; quits at once, never, or when it replies.
    // Asks the delegate whether to quit; quits at once, never, or when it replies. While a modal
    // session is open the request closes the sessions first and is carried out afterwards.
    void terminate();
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    bool isTerminating() const { return _terminating; }
    // A quit waits for the modal sessions to unwind, or termination is under way.
    bool isQuitting() const { return _quitAfterModal || _terminateRequested || _terminating; }
    bool isActive() const { return _active; }

    // Files handed over by another invocation (one request).
    void openFiles(const QStringList& paths, const QStringList& urls = {});

    // Runs `dialog` modally (its own exec). The dialog's result, or nothing when the session was
    // refused (a quit is under way) or closed by a quit: the caller then takes it as cancelled.
    std::optional<int> runModalDialog(QDialog* dialog);
    // Number of modal sessions open (nested ones included).
    int modalSessionCount() const { return _modalSessions; }

    // Runs `window` application-modally until stopModal; returns the stop code (0 when a quit
    // closed it or refused to open it).
    int runModalForWindow(QWidget* window);
    void stopModal() { stopModalWithCode(0); }
    void stopModalWithCode(int code);

    // Seconds the application waits for a "terminate later" reply before quitting anyway.
    static constexpr int kTerminateLaterTimeoutMs = 5000;

  private:
    Application();
    void applicationStateChanged(int state);
    void screensChanged();
    void finishTerminating();
    void installSignalHandlers();
    void endModalSession();
    void closeModalSessions();

    ApplicationDelegate* _delegate = nullptr;
    bool _active = false;
    bool _terminating = false;
    bool _terminateRequested = false;
    QTimer* _terminateWatchdog = nullptr;
    QEventLoop* _modalLoop = nullptr;
    int _modalCode = 0;
    int _modalSessions = 0;
    std::vector<QPointer<QDialog>> _modalDialogs;
    // A quit came while a modal session was open; it runs once they have all unwound.
    bool _quitAfterModal = false;
};

}  // namespace platform
