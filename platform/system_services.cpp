#include "platform/system_services.h"

#include "platform/log.h"
#include "platform/run_loop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr double kActivityInterval = 20.0;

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
    static double last = -1e9;
    static bool reportedMissing = false;
    const double t = now();
    if (t - last < kActivityInterval) return;
    last = t;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.ScreenSaver"))) {
        if (!reportedMissing) {
            reportedMissing = true;
            CN_TRACE(QStringLiteral(
                "SystemServices: no screen saver service on the session bus; the display is not "
                "kept awake."));
        }
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("SimulateUserActivity"));
    bus.asyncCall(call);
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

}  // namespace platform
