#include "platform/system_services.h"

#include "platform/log.h"
#include "platform/run_loop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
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
    // True from the sending of Inhibit until a release or an error reply; `held` follows only when
    // the reply brings a cookie, and `cookie` means something only while `held` is true.
    bool requested = false;
    bool held = false;
    uint cookie = 0;
    unsigned generation = 0;
    double lastActivity = 0;
    // Far enough in the past that the first report of activity passes the retry interval at once.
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
    // Activity does not move the timer; it only updates lastActivity, and the timer sets itself
    // again for what remains. With activity last reported at 25 s, a timer firing at 30 s finds 55
    // s due and waits 25 s more.
    if (now() < due) {
        s.releaseTimer = Timer::scheduledTimer(due - now(), false, [](Timer&) { releaseWhenIdle(); });
        return;
    }
    // An empty pointer is what lets the next request in reportUserActivity start a new timer.
    s.releaseTimer.reset();
    if (s.held) unInhibit(s.cookie);
    CN_TRACE(QStringLiteral("SystemServices: no activity for %1 s; the screen saver may run again.")
                 .arg(kReleaseAfter));
    s.held = false;
    s.requested = false;
    s.cookie = 0;
    // If the Inhibit reply is still on its way there is no cookie to return yet. The new number
    // makes that reply count as outdated, and its handler then gives the cookie back.
    ++s.generation;
}

QString firstBacklight() {
    const QDir dir(QStringLiteral("/sys/class/backlight"));
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return entries.isEmpty() ? QString() : dir.absoluteFilePath(entries.first());
}

long readNumber(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    bool ok = false;
    const long v = f.readAll().trimmed().toLong(&ok);
    return ok ? v : -1;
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
    call << QStringLiteral("Cinelle") << QStringLiteral("Playing a movie");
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

float screenBrightness(int) {
    const QString device = firstBacklight();
    if (device.isEmpty()) return 1.0f;
    const long value = readNumber(device + QStringLiteral("/brightness"));
    const long max = readNumber(device + QStringLiteral("/max_brightness"));
    if (value < 0 || max <= 0) return 1.0f;
    return std::clamp(static_cast<float>(value) / static_cast<float>(max), 0.0f, 1.0f);
}

bool setScreenBrightness(int, float brightness) {
    const QString device = firstBacklight();
    if (device.isEmpty()) return false;
    const long max = readNumber(device + QStringLiteral("/max_brightness"));
    if (max <= 0) return false;
    const unsigned value = static_cast<unsigned>(std::lround(std::clamp(brightness, 0.0f, 1.0f) * max));
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/auto"),
        QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"));
    call << QStringLiteral("backlight") << QFileInfo(device).fileName() << value;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        log(QStringLiteral("ERROR: SystemServices: cannot set the brightness: %1").arg(reply.errorMessage()));
        return false;
    }
    return true;
}

bool requestSleep() {
    logAlways(QStringLiteral("SystemServices: sleep requested; this build does not suspend the computer."));
    return false;
}

}  // namespace platform
