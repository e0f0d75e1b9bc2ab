// The remote control's buttons as the movie controller answers them, on the manual clock.

#include "controller_fixture.h"
#include "remote_receiver.h"

using control_testing::ControllerTest;
using platform::RunLoop;
using C = CNMovieController;

namespace {

enum Button {
    kVolumeUp = 0,
    kVolumeDown = 1,
    kMenu = 2,
    kPlay = 3,
    kRight = 4,
    kRightHeld = 6,
    kLeftHeld = 7
};

}  // namespace

// The step is 0.1 of volume, and volume has no separate held code as right and left have: the same
// number is pressed and released, so only the time until the release tells a tap from a hold.
TEST_F(ControllerTest, RemoteVolumeStepsOncePerPressAndRepeatsWhileHeld) {
    view->setVolume(0.5f);
    // Pressed and released within 0.2 s: one step.
    controller->appleRemoteButton(kVolumeUp, true);
    EXPECT_FLOAT_EQ(view->volume(), 0.6f);
    EXPECT_EQ(feedback(), QStringLiteral("Volume: 60%"));
    // 0.15 s ends before the first repeat is due at 0.2 s. The full second after the release has
    // room for five more steps, so an unchanged 0.6 shows that the release cancelled the
    // repetition.
    RunLoop::advance(0.15);
    controller->appleRemoteButton(kVolumeUp, false);
    RunLoop::advance(1.0);
    EXPECT_FLOAT_EQ(view->volume(), 0.6f);

    // Held: one step at once, then one every 0.2 s until the release.
    controller->appleRemoteButton(kVolumeDown, true);
    EXPECT_FLOAT_EQ(view->volume(), 0.5f);
    RunLoop::advance(0.2);
    EXPECT_FLOAT_EQ(view->volume(), 0.4f);
    RunLoop::advance(0.2);
    // Repeated subtraction of a float step gathers rounding error, so from the third level on the
    // comparison allows a small tolerance.
    EXPECT_NEAR(view->volume(), 0.3f, 1e-6);
    controller->appleRemoteButton(kVolumeDown, false);
    RunLoop::advance(1.0);
    EXPECT_NEAR(view->volume(), 0.3f, 1e-6);
    EXPECT_FALSE(controller->isRepeating());
}

TEST_F(ControllerTest, RemoteRightHeldWhilePlayingDoublesTheRateUntilReleased) {
    show("gop1s.mp4");
    view->start();
    controller->appleRemoteButton(kRightHeld, true);
    EXPECT_FLOAT_EQ(view->rate(), 2.0f);
    EXPECT_EQ(feedback(), QStringLiteral("Fast Forward x2"));
    // The advances pin the interval from both sides. No doubling has come at 0.98 s, one has at
    // 1.00 s, and the second has by 1.99 s in all; evenly spaced doublings therefore lie more than
    // 0.98 s and at most 0.995 s apart.
    RunLoop::advance(0.98);
    EXPECT_FLOAT_EQ(view->rate(), 2.0f);
    RunLoop::advance(0.02);
    EXPECT_FLOAT_EQ(view->rate(), 4.0f);
    RunLoop::advance(0.99);
    EXPECT_FLOAT_EQ(view->rate(), 8.0f);
    controller->appleRemoteButton(kRightHeld, false);
    // Three seconds would hold about three more doublings, so a rate still at 8 means the release
    // ended the repetition without restoring normal speed.
    RunLoop::advance(3.0);
    EXPECT_FLOAT_EQ(view->rate(), 8.0f) << "the rate reached stays";
    // At a rate other than 1, Play returns the movie to normal speed and keeps it playing; it does
    // not pause it.
    controller->appleRemoteButton(kPlay, true);
    controller->appleRemoteButton(kPlay, false);
    EXPECT_FLOAT_EQ(view->rate(), 1.0f);
    EXPECT_TRUE(view->isPlaying());
    EXPECT_EQ(feedback(), QStringLiteral("Movie: Play"));

    // Left held while playing rewinds the same way.
    controller->appleRemoteButton(kLeftHeld, true);
    EXPECT_FLOAT_EQ(view->rate(), -2.0f);
    controller->appleRemoteButton(kLeftHeld, false);
}

// The held codes depend on the play state: they change the rate of a playing movie but step a
// paused one. Each step here moves the time by 40, so one press and two repeats go 2000, 2040,
// 2080, 2120.
TEST_F(ControllerTest, RemoteRightHeldWhilePausedStepsEveryFifthOfASecond) {
    CNMovie* movie = show("gop1s.mp4");
    view->setTime(2000);
    ASSERT_FALSE(view->isPlaying());
    controller->appleRemoteButton(kRightHeld, true);
    EXPECT_EQ(movie->time(), 2040);
    EXPECT_EQ(feedback(), QStringLiteral("Step Forward"));
    RunLoop::advance(0.2);
    EXPECT_EQ(movie->time(), 2080);
    RunLoop::advance(0.2);
    EXPECT_EQ(movie->time(), 2120);
    controller->appleRemoteButton(kRightHeld, false);
    // Five more steps would fit into this second and bring the time to 2320 if the release had not
    // stopped them.
    RunLoop::advance(1.0);
    EXPECT_EQ(movie->time(), 2120);
    EXPECT_FALSE(view->isPlaying());

    controller->appleRemoteButton(kLeftHeld, true);
    EXPECT_EQ(movie->time(), 2080);
    EXPECT_EQ(feedback(), QStringLiteral("Step Backward"));
    controller->appleRemoteButton(kLeftHeld, false);
}

TEST_F(ControllerTest, AnyRemoteEventStopsARepetition) {
    view->setVolume(0.5f);
    // Three kinds of event interrupt the held Volume Up: the release of another button, the press
    // of another button, and the release of a number outside the table.
    for (auto [button, pressed] :
         {std::pair<int32_t, bool>{kVolumeDown, false}, {kMenu, true}, {42, false}}) {
        controller->appleRemoteButton(kVolumeUp, true);
        // Without this check the case could pass with no repetition ever started.
        ASSERT_TRUE(controller->isRepeating());
        controller->appleRemoteButton(button, pressed);
        EXPECT_FALSE(controller->isRepeating()) << button << " " << pressed;
        // The level is read after the interrupting event, so only changes made by a surviving
        // repetition would count.
        const float level = view->volume();
        RunLoop::advance(1.0);
        EXPECT_FLOAT_EQ(view->volume(), level) << button;
    }
}

TEST_F(ControllerTest, RemoteButtonsActWithFeedbackAndUnknownOnesAreLogged) {
    CNMovie* movie = show("gop1s.mp4");
    defaults()->setInteger(2, CNJumpInterval);
    view->setTime(1000);
    struct Case {
        int32_t button;
        QString feedback;
    };
    // The rows run in order on one movie and depend on each other. The jump back undoes the jump
    // forward, 1000 to 3000 to 1000, and the second Play pauses what the first one started.
    const Case cases[] = {
        {kRight, QStringLiteral("Jump Forward 2 s")}, {5, QStringLiteral("Jump Backward 2 s")},
        {kMenu, QStringLiteral("Subtitles: None")},   {kPlay, QStringLiteral("Movie: Play")},
        {kPlay, QStringLiteral("Movie: Pause")},
    };
    for (const Case& c : cases) {
        // Clearing the text first keeps the feedback of the previous row or press from satisfying
        // the next comparison.
        feedbackOverlay()->setText(QString());
        controller->appleRemoteButton(c.button, true);
        EXPECT_EQ(feedback(), c.feedback) << c.button;
        // The release of a button without a held form does nothing.
        feedbackOverlay()->setText(QString());
        controller->appleRemoteButton(c.button, false);
        EXPECT_EQ(feedback(), QString()) << c.button;
    }
    EXPECT_EQ(movie->time(), 1000);

    // Button 10 (the remote-identifier event) and others outside the table: logged, with
    // tracing off too; the trace line names the button.
    testing_support::LogCapture log;
    // These two calls come before tracing is switched on, which is what shows that the unmapped
    // message does not depend on it.
    controller->appleRemoteButton(10, true);
    controller->appleRemoteButton(-1, false);
    EXPECT_TRUE(log.contains(QStringLiteral("CNMovieController: Unmapped event for Apple Remote button 10")));
    EXPECT_TRUE(log.contains(QStringLiteral("CNMovieController: Unmapped event for Apple Remote button -1")));
    gTracingEnabled = true;
    controller->appleRemoteButton(kPlay, true);
    controller->appleRemoteButton(kPlay, false);
    controller->appleRemoteButton(77, false);
    // The flag is global and would stay on for later tests, so it is set only around the three
    // traced events.
    gTracingEnabled = false;
    EXPECT_TRUE(log.contains(QStringLiteral("CNMovieController: Apple Remote Button: Play/Pause (down)")));
    EXPECT_TRUE(log.contains(QStringLiteral("CNMovieController: Apple Remote Button: Play/Pause (up)")));
    EXPECT_TRUE(log.contains(QStringLiteral("CNMovieController: Apple Remote Button: Unknown (up)")));

    // Menu held quits and Play held puts the computer to sleep, each after its feedback.
    controller->appleRemoteButton(8, true);
    EXPECT_EQ(feedback(), QStringLiteral("Quit"));
    // The quit is asked for only once the feedback has had its time, so the clock moves just past
    // that.
    RunLoop::advance(feedbackTime() + 0.01);
    EXPECT_EQ(quits.asked, 1);
    // The clock is not advanced after this press, so only the feedback is checked here.
    controller->appleRemoteButton(9, true);
    EXPECT_EQ(feedback(), QStringLiteral("Sleep"));
}

TEST_F(ControllerTest, TheReceiversKeysReachTheControllerThroughTheDriver) {
    control_testing::Receiver receiver(QStringLiteral("Apple Computer, Inc. IR Receiver"));
    show("gop1s.mp4");
    {
        AppleRemote remote;
        remote.setOpenInExclusiveMode(false);
        controller->setAppleRemote(&remote);
        ASSERT_EQ(controller->appleRemote(), &remote);
        EXPECT_TRUE(remote.isListeningToRemote());
        EXPECT_TRUE(remote.isOpenInExclusiveMode());
        EXPECT_EQ(remote.delegate(), controller);

        using control_testing::key;
        receiver.send({key(KEY_PLAYPAUSE, 1), control_testing::kReport, key(KEY_PLAYPAUSE, 0),
                       control_testing::kReport});
        EXPECT_TRUE(
            testing_support::waitUntil([&] { return view->isPlaying(); }, testing_support::kEventDeadline));
        EXPECT_EQ(feedback(), QStringLiteral("Movie: Play"));

        // Given no remote, the controller lets go of this one.
        controller->setAppleRemote(nullptr);
        EXPECT_EQ(controller->appleRemote(), nullptr);
        EXPECT_FALSE(remote.isListeningToRemote());
        EXPECT_EQ(remote.delegate(), nullptr);
    }

    // Without a receiver the controller does not take the remote.
    QTemporaryDir empty;
    platform::setSystemRootForTesting(empty.path());
    AppleRemote none;
    controller->setAppleRemote(&none);
    EXPECT_EQ(controller->appleRemote(), nullptr);
    EXPECT_EQ(none.delegate(), nullptr);
    EXPECT_FALSE(none.isListeningToRemote());
}
