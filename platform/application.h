#pragma once
// The application object: launch sequence, files to open, activation, screen changes, modal
// runs and the terminate handshake (the delegate may answer "later" and reply once it is done).

#include <QObject>
#include <QStringList>

#include <memory>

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
    static Application* shared();

    void setDelegate(ApplicationDelegate* delegate) { _delegate = delegate; }
    ApplicationDelegate* delegate() const { return _delegate; }

    // Runs the launch sequence (will finish launching, the launch files, did finish launching)
    // and then the event loop until termination. Returns the exit code.
    int run(const QStringList& launchFiles, const QStringList& launchURLs = {});
    // Asks the delegate whether to quit; quits at once, never, or when it replies.
    void terminate();
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    bool isTerminating() const { return _terminating; }
    bool isActive() const { return _active; }

    // Files handed over by another invocation (one request).
    void openFiles(const QStringList& paths, const QStringList& urls = {});

    // Runs `window` application-modally until stopModal; returns the stop code.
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

    ApplicationDelegate* _delegate = nullptr;
    bool _active = false;
    bool _terminating = false;
    bool _terminateRequested = false;
    QTimer* _terminateWatchdog = nullptr;
    QEventLoop* _modalLoop = nullptr;
    int _modalCode = 0;
};

}  // namespace platform
