#include "platform/system/system_services.h"

#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/core/run_loop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

namespace platform {
namespace {

// How often a missing screen saver service is looked for again, and how long the display is
// kept awake after the last activity (a paused movie lets the screen saver work again).
constexpr double kServiceRetryInterval = 20.0;
constexpr double kReleaseAfter = 30.0;

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The screen saver inhibition held on the user's behalf. One request at a time: `generation`
// tells a reply that arrives after its request was given up, whose cookie is handed back.
struct Inhibition {
    bool requested = false;
    bool held = false;
    uint cookie = 0;
    unsigned generation = 0;
    double lastActivity = 0;
    double lastServiceCheck = -1e9;
    bool reportedMissing = false;
    std::shared_ptr<Timer> releaseTimer;
};

Inhibition& inhibition() {
    static Inhibition state;
    return state;
}

void unInhibit(uint cookie) {
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                                       kScreenSaverService, QStringLiteral("UnInhibit"));
    call << cookie;
    QDBusConnection::sessionBus().asyncCall(call);
}

void releaseWhenIdle() {
    Inhibition& s = inhibition();
    const double due = s.lastActivity + kReleaseAfter;
    if (now() < due) {
        s.releaseTimer = Timer::scheduledTimer(due - now(), false, [](Timer&) { releaseWhenIdle(); });
        return;
    }
    s.releaseTimer.reset();
    if (s.held) unInhibit(s.cookie);
    CN_TRACE(QStringLiteral("SystemServices: no activity for %1 s; the screen saver may run again.")
                 .arg(kReleaseAfter));
    s.held = false;
    s.requested = false;
    s.cookie = 0;
    ++s.generation;
}

QString& systemRoot() {
    static QString root;
    return root;
}

const QString kLoginService = QStringLiteral("org.freedesktop.login1");
const QString kLoginManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kLoginManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
// The caller's own session.
const QString kLoginSessionPath = QStringLiteral("/org/freedesktop/login1/session/auto");
const QString kLoginSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
// A power request is answered at once; the login manager only queues the job. The calls do not
// wait for the answer: a login manager that never answers holds up nothing.
constexpr int kLoginCallTimeoutMs = 25000;

// The backlight to use: the firmware's interface before the platform's before a raw one, each
// kind in name order.
QString backlightDevice() {
    const QDir dir(systemPath(QStringLiteral("/sys/class/backlight")));
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    static const QStringList kinds = {QStringLiteral("firmware"), QStringLiteral("platform"),
                                      QStringLiteral("raw")};
    QString best;
    qsizetype bestRank = kinds.size() + 1;
    for (const QString& entry : entries) {
        QFile typeFile(dir.absoluteFilePath(entry) + QStringLiteral("/type"));
        const QString type =
            typeFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(typeFile.readAll()).trimmed() : QString();
        qsizetype rank = kinds.indexOf(type);
        if (rank < 0) rank = kinds.size();
        if (rank < bestRank) {
            best = dir.absoluteFilePath(entry);
            bestRank = rank;
        }
    }
    return best;
}

// The number in a sysfs file, or a negative error number.
long readNumber(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return f.error() == QFileDevice::PermissionsError ? -EACCES : -ENOENT;
    bool ok = false;
    const long v = f.readAll().trimmed().toLong(&ok);
    return ok ? v : -EINVAL;
}

QDBusMessage loginCall(const QString& path, const QString& interface, const QString& method,
                       const QList<QVariant>& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(kLoginService, path, interface, method);
    call.setArguments(arguments);
    call.setInteractiveAuthorizationAllowed(false);
    return call;
}

// Whether the login manager is on the system bus (asked of the bus itself, which answers at once).
bool loginManagerPresent(const QDBusConnection& bus) {
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kLoginService);
}

// Calls the login manager without waiting: `answer` hears 0 when it answered without an error,
// else -1 and the reason (logged unless `quietWhenAbsent` and there is no login manager).
void callLoginManager(const QDBusMessage& call, bool quietWhenAbsent, const LoginAnswer& answer) {
    const QString member = call.member();
    auto answerLater = [answer](int code, const QString& reason) {
        if (answer) QTimer::singleShot(0, [answer, code, reason] { answer(code, reason); });
    };
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!loginManagerPresent(bus)) {
        if (!quietWhenAbsent)
            CN_ERROR(
                QStringLiteral("SystemServices: no login manager on the system bus for %1.").arg(member));
        answerLater(-1, QStringLiteral("no login manager"));
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kLoginCallTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [member, answer](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         const QDBusPendingReply<> reply = *w;
                         if (!reply.isError()) {
                             if (answer) answer(0, QString());
                             return;
                         }
                         CN_ERROR(QStringLiteral("SystemServices: the login manager refused %1: %2")
                                      .arg(member, reply.error().message()));
                         if (answer) answer(-1, reply.error().message());
                     });
}

// Writes `value` into the backlight's brightness file; 0 or the failure's code (logged).
int writeBrightnessFile(const QString& device, uint value) {
    QFile file(device + QStringLiteral("/brightness"));
    if (!file.open(QIODevice::WriteOnly)) {
        CN_ERROR(
            QStringLiteral("SystemServices: cannot write %1: %2").arg(file.fileName(), file.errorString()));
        return file.error() == QFileDevice::PermissionsError ? EACCES : EIO;
    }
    if (file.write(QByteArray::number(value) + '\n') < 0 || !file.flush()) {
        CN_ERROR(
            QStringLiteral("SystemServices: cannot write %1: %2").arg(file.fileName(), file.errorString()));
        return EIO;
    }
    return 0;
}

}  // namespace

void reportUserActivity() {
    Inhibition& s = inhibition();
    const double t = now();
    s.lastActivity = t;
    if (s.requested) return;  // held or on its way: once per frame this is all there is to do
    if (t - s.lastServiceCheck < kServiceRetryInterval) return;
    s.lastServiceCheck = t;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(kScreenSaverService)) {
        if (!s.reportedMissing) {
            s.reportedMissing = true;
            CN_TRACE(QStringLiteral(
                "SystemServices: no screen saver service on the session bus; the display is not "
                "kept awake."));
        }
        return;
    }
    s.requested = true;
    const unsigned generation = ++s.generation;
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath,
                                                       kScreenSaverService, QStringLiteral("Inhibit"));
    call << QStringLiteral("Cinelle")
         << CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Playing a movie"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher, [generation](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<uint> reply = *w;
            Inhibition& st = inhibition();
            if (reply.isError()) {
                log(QStringLiteral("ERROR: SystemServices: the screen saver refused to be inhibited: %1")
                        .arg(reply.error().message()));
                if (generation == st.generation) st.requested = false;
                return;
            }
            if (generation != st.generation) {
                unInhibit(reply.value());  // given up meanwhile
                return;
            }
            st.cookie = reply.value();
            st.held = true;
        });
    if (!s.releaseTimer)
        s.releaseTimer = Timer::scheduledTimer(kReleaseAfter, false, [](Timer&) { releaseWhenIdle(); });
}

void setSystemRootForTesting(const QString& root) {
    systemRoot() = root;
}

QString systemPath(const QString& absolute) {
    return systemRoot().isEmpty() ? absolute : systemRoot() + absolute;
}

int readBacklightBrightness(float& brightness) {
    const QString device = backlightDevice();
    if (device.isEmpty()) return -1;
    const long value = readNumber(device + QStringLiteral("/brightness"));
    const long max = readNumber(device + QStringLiteral("/max_brightness"));
    if (value < 0) return static_cast<int>(-value);
    if (max < 0) return static_cast<int>(-max);
    if (max == 0) return EINVAL;
    brightness = std::clamp(static_cast<float>(value) / static_cast<float>(max), 0.0f, 1.0f);
    return 0;
}

int writeBacklightBrightness(float brightness, LoginAnswer done) {
    const QString device = backlightDevice();
    if (device.isEmpty()) return -1;
    const long max = readNumber(device + QStringLiteral("/max_brightness"));
    if (max <= 0) return max < 0 ? static_cast<int>(-max) : EINVAL;
    const auto value =
        static_cast<uint>(std::lround(std::clamp(brightness, 0.0f, 1.0f) * static_cast<float>(max)));
    // The login manager lets the user of the session set it without special rights; without one
    // the file is written where that is allowed.
    if (!loginManagerPresent(QDBusConnection::systemBus())) return writeBrightnessFile(device, value);
    const QDBusMessage call =
        loginCall(kLoginSessionPath, kLoginSessionInterface, QStringLiteral("SetBrightness"),
                  {QStringLiteral("backlight"), QFileInfo(device).fileName(), value});
    callLoginManager(call, true, [device, value, done](int code, const QString& reason) {
        if (code != 0) code = writeBrightnessFile(device, value);
        if (done) done(code, code == 0 ? QString() : reason);
    });
    return 0;
}

void requestPower(PowerRequest request, LoginAnswer answer) {
    QDBusMessage call;
    switch (request) {
        case PowerRequest::Suspend:
            call = loginCall(kLoginManagerPath, kLoginManagerInterface, QStringLiteral("Suspend"), {false});
            break;
        case PowerRequest::Reboot:
            call = loginCall(kLoginManagerPath, kLoginManagerInterface, QStringLiteral("Reboot"), {false});
            break;
        case PowerRequest::PowerOff:
            call = loginCall(kLoginManagerPath, kLoginManagerInterface, QStringLiteral("PowerOff"), {false});
            break;
        case PowerRequest::TerminateSession:
            call = loginCall(kLoginSessionPath, kLoginSessionInterface, QStringLiteral("Terminate"), {});
            break;
    }
    callLoginManager(call, false, answer);
}

}  // namespace platform
