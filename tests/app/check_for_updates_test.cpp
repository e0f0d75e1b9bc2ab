// Cinelle > Check for Updates... is a check the user asked for: with no mirror answering it
// ends with the same alert as the preferences' Check Now.

#include "control/controller_fixture.h"

#include "app/main_menus.h"
#include "app/version_check.h"

#include "support/scripted_alerts.h"

#include <QAction>
#include <QMenu>
#include <QTcpServer>

using control_testing::ControllerTest;

TEST_F(ControllerTest, CheckForUpdatesInTheMenuSaysSoWhenNoMirrorAnswers) {
    // A port nobody listens on: the connection is refused at once.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    defaults()->setObject(QVariantList{QStringLiteral("http://127.0.0.1:%1/").arg(port)}, CNMirrorsKey);
    auto alerts = std::make_shared<testing_support::ScriptedAlerts>();
    app->versionCheck()->services().alerts = alerts;
    QAction* item =
        CNMainMenus::itemWithTitle(app->menus()->applicationMenu(), QStringLiteral("Check for Updates..."));
    ASSERT_TRUE(item);
    item->trigger();
    platform::RunLoop::runPending();
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return !app->versionCheck()->isChecking() && !alerts->shown.isEmpty(); }, 30));
    EXPECT_EQ(alerts->titles(), QStringList{QStringLiteral("CheckNewVersionFailedMessage")});
}
