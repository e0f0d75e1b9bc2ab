// The action dispatcher: volume steps, fast play, play and pause, repeats, screens, sleep, quit.

#include "controller_fixture.h"
#include "support/fake_logind.h"

#include "playlist/playlist_controller.h"

using control_testing::ControllerTest;
using platform::RunLoop;
using C = CNMovieController;

// Sends action codes and direct calls to the movie controller and compares the view's volume, rate
// and time, the stored settings, the quit count and the overlay text with what each should leave
// behind. Time is the fixture's manual clock, so a delayed effect happens when a test advances or
// runs the loop, and checks just before and just after a deadline pin its moment. The overlay is
// shared and keeps its text from one call to the next, so several tests clear it or plant a marker
// before checking that nothing was shown.
TEST_F(ControllerTest, VolumeSteps) {
    // The step depends on the starting volume and the direction. Up adds 0.01 below 0.1, 0.1 from
    // there to below 2.0, and 0.25 from 2.0 on. Down takes 0.01 at 0.1 and 0.1 at 2.05, but 0.25
    // at 2.25, and stops at zero: 0.005 becomes 0.0, not -0.005. Full raises 0.5 to 1.0 but leaves
    // 1.5 alone, and the unknown control 17 changes nothing.
    struct Case {
        float from;
        int32_t control;
        float to;
    } cases[] = {
        {0.095f, C::kCNVolumeUp, 0.105f}, {1.95f, C::kCNVolumeUp, 2.05f},
        {2.0f, C::kCNVolumeUp, 2.25f},    {0.0f, C::kCNVolumeUp, 0.01f},
        {0.1f, C::kCNVolumeDown, 0.09f},  {2.05f, C::kCNVolumeDown, 1.95f},
        {0.005f, C::kCNVolumeDown, 0.0f}, {2.25f, C::kCNVolumeDown, 2.0f},
        {0.0f, C::kCNVolumeDown, 0.0f},   {0.09f, C::kCNVolumeUp, 0.1f},
        {0.5f, C::kCNVolumeFull, 1.0f},   {1.5f, C::kCNVolumeFull, 1.5f},
        {0.7f, C::kCNVolumeSilent, 0.0f}, {0.7f, 17, 0.7f},
    };
    for (const Case& c : cases) {
        view->setVolume(c.from);
        controller->_setVolumeCtrl(c.control, true);
        EXPECT_NEAR(view->volume(), c.to, 1e-6) << c.from << " control " << c.control;
        // The unknown control is held to this too: it leaves the volume as it is but still shows
        // it.
        EXPECT_EQ(feedback(), view->volumeInfoAsString()) << c.from << " control " << c.control;
    }
    // A step down undoes the step up before it.
    for (float v : {0.09f, 1.95f, 0.5f}) {
        // The first two values cross a step boundary. 0.09 goes up to 0.1 and must come back by
        // 0.01, not 0.1; 1.95 goes up to 2.05 and must come back by 0.1, not 0.25.
        view->setVolume(v);
        controller->performAction(C::kCNActionVolumeUp, false);
        controller->performAction(C::kCNActionVolumeDown, false);
        EXPECT_NEAR(view->volume(), v, 1e-6) << v;
    }
}

// A first volume key on a muted view brings the sound back at the old level, so even Full and
// Silent leave 0.5 alone and the feedback reports that 50%.
TEST_F(ControllerTest, VolumeKeysWhileMutedOnlyUnmute) {
    view->setVolume(0.5f);
    controller->_setVolumeCtrl(C::kCNVolumeToggleMute, true);
    EXPECT_TRUE(view->isMuted());
    EXPECT_EQ(feedback(), QStringLiteral("Mute: On"));
    for (int32_t control : {C::kCNVolumeUp, C::kCNVolumeDown, C::kCNVolumeFull, C::kCNVolumeSilent}) {
        // Each control unmutes the view, so the mute has to be set again for the next one.
        view->setMuted(true);
        controller->_setVolumeCtrl(control, true);
        EXPECT_FALSE(view->isMuted()) << control;
        EXPECT_FLOAT_EQ(view->volume(), 0.5f) << control;
        EXPECT_EQ(feedback(), QStringLiteral("Volume: 50%")) << control;
    }
    // The loop leaves the view unmuted, so two toggles are needed to see the Off text: the first
    // mutes, the second unmutes.
    controller->_setVolumeCtrl(C::kCNVolumeToggleMute, true);
    controller->_setVolumeCtrl(C::kCNVolumeToggleMute, true);
    EXPECT_EQ(feedback(), QStringLiteral("Mute: Off"));
}

// Each step follows from the rate the one before it left, so the order of the table matters. In
// the same direction the rate doubles until 128; the opposite direction starts again at x2 instead
// of halving, as 128 to -2 shows.
TEST_F(ControllerTest, FastPlayDoublesUpTo128AndReverses) {
    show();
    view->start();
    struct Step {
        int32_t action;
        float rate;
        const char* text;
    } steps[] = {{C::kCNActionFastForward, 2, "Fast Forward x2"},
                 {C::kCNActionFastForward, 4, "Fast Forward x4"},
                 {C::kCNActionFastForward, 8, "Fast Forward x8"},
                 {C::kCNActionFastForward, 16, "Fast Forward x16"},
                 {C::kCNActionFastForward, 32, "Fast Forward x32"},
                 {C::kCNActionFastForward, 64, "Fast Forward x64"},
                 {C::kCNActionFastForward, 128, "Fast Forward x128"},
                 {C::kCNActionFastForward, 128, "Fast Forward x128"},  // stays, still says so
                 {C::kCNActionFastRewind, -2, "Fast Rewind x2"},       // straight to x2 backward
                 {C::kCNActionFastRewind, -4, "Fast Rewind x4"},
                 {C::kCNActionFastForward, 2, "Fast Forward x2"},
                 {C::kCNActionFastRewind, -2, "Fast Rewind x2"},
                 {C::kCNActionFastRewind, -4, "Fast Rewind x4"},
                 {C::kCNActionFastRewind, -8, "Fast Rewind x8"},
                 {C::kCNActionFastRewind, -16, "Fast Rewind x16"},
                 {C::kCNActionFastRewind, -32, "Fast Rewind x32"},
                 {C::kCNActionFastRewind, -64, "Fast Rewind x64"},
                 {C::kCNActionFastRewind, -128, "Fast Rewind x128"},
                 {C::kCNActionFastRewind, -128, "Fast Rewind x128"}};
    for (const Step& s : steps) {
        controller->performAction(s.action, true);
        EXPECT_FLOAT_EQ(view->rate(), s.rate) << s.text;
        EXPECT_EQ(feedback(), QString::fromLatin1(s.text));
        // The forced mute has to last through every step, including the reversals and the presses
        // at the limit.
        EXPECT_TRUE(controller->forceMuted());
        EXPECT_TRUE(view->isMuted());
    }
    // Without feedback nothing is shown.
    feedbackOverlay()->setText(QString());
    // The rate was -128, so this forward step gives 2 again. The text was emptied first because
    // the overlay would otherwise still show the last rewind.
    controller->performAction(C::kCNActionFastForward, false);
    EXPECT_FLOAT_EQ(view->rate(), 2.0f);
    EXPECT_EQ(feedback(), QString());
}

// Play/Pause has two meanings: at a fast rate it returns to 1.0 and keeps playing, at normal speed
// it toggles between play and pause. The forced mute goes with the fast rate, but a mute the user
// set stays.
TEST_F(ControllerTest, PlayPauseDuringFastPlayRestoresNormalSpeedFirst) {
    show();
    // A level other than full shows that fast play mutes without touching the volume: 0.4 must
    // still be there afterwards.
    view->setVolume(0.4f);
    controller->performAction(C::kCNActionStartStop, true);
    EXPECT_TRUE(view->isPlaying());
    EXPECT_EQ(feedback(), QStringLiteral("Movie: Play"));
    controller->performAction(C::kCNActionFastForward, true);
    controller->performAction(C::kCNActionFastForward, true);
    EXPECT_FLOAT_EQ(view->rate(), 4.0f);
    EXPECT_TRUE(view->isMuted());
    controller->performAction(C::kCNActionStartStop, true);  // back to normal speed, sound on
    EXPECT_TRUE(view->isPlaying());
    EXPECT_FLOAT_EQ(view->rate(), 1.0f);
    EXPECT_FALSE(view->isMuted());
    EXPECT_FALSE(controller->forceMuted());
    EXPECT_FLOAT_EQ(view->volume(), 0.4f);
    EXPECT_EQ(feedback(), QStringLiteral("Movie: Play"));
    controller->performAction(C::kCNActionStartStop, true);  // now it pauses
    EXPECT_FALSE(view->isPlaying());
    EXPECT_EQ(feedback(), QStringLiteral("Movie: Pause"));

    // Muting by hand during fast play: the sound stays on after normal speed comes back.
    view->start();
    controller->performAction(C::kCNActionFastRewind, true);
    EXPECT_TRUE(view->isMuted());
    // The toggle works on the mute that fast play set, so here it turns the sound on while the
    // rate is still fast.
    controller->_setVolumeCtrl(C::kCNVolumeToggleMute, true);
    EXPECT_FALSE(view->isMuted());
    controller->performAction(C::kCNActionStartStop, true);
    EXPECT_FLOAT_EQ(view->rate(), 1.0f);
    EXPECT_FALSE(view->isMuted());
    // Muted before fast play: still muted after it.
    view->setMuted(true);
    controller->performAction(C::kCNActionFastForward, true);
    // Fast play found the view muted already and so does not claim the mute as its own. If it did,
    // the return to normal speed below would unmute a movie the user had silenced.
    EXPECT_FALSE(controller->forceMuted());
    controller->performAction(C::kCNActionStartStop, true);
    EXPECT_TRUE(view->isMuted());
}

TEST_F(ControllerTest, ANewMovieEndsFastPlayAndItsForcedMute) {
    show();
    view->start();
    controller->performAction(C::kCNActionFastForward, true);
    controller->performAction(C::kCNActionFastForward, true);
    // The rate was 4 here. Replacing the movie is enough to lift the forced mute; no Play/Pause
    // comes in between. The fixture keeps both movies until its teardown, so the first one
    // outlives its replacement.
    show("grey640.mp4");
    EXPECT_FALSE(controller->forceMuted());
    EXPECT_FALSE(view->isMuted());
    view->start();
    // The new movie starts at normal speed and does not take over the 4 of the one before.
    EXPECT_FLOAT_EQ(view->rate(), 1.0f);
}

TEST_F(ControllerTest, StepJumpAndCodesWithoutEffect) {
    CNMovie* movie = show("gop1s.mp4");
    // The interval is in seconds and the movie's time in milliseconds: from 5000 a jump back of 3
    // s lands on 2000, and the jump forward returns to 5000.
    defaults()->setInteger(3, CNJumpInterval);
    view->setTime(5000);
    controller->performAction(C::kCNActionJumpBackward, true);
    EXPECT_EQ(movie->time(), 2000);
    EXPECT_EQ(feedback(), QStringLiteral("Jump Backward 3 s"));
    controller->performAction(C::kCNActionJumpForward, true);
    EXPECT_EQ(movie->time(), 5000);
    EXPECT_EQ(feedback(), QStringLiteral("Jump Forward 3 s"));
    controller->performAction(C::kCNActionStepForward, true);
    EXPECT_EQ(feedback(), QStringLiteral("Step Forward"));
    controller->performAction(C::kCNActionStepBackward, true);
    EXPECT_EQ(feedback(), QStringLiteral("Step Backward"));
    controller->performAction(C::kCNActionNextSubtitles, true);
    EXPECT_EQ(feedback(), QStringLiteral("Subtitles: None"));

    // A marker text is used rather than an empty one, so both a new message and a cleared overlay
    // would be noticed.
    feedbackOverlay()->setText(QStringLiteral("unchanged"));
    view->setVolume(0.5f);
    view->start();
    // None of these codes may touch the text, volume, rate or playing state, whether they lie
    // between known codes, below zero or far above them.
    for (int32_t code : {7, 10, 18, 21, 22, 23, 26, 28, 33, -1, 1000}) {
        controller->performAction(code, true);
        EXPECT_EQ(feedback(), QStringLiteral("unchanged")) << code;
        EXPECT_FLOAT_EQ(view->volume(), 0.5f) << code;
        EXPECT_FLOAT_EQ(view->rate(), 1.0f) << code;
        EXPECT_TRUE(view->isPlaying()) << code;
    }
    // Quitting can come with a delay, so the clock is moved well past it before the count is
    // checked.
    RunLoop::advance(10);
    EXPECT_EQ(quits.asked, 0);
}

// Moves through a list of two and then to the ends of the movie; the sign of the first argument
// gives the direction, 1 for next or end and -1 for previous or beginning. The index counts from 0
// and the feedback from 1, so index 1 reads as (2/2).
TEST_F(ControllerTest, BeginningEndPreviousAndNext) {
    CNPlaylistController* playlist = app->playlist();
    const QString a = testing_support::mediaPath(QStringLiteral("blue.mp4"));
    const QString b = testing_support::mediaPath(QStringLiteral("clip25.mp4"));
    ASSERT_TRUE(playlist->addURLs({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}, true, false));
    controller->_prevNext(1, true);
    EXPECT_EQ(playlist->index(), 1u);
    EXPECT_EQ(feedback(), QStringLiteral("Next: clip25.mp4 (2/2)"));
    controller->_prevNext(1, true);  // the end of the list, no looping, no quitting: it stays
    EXPECT_EQ(playlist->index(), 1u);
    EXPECT_EQ(feedback(), QStringLiteral("Next: clip25.mp4 (2/2)"));
    controller->_prevNext(-1, true);
    EXPECT_EQ(feedback(), QStringLiteral("Previous: blue.mp4 (1/2)"));
    controller->_beginEnd(1, true);
    EXPECT_EQ(feedback(), QStringLiteral("Movie: End"));
    controller->_beginEnd(-1, true);
    EXPECT_EQ(feedback(), QStringLiteral("Movie: Beginning"));
    EXPECT_EQ(view->time(), 0);
}

// Starting a repetition performs the action once within the call and again at each interval. One
// repetition runs at a time, so starting another ends the first.
TEST_F(ControllerTest, ARepeatingActionRunsAtOnceThenPerIntervalAndAnotherReplacesIt) {
    view->setVolume(0.5f);
    controller->startRepeatingAction(C::kCNActionVolumeUp, C::kRepeatInterval, true);
    EXPECT_NEAR(view->volume(), 0.6f, 1e-6);
    EXPECT_TRUE(controller->isRepeating());
    // The two advances end at 0.19 and 0.21 s, on either side of the first repeat, so the volume
    // goes from 0.6 to 0.7 between them.
    RunLoop::advance(0.19);
    EXPECT_NEAR(view->volume(), 0.6f, 1e-6);
    RunLoop::advance(0.02);
    EXPECT_NEAR(view->volume(), 0.7f, 1e-6);
    controller->startRepeatingAction(C::kCNActionVolumeDown, C::kRepeatInterval, true);
    EXPECT_EQ(controller->repeatingAction(), C::kCNActionVolumeDown);
    EXPECT_NEAR(view->volume(), 0.6f, 1e-6);  // the new one at once, the old one no more
    // Two intervals fit into 0.41 s: 0.6 becomes 0.5 and then 0.4. A volume-up repetition still
    // running would cancel these steps.
    RunLoop::advance(0.41);
    EXPECT_NEAR(view->volume(), 0.4f, 1e-6);
    controller->stopRepeatingAction();
    EXPECT_FALSE(controller->isRepeating());
    RunLoop::advance(1);
    EXPECT_NEAR(view->volume(), 0.4f, 1e-6);
    controller->stopRepeatingAction();  // nothing to stop
    // A fast-play rate reached by a repetition stays after it stops.
    show();
    view->start();
    controller->startRepeatingAction(C::kCNActionFastForward, C::kFastPlayRepeatInterval, true);
    // The call itself gives x2 and one repeat within this second gives x4; a second repeat would
    // have given x8.
    RunLoop::advance(1.0);
    controller->stopRepeatingAction();
    EXPECT_FLOAT_EQ(view->rate(), 4.0f);
}

TEST_F(ControllerTest, ScreenSwitchingWrapsAroundInBothDirections) {
    const QList<platform::Screen> displays = screens.list;
    struct Case {
        long long from;
        int32_t direction;
        long long to;
        const char* text;
    } cases[] = {{2, 1, 0, "Screen: Next"},
                 {0, -1, 2, "Screen: Previous"},
                 {0, 1, 1, "Screen: Next"},
                 {1, -1, 0, "Screen: Previous"}};
    for (const Case& c : cases) {
        window->adoptScreen(&displays[static_cast<qsizetype>(c.from)]);
        RunLoop::advance(5);
        ASSERT_EQ(window->frame(), displays[static_cast<qsizetype>(c.from)].frame);
        controller->performAction(c.direction == 1 ? C::kCNActionNextScreen : C::kCNActionPreviousScreen,
                                  true);
        EXPECT_EQ(defaults()->integerForKey(CNMainWindowScreen), c.to) << c.from;
        EXPECT_EQ(feedback(), QString::fromLatin1(c.text));
        // The feedback first, then the fade-out, then the move.
        const double delay = feedbackTime() + 0.1;
        RunLoop::advance(delay - 0.01);
        EXPECT_NE(window->fadingState(), CNStyledOverlay::kFadingOut) << c.from;
        RunLoop::advance(0.02);
        EXPECT_EQ(window->fadingState(), CNStyledOverlay::kFadingOut) << c.from;
        EXPECT_EQ(window->frame(), displays[static_cast<qsizetype>(c.from)].frame);
        RunLoop::advance(window->fadingOutInterval());
        EXPECT_EQ(window->frame(), displays[static_cast<qsizetype>(c.to)].frame) << c.from;
    }
    // Without feedback the window goes at once.
    controller->_switchScreen(1, false);
    RunLoop::runPending();
    EXPECT_EQ(window->fadingState(), CNStyledOverlay::kFadingOut);
    RunLoop::advance(window->fadingOutInterval());
    EXPECT_EQ(window->frame(), displays[1].frame);
}

TEST_F(ControllerTest, ScreensThatAreNoDisplaysAreSkipped) {
    const QList<platform::Screen> real = screens.list;
    platform::Screen phantom = real[1];
    phantom.isDeviceScreen = false;
    screens.list = {real[0], phantom, real[2]};
    controller->_switchScreen(1, false);
    EXPECT_EQ(defaults()->integerForKey(CNMainWindowScreen), 2);
    RunLoop::advance(5);
    EXPECT_EQ(window->frame(), real[2].frame);
    // One screen: nothing at all.
    screens.list = {real[2]};
    defaults()->setInteger(7, CNMainWindowScreen);
    controller->_switchScreen(-1, true);
    EXPECT_EQ(defaults()->integerForKey(CNMainWindowScreen), 7);
    RunLoop::advance(5);
    EXPECT_EQ(window->frame(), real[2].frame);
    EXPECT_NE(feedback(), QStringLiteral("Screen: Previous"));
}

// With feedback, the quit request waits out the overlay's fade-in and display time; without it,
// the request is still deferred to the loop and not made inside the call.
TEST_F(ControllerTest, QuitWaitsForItsFeedbackToBeSeen) {
    controller->performAction(C::kCNActionQuit, true);
    EXPECT_EQ(feedback(), QStringLiteral("Quit"));
    EXPECT_EQ(quits.asked, 0);
    RunLoop::advance(feedbackTime() - 0.01);
    EXPECT_EQ(quits.asked, 0);
    EXPECT_TRUE(feedbackOverlay()->isVisible());
    RunLoop::advance(0.02);
    EXPECT_EQ(quits.asked, 1);
    // Without feedback: on the next pass of the loop.
    controller->performAction(C::kCNActionQuit, false);
    // Still one: the action has returned, but the loop has not run since.
    EXPECT_EQ(quits.asked, 1);
    RunLoop::runPending();
    EXPECT_EQ(quits.asked, 2);
}

TEST_F(ControllerTest, SleepWaitsForTheFeedbackTimeWithOrWithoutFeedback) {
    testing_support::PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon";
    testing_support::FakeLogind logind(bus.address());
    ASSERT_TRUE(logind.isRunning());
    for (bool withFeedback : {true, false}) {
        const qsizetype before = logind.calls().size();
        feedbackOverlay()->setText(QString());
        controller->performAction(C::kCNActionSleep, withFeedback);
        EXPECT_EQ(feedback(), withFeedback ? QStringLiteral("Sleep") : QString());
        RunLoop::advance(feedbackTime() - 0.01);
        EXPECT_EQ(logind.calls().size(), before) << withFeedback;
        RunLoop::advance(0.02);
        // The request goes without waiting for the login manager.
        EXPECT_TRUE(testing_support::waitUntil([&] { return logind.calls().size() > before; }, 30));
        EXPECT_EQ(logind.calls().mid(before), QStringList{QStringLiteral("Suspend(false)")}) << withFeedback;
        EXPECT_EQ(quits.asked, 0);
    }
}

TEST_F(ControllerTest, SleepWithoutALoginManagerSaysSoOnTheScreen) {
    testing_support::PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon";
    controller->performAction(C::kCNActionSleep, true);
    EXPECT_EQ(feedback(), QStringLiteral("Sleep"));
    RunLoop::advance(feedbackTime() + 0.01);
    EXPECT_TRUE(testing_support::waitUntil(
        [&] { return feedback() == QStringLiteral("Sleep is not available"); }, 30))
        << feedback().toStdString();
}
