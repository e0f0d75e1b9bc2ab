#include "support/fake_logind.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QMutexLocker>

#include <cstdlib>

namespace testing_support {
namespace {

// Connecting and disconnecting must use the same name, since Qt finds the connection by it.
const QString kConnectionName = QStringLiteral("fake-logind");

QString boolText(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

class FakeManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
  public:
    explicit FakeManager(FakeLogind* owner) : _owner(owner) {}

  public slots:
    void Suspend(bool interactive) { answer(QStringLiteral("Suspend(%1)").arg(boolText(interactive))); }
    void Reboot(bool interactive) { answer(QStringLiteral("Reboot(%1)").arg(boolText(interactive))); }
    void PowerOff(bool interactive) { answer(QStringLiteral("PowerOff(%1)").arg(boolText(interactive))); }

  private:
    void answer(const QString& call) {
        const bool allowed = _owner->record(call);
        // A held call is never answered, as by a login manager that hangs.
        if (_owner->isHeld(call)) {
            setDelayedReply(true);
            return;
        }
        if (!allowed) sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Not allowed in this test."));
    }
    FakeLogind* _owner;
};

class FakeSession : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
  public:
    explicit FakeSession(FakeLogind* owner) : _owner(owner) {}

  public slots:
    void SetBrightness(const QString& subsystem, const QString& name, uint brightness) {
        // The two strings are filled in one pass, so a percent sign in the first cannot catch the
        // second.
        answer(QStringLiteral("SetBrightness(%1, %2, %3)").arg(subsystem, name).arg(brightness));
    }
    void Terminate() { answer(QStringLiteral("Terminate()")); }

  private:
    void answer(const QString& call) {
        const bool allowed = _owner->record(call);
        // A held call is never answered, as by a login manager that hangs.
        if (_owner->isHeld(call)) {
            setDelayedReply(true);
            return;
        }
        if (!allowed) sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Not allowed in this test."));
    }
    FakeLogind* _owner;
};

}  // namespace

PrivateBus::PrivateBus(bool asSession) {
    // Without forking, the daemon stays this object's child process, so the destructor's kill
    // reaches it.
    _daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
    // On a timeout the address stays empty, which is what isRunning() reports as not running.
    if (!_daemon.waitForStarted(5000) || !_daemon.waitForReadyRead(5000)) return;
    _address = QString::fromUtf8(_daemon.readLine().trimmed());
    if (_address.isEmpty()) return;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", _address.toUtf8().constData(), 1);
    if (asSession) setenv("DBUS_SESSION_BUS_ADDRESS", _address.toUtf8().constData(), 1);
}

PrivateBus::~PrivateBus() {
    _daemon.kill();
    _daemon.waitForFinished(2000);
}

FakeLogind::FakeLogind(const QString& busAddress) {
    _thread.start();
    QObject* context = new QObject;
    context->moveToThread(&_thread);
    // Blocks until the lambda has finished, so _running is settled when the constructor returns.
    // The bus objects are created inside it to belong to this thread, where their slots then run.
    QMetaObject::invokeMethod(
        context,
        [this, busAddress, context] {
            QDBusConnection bus = QDBusConnection::connectToBus(busAddress, kConnectionName);
            _manager = new FakeManager(this);
            _session = new FakeSession(this);
            _running = bus.isConnected() &&
                       bus.registerObject(QStringLiteral("/org/freedesktop/login1"), _manager,
                                          QDBusConnection::ExportAllSlots) &&
                       bus.registerObject(QStringLiteral("/org/freedesktop/login1/session/auto"), _session,
                                          QDBusConnection::ExportAllSlots) &&
                       bus.registerService(QStringLiteral("org.freedesktop.login1"));
            delete context;
        },
        Qt::BlockingQueuedConnection);
}

FakeLogind::~FakeLogind() {
    // The connection goes before the objects it exports, and on their own thread, so no call can
    // be running in them as they are deleted.
    QMetaObject::invokeMethod(
        _manager,
        [this] {
            QDBusConnection::disconnectFromBus(kConnectionName);
            delete _manager;
            delete _session;
        },
        Qt::BlockingQueuedConnection);
    _thread.quit();
    _thread.wait();
}

QStringList FakeLogind::calls() const {
    QMutexLocker lock(&_mutex);
    return _calls;
}

void FakeLogind::refuse(const QString& member) {
    QMutexLocker lock(&_mutex);
    _refused.insert(member);
}

void FakeLogind::hold(const QString& member) {
    QMutexLocker lock(&_mutex);
    _held.insert(member);
}

bool FakeLogind::isHeld(const QString& call) const {
    QMutexLocker lock(&_mutex);
    return _held.contains(call.section(QLatin1Char('('), 0, 0));
}

bool FakeLogind::record(const QString& call) {
    QMutexLocker lock(&_mutex);
    _calls << call;
    // Refusals match the bare member name: "Suspend(false)" is cut at the bracket to "Suspend".
    return !_refused.contains(call.section(QLatin1Char('('), 0, 0));
}

}  // namespace testing_support

#include "fake_logind.moc"
