#pragma once
// A private message bus and a stand-in login manager on it, for the power requests and the
// backlight. The bus is a dbus-daemon of the test's own; the program reaches it as its system
// bus. The login manager answers on a thread of its own, since the program waits for its
// answers on the main thread.

#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <memory>

namespace testing_support {

// A dbus-daemon for this test process, made the system bus (and, with `asSession`, the
// session bus) before anything in the process has used one.
class PrivateBus {
  public:
    explicit PrivateBus(bool asSession = false);
    ~PrivateBus();
    bool isRunning() const { return !_address.isEmpty(); }
    QString address() const { return _address; }

  private:
    QProcess _daemon;
    QString _address;
};

class FakeLogind {
  public:
    explicit FakeLogind(const QString& busAddress);
    ~FakeLogind();
    bool isRunning() const { return _running; }

    // The calls received, as "Member(argument, ...)", e.g. "Suspend(false)".
    QStringList calls() const;
    // Members answered with an access-denied error from now on.
    void refuse(const QString& member);
    // Members never answered from now on.
    void hold(const QString& member);
    bool isHeld(const QString& call) const;

    // Used by the bus objects (on the login manager's thread).
    bool record(const QString& call);

  private:
    QThread _thread;
    bool _running = false;
    mutable QMutex _mutex;
    QStringList _calls;
    QSet<QString> _refused;
    QSet<QString> _held;
    QObject* _manager = nullptr;
    QObject* _session = nullptr;
};

}  // namespace testing_support
