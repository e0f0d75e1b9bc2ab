// The power requests against a stand-in login manager on a private bus.

#include "control/power_actions.h"

#include "support/fake_logind.h"
#include "support/test_support.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using testing_support::FakeLogind;
using testing_support::LogCapture;
using testing_support::PrivateBus;
using testing_support::waitUntil;

namespace {

using Request = std::function<void(CNPowerActions::Answer)>;

// Sends the request and waits for its answer on the run loop: whether it was accepted, the
// reason when not; none when no answer came.
std::optional<std::pair<bool, QString>> ask(const Request& request) {
    std::optional<std::pair<bool, QString>> answer;
    request([&](bool accepted, const QString& reason) { answer = std::make_pair(accepted, reason); });
    EXPECT_FALSE(answer) << "the answer arrives on the run loop, not during the call";
    waitUntil([&] { return answer.has_value(); }, 30);
    return answer;
}

}  // namespace

TEST(PowerActions, EachRequestAsksTheLoginManagerOnceAndAnswersItsVerdict) {
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon";
    FakeLogind logind(bus.address());
    ASSERT_TRUE(logind.isRunning());

    struct Case {
        const char* name;
        Request request;
        QString call;
    };
    const Case cases[] = {
        {"sleep", &CNPowerActions::sleep, QStringLiteral("Suspend(false)")},
        {"restart", &CNPowerActions::restart, QStringLiteral("Reboot(false)")},
        {"shutDown", &CNPowerActions::shutDown, QStringLiteral("PowerOff(false)")},
        {"logOut", &CNPowerActions::logOut, QStringLiteral("Terminate()")},
    };
    for (const Case& c : cases) {
        const qsizetype before = logind.calls().size();
        const auto answer = ask(c.request);
        ASSERT_TRUE(answer) << c.name;
        EXPECT_TRUE(answer->first) << c.name;
        EXPECT_EQ(logind.calls().mid(before), QStringList{c.call}) << c.name;
    }

    // A refusal (the user may not reboot) is answered false, with the reason in the log.
    LogCapture log;
    logind.refuse(QStringLiteral("Reboot"));
    const auto refused = ask(&CNPowerActions::restart);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->first);
    EXPECT_EQ(refused->second, QStringLiteral("Not allowed in this test."));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR: SystemServices: the login manager refused Reboot")))
        << log.lines().join('\n').toStdString();
    const auto again = ask(&CNPowerActions::sleep);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->first) << "one refusal does not spoil the others";
}

TEST(PowerActions, WithoutALoginManagerEveryRequestFails) {
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon";
    LogCapture log;
    for (const Request& request : {Request(&CNPowerActions::sleep), Request(&CNPowerActions::logOut)}) {
        const auto answer = ask(request);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->first);
        EXPECT_EQ(answer->second, QStringLiteral("no login manager"));
    }
    EXPECT_EQ(log.count(QStringLiteral("ERROR: SystemServices: ")), 2)
        << log.lines().join('\n').toStdString();
}

TEST(PowerActions, ALoginManagerThatNeverAnswersHoldsNothingUp) {
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon";
    FakeLogind logind(bus.address());
    ASSERT_TRUE(logind.isRunning());
    logind.hold(QStringLiteral("Suspend"));
    // The answer may come after the test, when the bus goes: it is kept apart.
    const auto answered = std::make_shared<bool>(false);
    CNPowerActions::sleep([answered](bool, const QString&) { *answered = true; });
    // The request has reached the login manager, which keeps it; the run loop goes on meanwhile.
    ASSERT_TRUE(waitUntil([&] { return logind.calls().contains(QStringLiteral("Suspend(false)")); }, 30));
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_TRUE(waitUntil([&] { return ticked; }, 30));
    EXPECT_FALSE(*answered);
}
