// A version check waiting for its server on a real X server: the keys typed meanwhile wait
// too, and reach the player once the check has ended.

#include "app/app_controller.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "app/version_check.h"
#include "platform/core/property_list.h"
#include "platform/core/run_loop.h"
#include "playback/full_screen_window.h"

#include "support/http_test_server.h"
#include "support/on_screen_player.h"
#include "support/scripted_alerts.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using testing_support::waitUntil;

namespace {

// Counts the key presses the application delivers, and calls `onMove` when `marker` is moved.
class KeyCounter : public QObject {
  public:
    int presses = 0;
    QWindow* marker = nullptr;
    std::function<void()> onMove;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && qobject_cast<QWindow*>(watched)) ++presses;
        if (event->type() == QEvent::Move && watched == marker && onMove) std::exchange(onMove, nullptr)();
        return false;
    }
};

}  // namespace

TEST(VersionCheckOnX, KeysTypedWhileTheCheckWaitsArriveAfterIt) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) GTEST_SKIP() << "needs xdotool";

    testing_support::OnScreenPlayer player;
    testing_support::HttpTestServer server;
    ASSERT_TRUE(server.listen());
    const QString path = QStringLiteral("/cinelle/versiondata.plist");
    server.serve(path, testing_support::HttpTestServer::Response{200, "", {}, true, true});
    player.defaults()->setObject(QVariantList{server.url(QStringLiteral("/"))}, CNMirrorsKey);
    {
        player.load({});
        CNAppController& app = *player.app();
        auto alerts = std::make_shared<testing_support::ScriptedAlerts>();
        app.versionCheck()->services().alerts = alerts;
        // A small window of the test's own, which takes no keys: moving it through the X server
        // after the key brings an event that is not user input, which the wait delivers.
        QWindow marker;
        marker.setFlags(Qt::Tool | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
        marker.setGeometry(0, 0, 8, 8);
        marker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&marker, 30000));
        ASSERT_TRUE(player.show());

        KeyCounter keys;
        keys.marker = &marker;
        qApp->installEventFilter(&keys);
        int pressesDuringTheWait = -1;
        // While the check waits: type a key, then move the marker. Once the marker's move has
        // been delivered, the X server and Qt have had the key for as long as it took, and it
        // was not delivered: look, and only then let the server answer.
        keys.onMove = [&] {
            pressesDuringTheWait = keys.presses;
            const QVariantMap release{{QStringLiteral("Version"), QStringLiteral("1.0")},
                                      {QStringLiteral("Build"), QVariant::fromValue<qint64>(1)},
                                      {QStringLiteral("Page"), QStringLiteral("x")}};
            server.serve(path, platform::serializePropertyList(
                                   QVariantMap{{QStringLiteral("org.cinelle.player"),
                                                QVariantMap{{QStringLiteral("Release"), release}}}}));
            server.answerHeld();
        };
        auto type = platform::Timer::scheduledTimer(0, false, [&](platform::Timer&) {
            QProcess::execute(xdotool, {QStringLiteral("key"), QStringLiteral("x")});
            QProcess::execute(xdotool, {QStringLiteral("windowmove"), QString::number(marker.winId()),
                                        QStringLiteral("20"), QStringLiteral("20")});
        });
        app.checkLatestVersion(&player.store());
        EXPECT_EQ(pressesDuringTheWait, 0);
        EXPECT_EQ(alerts->titles(), QStringList{QStringLiteral("YouHaveLatestVersionMessage")});
        EXPECT_TRUE(waitUntil([&] { return keys.presses >= 1; }, 30));
        qApp->removeEventFilter(&keys);
    }
}
