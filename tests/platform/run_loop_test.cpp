#include "platform/core/run_loop.h"
#include "platform/core/notification_center.h"

#include "support/test_support.h"

#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform;

namespace {
// Holds the manual clock for one scope. The destructor switches it back even when a test returns
// early, since the setting is static and would otherwise carry over into later tests.
struct ManualClock {
    ManualClock() { RunLoop::setManualClock(true); }
    ~ManualClock() { RunLoop::setManualClock(false); }
};
}  // namespace

TEST(RunLoop, TimersFireInDateOrderAndCanBeRedatedOrInvalidated) {
    ManualClock clock;
    QStringList fired;
    auto a = Timer::scheduledTimer(1.0, false, [&](Timer&) { fired << QStringLiteral("a"); });
    auto b = Timer::scheduledTimer(0.5, false, [&](Timer&) { fired << QStringLiteral("b"); });
    auto c = Timer::scheduledTimer(0.7, false, [&](Timer&) { fired << QStringLiteral("c"); });
    auto r = Timer::scheduledTimer(0.4, true, [&](Timer&) { fired << QStringLiteral("r"); });
    c->invalidate();
    // The clock has not moved yet, so the dates are now a 0.2, r 0.4 and b 0.5, with c
    // invalidated. Advancing by 0.9 fires a, r, b, then r again at 0.8; its next date, 1.2, is out
    // of reach.
    a->setFireDate(now() + 0.2);  // moved before the others
    RunLoop::advance(0.9);
    EXPECT_EQ(fired, (QStringList{"a", "r", "b", "r"}));
    EXPECT_FALSE(a->isValid());  // one-shot timers end after firing
    EXPECT_TRUE(r->isValid());
    r->invalidate();
    RunLoop::advance(5);
    EXPECT_EQ(fired.size(), 4);
    // Fired and invalidated timers both leave the count, although the four handles are still held
    // here.
    EXPECT_EQ(RunLoop::pendingTimerCount(), 0);
}

TEST(RunLoop, DelayedPerformsRunOnALaterPassAndCanBeCancelled) {
    int target = 0, other = 0;
    QStringList order;
    RunLoop::performAfterDelay(&target, 0, [&] { order << QStringLiteral("first"); });
    RunLoop::performAfterDelay(&target, 0, [&] { order << QStringLiteral("second"); });
    RunLoop::performAfterDelay(&other, 0, [&] { order << QStringLiteral("other"); });
    EXPECT_TRUE(order.isEmpty());  // never at once
    RunLoop::cancelPreviousPerformRequests(&other);
    // A perform made later runs after any made before it: the cancelled one has not run.
    RunLoop::performAfterDelay(&target, 0, [&] { order << QStringLiteral("later"); });
    EXPECT_TRUE(testing_support::waitUntil([&] { return order.contains(QStringLiteral("later")); },
                                           testing_support::kEventDeadline));
    EXPECT_EQ(order, (QStringList{"first", "second", "later"}));
}

TEST(RunLoop, TimersKeepFiringWhileAModalDialogRuns) {
    int ticks = 0;
    auto t = Timer::scheduledTimer(0.01, true, [&](Timer&) { ++ticks; });
    QMessageBox box;
    box.setText(QStringLiteral("modal"));
    // exec() blocks in its own event loop until this ends it. In 200 ms a 10 ms timer could fire
    // about 20 times, so requiring 5 leaves room for a slow machine.
    QTimer::singleShot(200, &box, [&] { box.done(0); });
    box.exec();
    t->invalidate();
    EXPECT_GE(ticks, 5);
}

TEST(NotificationCenter, DeliversByNameToLiveObserversOnly) {
    auto& center = NotificationCenter::defaultCenter();
    QStringList seen;
    {
        Observers first;
        Observers second;
        // Registered before the second observer and expected to be called first, so its removal
        // takes effect while the same notification is still being delivered.
        first.add(QStringLiteral("N"), [&](const Notification& n) {
            seen << QStringLiteral("first:") + n.stringObject();
            // An observer removed during delivery gets nothing more.
            second.removeAll();
        });
        second.add(QStringLiteral("N"), [&](const Notification&) { seen << QStringLiteral("second"); });
        second.add(QStringLiteral("M"), [&](const Notification&) { seen << QStringLiteral("M"); });
        center.postNotificationName(QStringLiteral("N"), QStringLiteral("CNJumpInterval"));
        EXPECT_EQ(seen, (QStringList{"first:CNJumpInterval"}));
        // removeAll() dropped the registration for "M" too, so nothing is added.
        center.postNotificationName(QStringLiteral("M"));
        EXPECT_EQ(seen.size(), 1);
    }
    // Destroyed observers are gone.
    EXPECT_EQ(center.observerCount(QStringLiteral("N")), 0);
    center.postNotificationName(QStringLiteral("N"));
    EXPECT_EQ(seen.size(), 1);
}

TEST(NotificationCenter, ObjectsKeepTheirType) {
    int value = 7;
    Notification n{QStringLiteral("N"), &value, {}};
    EXPECT_EQ(n.objectAs<int>(), &value);
    // Asking for the wrong type gives null instead of a reinterpreted pointer.
    EXPECT_EQ(n.objectAs<double>(), nullptr);
    EXPECT_TRUE(n.stringObject().isEmpty());
    Notification key{QStringLiteral("N"), QStringLiteral("CNEnableTrace"), {}};
    EXPECT_TRUE(key.isObject(QStringLiteral("CNEnableTrace")));
    EXPECT_FALSE(key.isObject(QStringLiteral("CNJumpInterval")));
}
