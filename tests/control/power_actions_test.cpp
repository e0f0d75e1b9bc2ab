// The power requests against a stand-in login manager on a private bus.

#include "control/power_actions.h"

#include "support/fake_logind.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::FakeLogind;
using testing_support::LogCapture;
using testing_support::PrivateBus;

// Checks that a power request becomes a single call on the login manager and that the answer comes
// back as a bool. Each test starts its own bus and is skipped if that does not run. The first puts
// FakeLogind on it and reads the calls recorded there; the second leaves the bus without one.
TEST(PowerActions, EachRequestAsksTheLoginManagerOnceAndAnswersItsVerdict) {
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon";
    FakeLogind logind(bus.address());
    ASSERT_TRUE(logind.isRunning());

    struct Case {
        const char* name;
        std::function<bool()> request;
        QString call;
    };
    const Case cases[] = {
        {"sleep", &CNPowerActions::sleep, QStringLiteral("Suspend(false)")},
        {"restart", &CNPowerActions::restart, QStringLiteral("Reboot(false)")},
        {"shutDown", &CNPowerActions::shutDown, QStringLiteral("PowerOff(false)")},
        {"logOut", &CNPowerActions::logOut, QStringLiteral("Terminate()")},
    };
    for (const Case& c : cases) {
        // The record keeps growing over the loop, so only calls past this mark are compared; a
        // repeated call would fail too.
        const qsizetype before = logind.calls().size();
        EXPECT_TRUE(c.request()) << c.name;
        EXPECT_EQ(logind.calls().mid(before), QStringList{c.call}) << c.name;
    }

    // A refusal (the user may not reboot) is answered false, with the reason in the log.
    LogCapture log;
    logind.refuse(QStringLiteral("Reboot"));
    EXPECT_FALSE(CNPowerActions::restart());
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR: SystemServices: the login manager refused Reboot")))
        << log.lines().join('\n').toStdString();
    // The opposite sense to the bool functions: a refusal gives a nonzero result here.
    EXPECT_NE(CNPowerActions::sendPowerRequest(platform::PowerRequest::Reboot), 0);
    EXPECT_TRUE(CNPowerActions::sleep()) << "one refusal does not spoil the others";
}

TEST(PowerActions, WithoutALoginManagerEveryRequestFails) {
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon";
    LogCapture log;
    EXPECT_FALSE(CNPowerActions::sleep());
    EXPECT_FALSE(CNPowerActions::logOut());
    // One error for each of the two failed requests.
    EXPECT_EQ(log.count(QStringLiteral("ERROR: SystemServices: ")), 2)
        << log.lines().join('\n').toStdString();
}
