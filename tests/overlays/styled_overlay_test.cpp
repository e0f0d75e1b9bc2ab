#include "overlays/styled_overlay.h"
#include "platform/core/run_loop.h"
#include "settings/keys.h"
#include "settings/overlay_style.h"
#include "settings/user_defaults.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::RunLoop;

namespace {

// A plain show goes from kIn to kIdle and a plain hide from kOut to kIdle. An autopop goes through
// kIn, kDelay and kOut before it is idle again.
constexpr int kIdle = CNStyledOverlay::kFadingIdle;
constexpr int kIn = CNStyledOverlay::kFadingIn;
constexpr int kOut = CNStyledOverlay::kFadingOut;
constexpr int kDelay = CNStyledOverlay::kFadingDelay;

// An overlay on screen at minAlpha 0, maxAlpha 1, fading in over 0.5 s and out over 1 s,
// delaying 1.5 s, under a stopped clock.
class StyledOverlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        RunLoop::setManualClock(true);
        makeOverlay();
    }
    void makeOverlay() {
        overlay = std::make_unique<CNStyledOverlay>(QRectF(0, 0, 200, 100), CNFeedbackOverlayStyle);
        overlay->setMinAlpha(0);
        overlay->setMaxAlpha(1);
        overlay->setAlphaValue(0);
        overlay->setFadingInInterval(0.5);
        overlay->setFadingOutInterval(1.0);
        overlay->setFadingDelayInterval(1.5);
        overlay->orderFront();
    }
    void TearDown() override {
        overlay.reset();
        RunLoop::setManualClock(false);
        CNUserDefaults::resetForTesting(nullptr);
    }
    // Advances the clock tick by tick until the state changes; answers the ticks it took.
    int ticksUntilStateLeaves(int state, int limit = 100) {
        for (int n = 1; n <= limit; ++n) {
            RunLoop::advance(CNStyledOverlay::kFadeTickInterval);
            if (overlay->fadingState() != state) return n;
        }
        return -1;
    }

    // Declared before the overlay, so it is destroyed after it. The defaults hold its address
    // until TearDown withdraws it.
    platform::UserDefaults _store{QString()};
    std::unique_ptr<CNStyledOverlay> overlay;
};

}  // namespace

TEST_F(StyledOverlayTest, StartsHiddenWithTheStylesValues) {
    CNStyledOverlay fresh(QRectF(0, 0, 10, 10), CNFeedbackOverlayStyle);
    auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNFeedbackOverlayStyle);
    EXPECT_EQ(fresh.style(), CNFeedbackOverlayStyle);
    EXPECT_EQ(fresh.fadingInInterval(), style->fadingInInterval());
    EXPECT_EQ(fresh.fadingDelayInterval(), style->fadingDelayInterval());
    EXPECT_EQ(fresh.alphaValue(), style->minAlpha());
    EXPECT_EQ(fresh.backgroundColor(), style->backgroundColor());
    EXPECT_FALSE(fresh.isOpaque());
    EXPECT_EQ(fresh.fadingState(), kIdle);
    // Without a style argument the overlay takes the default style.
    EXPECT_EQ(CNStyledOverlay(QRectF()).style(), CNDefaultOverlayStyle);
}

TEST_F(StyledOverlayTest, IntervalsBelowOneTickCompleteAtOnce) {
    struct Case {
        double interval;
        bool fades;
    } cases[] = {{0.0, false}, {0.04, false}, {0.0499, false}, {0.05, true}, {0.5, true}};
    for (const Case& c : cases) {
        overlay->hide();
        // Two seconds outlast the 1 s fade-out, so each case starts from alpha 0 whatever the
        // previous one left.
        RunLoop::advance(2);
        ASSERT_EQ(overlay->alphaValue(), 0.0f);
        overlay->setFadingInInterval(c.interval);
        overlay->show();
        EXPECT_EQ(overlay->fadingState(), c.fades ? kIn : kIdle) << c.interval;
        // A real fade has not ticked yet and still stands at 0, while a skipped one is already at
        // maxAlpha.
        EXPECT_EQ(overlay->alphaValue(), c.fades ? 0.0f : 1.0f) << c.interval;
        EXPECT_EQ(overlay->fadeTimer() != nullptr, c.fades) << c.interval;
    }
}

TEST_F(StyledOverlayTest, FadesFollowTheClockAndEndAtTheBound) {
    overlay->show();
    RunLoop::advance(0.05);
    EXPECT_NEAR(overlay->alphaValue(), 0.1, 1e-4);  // one unit per 0.5 s
    // The clock is now 0.251 s into the fade, but alpha is that of the fifth tick: 0.25 / 0.5 =
    // 0.5, not 0.502.
    RunLoop::advance(0.201);  // (a little past the tick, whatever the rounding of the dates)
    EXPECT_NEAR(overlay->alphaValue(), 0.5, 1e-4);
    const int more = ticksUntilStateLeaves(kIn);
    EXPECT_GE(more, 5);
    EXPECT_LE(more, 6);  // about 0.5 s in all (10 ticks), plus up to one
    EXPECT_EQ(overlay->alphaValue(), 1.0f);
    EXPECT_EQ(overlay->fadingState(), kIdle);
    EXPECT_EQ(overlay->fadeTimer(), nullptr);

    // Half way down, then up again: from 0.5 the fade-in takes 0.25 s.
    overlay->hide();
    // The tenth tick, at 0.50 s of the 1 s fade-out, leaves 1 - 0.5 = 0.5.
    RunLoop::advance(0.51);
    EXPECT_NEAR(overlay->alphaValue(), 0.5, 1e-4);
    overlay->show();
    const int ticks = ticksUntilStateLeaves(kIn);
    EXPECT_GE(ticks, 5);
    EXPECT_LE(ticks, 6);
}

TEST_F(StyledOverlayTest, TheAlphaRangeIsCoveredAtOneUnitPerInterval) {
    // From 0.2 to a maxAlpha of 0.8 with an interval of 1 s: 0.6 s.
    overlay->setMaxAlpha(0.8f);
    // The overlay now sits at 0.8, where setMaxAlpha put it, so the hide below really fades, down
    // to 0.2.
    overlay->setMinAlpha(0.2f);
    overlay->hide();
    RunLoop::advance(5);
    ASSERT_FLOAT_EQ(overlay->alphaValue(), 0.2f);
    overlay->setFadingInInterval(1.0);
    overlay->show();
    const int ticks = ticksUntilStateLeaves(kIn);
    // 0.6 s at 0.05 s a tick is 12 ticks. If the interval covered the whole range instead of one
    // unit of alpha, it would take 20.
    EXPECT_GE(ticks, 12);
    EXPECT_LE(ticks, 13);
    EXPECT_FLOAT_EQ(overlay->alphaValue(), 0.8f);
}

TEST_F(StyledOverlayTest, AutopopShowsWaitsAndHides) {
    overlay->autopop();
    EXPECT_EQ(overlay->fadingState(), kIn);
    // Four ticks, 0.2 s of 0.5 s, give the alpha of 0.4 expected below.
    RunLoop::advance(0.201);
    overlay->autopop();  // while fading in: nothing restarts
    EXPECT_EQ(overlay->fadingState(), kIn);
    EXPECT_NEAR(overlay->alphaValue(), 0.4, 1e-4);
    ticksUntilStateLeaves(kIn);
    EXPECT_EQ(overlay->fadingState(), kDelay);  // the delay starts when the fade-in completes
    EXPECT_EQ(overlay->alphaValue(), 1.0f);

    // Repeated feedback keeps the overlay up until the last call plus the delay.
    RunLoop::advance(1.0);
    overlay->autopop();
    // 2.4 s have passed since the delay began, more than its 1.5 s, so the overlay is still
    // waiting only because the second autopop restarted the delay.
    RunLoop::advance(1.4);
    EXPECT_EQ(overlay->fadingState(), kDelay);
    RunLoop::advance(0.11);
    EXPECT_EQ(overlay->fadingState(), kOut);
    // The autopop lasts through the fade-out and ends when that completes, not when the delay runs
    // out.
    EXPECT_TRUE(overlay->isAutopopping());
    ticksUntilStateLeaves(kOut);
    EXPECT_EQ(overlay->fadingState(), kIdle);
    EXPECT_EQ(overlay->alphaValue(), 0.0f);
    EXPECT_FALSE(overlay->isAutopopping());
}

TEST_F(StyledOverlayTest, AShowThatInterruptsAnAutopoppedFadeOutEndsInANewDelay) {
    // With no fade-in time, autopop and show reach full alpha at once and the delay starts within
    // the call.
    overlay->setFadingInInterval(0);
    overlay->autopop();
    ASSERT_EQ(overlay->fadingState(), kDelay);
    RunLoop::advance(1.6);
    ASSERT_EQ(overlay->fadingState(), kOut);
    RunLoop::advance(0.2);
    // The autopop is still pending during its fade-out, so completing this show leads to a new
    // delay instead of kIdle.
    overlay->show();
    EXPECT_EQ(overlay->fadingState(), kDelay);
    RunLoop::advance(1.6);
    EXPECT_EQ(overlay->fadingState(), kOut);
}

TEST_F(StyledOverlayTest, AShownOverlayAutopopsStraightIntoTheDelay) {
    overlay->setAlphaValue(1);
    overlay->autopop();
    EXPECT_EQ(overlay->fadingState(), kDelay);
    platform::Timer* timer = overlay->fadeTimer();
    ASSERT_NE(timer, nullptr);
    // The delay ends with a single firing, so its timer does not repeat.
    EXPECT_FALSE(timer->repeats());
}

TEST_F(StyledOverlayTest, HidingAHiddenOverlayCompletesAtOnceAndForgetsTheAutopop) {
    overlay->setFadingInInterval(0.5);
    overlay->autopop();
    overlay->hide();  // during the fade-in: from the alpha reached, which is still 0
    EXPECT_EQ(overlay->fadingState(), kIdle);
    EXPECT_FALSE(overlay->isAutopopping());
    EXPECT_EQ(overlay->fadeTimer(), nullptr);
}

TEST_F(StyledOverlayTest, OneTimerAtATime) {
    overlay->show();
    platform::Timer* fadeIn = overlay->fadeTimer();
    ASSERT_TRUE(fadeIn && fadeIn->isValid());
    // A weak pointer, because hide may release the timer. The raw pointer must not be used after
    // that, and either a released or an invalidated timer passes.
    std::weak_ptr<platform::Timer> watch = fadeIn->shared_from_this();
    RunLoop::advance(0.1);
    overlay->hide();
    const std::shared_ptr<platform::Timer> previous = watch.lock();
    EXPECT_TRUE(!previous || !previous->isValid());
    platform::Timer* fadeOut = overlay->fadeTimer();
    ASSERT_NE(fadeOut, nullptr);
    EXPECT_TRUE(fadeOut->isValid());
    EXPECT_EQ(overlay->fadingState(), kOut);
}

TEST_F(StyledOverlayTest, AlphaBoundsDragEachOther) {
    overlay->setMinAlpha(0.9f);
    // The bound set last wins and pulls the other along, which keeps minAlpha from exceeding
    // maxAlpha.
    overlay->setMaxAlpha(0.5f);
    EXPECT_FLOAT_EQ(overlay->maxAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(overlay->minAlpha(), 0.5f);
    overlay->setMinAlpha(0.7f);
    EXPECT_FLOAT_EQ(overlay->maxAlpha(), 0.7f);
    EXPECT_FLOAT_EQ(overlay->minAlpha(), 0.7f);
}

TEST_F(StyledOverlayTest, ANewUpperBoundMovesAShownOverlayAndSparesARunningFade) {
    overlay->setFadingInInterval(0);
    overlay->show();
    ASSERT_EQ(overlay->alphaValue(), 1.0f);
    overlay->setMaxAlpha(0.6f);
    EXPECT_FLOAT_EQ(overlay->alphaValue(), 0.6f);
    overlay->hide();
    RunLoop::advance(0.1);
    const float during = overlay->alphaValue();
    overlay->setMaxAlpha(0.9f);
    EXPECT_FLOAT_EQ(overlay->alphaValue(), during);
    // A raised lower bound lifts a hidden overlay to it, a lowered one takes it down.
    ticksUntilStateLeaves(kOut);
    overlay->setMinAlpha(0.3f);
    EXPECT_FLOAT_EQ(overlay->alphaValue(), 0.3f);
    overlay->setMinAlpha(0.1f);
    EXPECT_FLOAT_EQ(overlay->alphaValue(), 0.1f);
}

TEST_F(StyledOverlayTest, AHiddenOverlayStaysHiddenWhateverItsUpperBound) {
    struct Case {
        const char* how;
        std::function<void()> hideIt;
    } cases[] = {
        {"never shown", [] {}},
        {"shown, then hidden at once",
         [this] {
             overlay->setFadingInInterval(0);
             overlay->setFadingOutInterval(0);
             overlay->show();
             overlay->hide();
         }},
        {"autopopped to the end",
         [this] {
             overlay->autopop();
             RunLoop::advance(5);
         }},
    };
    for (const Case& c : cases) {
        makeOverlay();
        c.hideIt();
        ASSERT_EQ(overlay->fadingState(), kIdle) << c.how;
        ASSERT_EQ(overlay->alphaValue(), 0.0f) << c.how;
        for (float bound : {0.9f, 0.5f, 1.0f}) {
            overlay->setMaxAlpha(bound);
            EXPECT_EQ(overlay->alphaValue(), 0.0f) << c.how << " " << bound;
            EXPECT_FALSE(overlay->isVisible()) << c.how << " " << bound;
        }
        // The next show fades in to the bound as it is now.
        overlay->setMaxAlpha(0.7f);
        overlay->show();
        RunLoop::advance(5);
        EXPECT_FLOAT_EQ(overlay->alphaValue(), 0.7f) << c.how;
    }
}

TEST_F(StyledOverlayTest, VisibilityFollowsTheFadeNotTheAlpha) {
    EXPECT_FALSE(overlay->isVisible());
    overlay->show();
    EXPECT_EQ(overlay->alphaValue(), 0.0f);
    EXPECT_TRUE(overlay->isVisible());  // from the first moment of the fade-in
    ticksUntilStateLeaves(kIn);
    EXPECT_TRUE(overlay->isVisible());
    overlay->hide();
    EXPECT_EQ(overlay->alphaValue(), 1.0f);
    EXPECT_FALSE(overlay->isVisible());  // from the first moment of the fade-out
    overlay->show();
    // The alpha is still 1 here, so visibility also depends on the window being ordered in.
    overlay->orderOut();
    EXPECT_FALSE(overlay->isVisible());  // not on screen
}

TEST_F(StyledOverlayTest, AChildDoesNotShowWhileItsParentIsHidden) {
    CNStyledOverlay parent(QRectF(0, 0, 400, 300), CNFullscreenOverlayStyle);
    parent.setFadingInInterval(0);
    // Being on screen is not enough: the parent has not been shown yet, so the child's show below
    // has no effect.
    parent.orderFront();
    parent.addChildWindow(overlay.get(), platform::kWindowAbove);
    overlay->show();
    EXPECT_EQ(overlay->fadingState(), kIdle);
    EXPECT_EQ(overlay->alphaValue(), 0.0f);
    parent.show();
    overlay->show();
    EXPECT_EQ(overlay->fadingState(), kIn);
    // The parent is a local and dies before the fixture's overlay, so the two are separated first.
    parent.removeChildWindow(overlay.get());
}

TEST_F(StyledOverlayTest, StyleChangesApplyTheirAttributes) {
    auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNFeedbackOverlayStyle);
    style->setMaxAlpha(0.7f);
    style->setFadingOutInterval(2.5);
    style->setBackgroundColor(QColor::fromRgbF(0, 0, 1, 0.5f));
    auto post = [this](const QString& object, const QStringList& keys) {
        platform::Notification n{CNPreferencesChangedNotification, object, {}};
        for (const QString& key : keys) n.userInfo.insert(key, true);
        return overlay->preferencesChanged(n);
    };
    EXPECT_TRUE(
        post(CNFeedbackOverlayStyle, {CNStyleMaxAlpha, CNStyleFadingOutInterval, CNStyleBackgroundColor}));
    EXPECT_FLOAT_EQ(overlay->maxAlpha(), 0.7f);
    EXPECT_FLOAT_EQ(overlay->alphaValue(), 0.0f);  // hidden: it stays at the lower bound
    EXPECT_DOUBLE_EQ(overlay->fadingOutInterval(), 2.5);
    EXPECT_EQ(overlay->backgroundColor(), QColor::fromRgbF(0, 0, 1, 0.5f));
    // Attributes this class does not draw, and other styles, are not its business.
    EXPECT_FALSE(post(CNFeedbackOverlayStyle, {CNStyleTextColor}));
    EXPECT_FALSE(post(CNOSDOverlayStyle, {CNStyleMaxAlpha}));
    style->setMaxAlpha(0.2f);
    platform::NotificationCenter::defaultCenter().postNotificationName(
        CNPreferencesChangedNotification, CNFeedbackOverlayStyle, {{CNStyleMaxAlpha, true}});
    EXPECT_FLOAT_EQ(overlay->maxAlpha(), 0.2f);  // it listens
}

TEST_F(StyledOverlayTest, TracesItsFades) {
    testing_support::LogCapture log;
    gTracingEnabled = true;
    overlay->autopop();
    ticksUntilStateLeaves(kIn);
    // The flag is global, so it is switched off again before the checks to keep tracing out of
    // other tests.
    gTracingEnabled = false;
    EXPECT_TRUE(log.contains(QStringLiteral("CNStyledOverlay: Start Fading IN, interval: 0.500000")));
    EXPECT_TRUE(log.contains(QStringLiteral("CNStyledOverlay: Start Fading DELAY, interval: 1.500000")));
}

TEST(FadeCalculator, IsALineThroughTheStartValue) {
    RunLoop::setManualClock(true);
    // The arguments are the seconds per unit of alpha and the starting value.
    const CNFadeCalculator in = CNFadeCalculator::fadeInCalculatorWithInterval(0.5, 0.25);
    const CNFadeCalculator out = CNFadeCalculator::fadeOutCalculatorWithInterval(2.0, 1.0);
    const CNFadeCalculator none;
    EXPECT_DOUBLE_EQ(in.valueNow(), 0.25);
    RunLoop::advance(1.0);
    // 0.25 + 1.0 / 0.5 = 2.25, and the fade-out gives 1.0 - 1.0 / 2.0 = 0.5. Stopping at a bound
    // is left to the user of the calculator.
    EXPECT_NEAR(in.valueNow(), 2.25, 1e-9);  // not clamped
    EXPECT_NEAR(out.valueNow(), 0.5, 1e-9);
    EXPECT_EQ(none.valueNow(), 0.0);
    RunLoop::setManualClock(false);
}
