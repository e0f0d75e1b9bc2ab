// Keeping the display awake: a private session bus with a stand-in screen saver service.

#include "platform/system/system_services.h"
#include "platform/core/run_loop.h"

#include "support/test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>

using testing_support::waitUntil;

namespace {

// Plays the screen saver on the bus and logs what it is asked: the class info names the D-Bus
// interface, and ExportAllSlots turns the slots into its methods.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
  public:
    QStringList inhibitors;
    QList<uint> released;
    // Raised before it is returned, so the first cookie is 42 and the second 43.
    uint nextCookie = 41;

  public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        inhibitors << application + QStringLiteral(": ") + reason;
        return ++nextCookie;
    }
    void UnInhibit(uint cookie) { released << cookie; }
};

// A round trip from the connection to itself through the bus: a call it sent before has
// reached the stand-in by the end (a later event for "nothing more comes").
void busRoundTrip(QDBusConnection& bus) {
    const QDBusPendingCall ping = bus.asyncCall(
        QDBusMessage::createMethodCall(bus.baseService(), QStringLiteral("/"),
                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    waitUntil([&] { return ping.isFinished(); }, testing_support::kEventDeadline);
    testing_support::runEventLoopPasses();
}

}  // namespace

TEST(SystemServices, MovieActivityInhibitsTheScreenSaverUntilItStops) {
    // A session bus of this test's own, before anything in the process has used one.
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(30000)) GTEST_SKIP() << "no dbus-daemon";
    ASSERT_TRUE(daemon.waitForReadyRead(30000));
    const QByteArray address = daemon.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);

    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    FakeScreenSaver saver;
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

    platform::RunLoop::setManualClock(true);
    platform::reportUserActivity();
    ASSERT_TRUE(waitUntil([&] { return !saver.inhibitors.isEmpty(); }, testing_support::kEventDeadline));
    EXPECT_EQ(saver.inhibitors, QStringList{QStringLiteral("Cinelle: Playing a movie")});

    // Every frame reports; one inhibition covers them all.
    for (int frame = 0; frame < 100; ++frame) {
        platform::RunLoop::advance(0.5);
        platform::reportUserActivity();
    }
    busRoundTrip(bus);
    EXPECT_EQ(saver.inhibitors.size(), 1);
    EXPECT_TRUE(saver.released.isEmpty());

    // Paused: 30 seconds after the last frame the screen saver gets its way again.
    platform::RunLoop::advance(29);
    busRoundTrip(bus);
    EXPECT_TRUE(saver.released.isEmpty());
    platform::RunLoop::advance(2);
    ASSERT_TRUE(waitUntil([&] { return !saver.released.isEmpty(); }, testing_support::kEventDeadline));
    EXPECT_EQ(saver.released, QList<uint>{42});

    // Playing again inhibits again.
    platform::reportUserActivity();
    ASSERT_TRUE(waitUntil([&] { return saver.inhibitors.size() == 2; }, testing_support::kEventDeadline));
    platform::RunLoop::setManualClock(false);

    bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    daemon.kill();
    daemon.waitForFinished(30000);
}

#include "system_services_test.moc"
