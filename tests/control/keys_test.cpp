// The key map: what each key does on its first press and when held, the arrow throttle, Space
// during fast play, Shift reversing, and keys falling back to the movie view.

#include "controller_fixture.h"

#include "overlays/osd_overlay.h"
#include "playlist/playlist_controller.h"

#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <functional>

using control_testing::ControllerTest;
using platform::RunLoop;
using C = CNMovieController;

namespace {

// Feeds key events to the movie controller and checks which keys it handles, which repeats it acts
// on, and what it leaves to the movie view. The helpers here call the controller directly, and
// their answer tells whether it took the key; an unhandled key then goes no further. Tests that
// need the fallback send key clicks to the view instead, which lets the controller have the key
// first and acts itself when the key is refused. Repeats are told apart by the event's auto-repeat
// flag, while delays follow the manual clock.
class KeysTest : public ControllerTest {
  protected:
    // A key-down (or key-up) straight to the controller; answers whether it was handled.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString(),
               bool repeat = false) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text, repeat);
        return controller->processKeyboardEvent(&event);
    }
    // Releases carry no modifiers or text. The flag matters: a release marked as a repeat belongs
    // to a key that is still held.
    bool release(int key, bool repeat = false) {
        QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, QString(), repeat);
        return controller->processKeyboardEvent(&event);
    }
};

}  // namespace

TEST_F(KeysTest, SizeKeysOnceAndBiggerSmallerWhileHeld) {
    show("grey640.mp4");
    struct Case {
        int key;
        const char* text;
        int32_t size;
        const char* feedback;
        bool repeats;
    } cases[] = {
        {Qt::Key_0, "0", 0, "Size: Half", false},       {Qt::Key_1, "1", 1, "Size: Normal", false},
        {Qt::Key_2, "2", 2, "Size: Double", false},     {Qt::Key_3, "3", 3, "Size: Fit Screen", false},
        {Qt::Key_F, "f", 3, "Size: Fit Screen", false}, {Qt::Key_4, "4", 4, "Size: Fit Width", false},
        {Qt::Key_W, "w", 4, "Size: Fit Width", false},  {Qt::Key_5, "5", 5, "Size: Fit Height", false},
        {Qt::Key_H, "h", 5, "Size: Fit Height", false}, {Qt::Key_Plus, "+", 6, "Size: Bigger", true},
        {Qt::Key_Equal, "=", 6, "Size: Bigger", true},  {Qt::Key_Minus, "-", 6, "Size: Smaller", true}};
    for (const Case& c : cases) {
        view->setMovieSize(1, false);
        EXPECT_TRUE(press(c.key, Qt::NoModifier, QString::fromLatin1(c.text))) << c.text;
        EXPECT_EQ(view->movieSize(), c.size) << c.text;
        EXPECT_EQ(feedback(), QString::fromLatin1(c.feedback));
        EXPECT_EQ(press(c.key, Qt::NoModifier, QString::fromLatin1(c.text), true), c.repeats) << c.text;
    }
    // Held, + keeps enlarging: one step per repeat; held, 2 changes the size once.
    view->setMovieSize(1, false);
    const double normal = view->frame().width();
    press(Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
    press(Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"), true);
    press(Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"), true);
    EXPECT_NEAR(view->frame().width(), normal * 1.3, 1.0);
}

// Shift turns the stepping letters and Tab around. A held key either steps again, as D does, or is
// taken without effect, as C, L, M and Tab are; taking it keeps the repeat from falling through to
// the movie view.
TEST_F(KeysTest, LettersTabAndShift) {
    show();
    CNPlaylistController* playlist = app->playlist();
    CNOSDOverlay* osd = CNOSDOverlay::sharedOSDOverlay();

    EXPECT_TRUE(press(Qt::Key_S, Qt::NoModifier, QStringLiteral("s")));
    EXPECT_EQ(feedback(), QStringLiteral("Subtitles: None"));

    EXPECT_TRUE(press(Qt::Key_D, Qt::NoModifier, QStringLiteral("d")));
    EXPECT_EQ(osd->displayType(), 1);
    EXPECT_TRUE(press(Qt::Key_D, Qt::NoModifier, QStringLiteral("d"), true));  // repeats step too
    EXPECT_EQ(osd->displayType(), 2);
    // Shift steps back, so the display types seen are 1, 2 and 1 again.
    EXPECT_TRUE(press(Qt::Key_D, Qt::ShiftModifier, QStringLiteral("D")));
    EXPECT_EQ(osd->displayType(), 1);

    // The state before is remembered instead of assumed, so the check holds whether the bar starts
    // shown or hidden.
    const bool bar = view->isControllerVisible();
    EXPECT_TRUE(press(Qt::Key_C, Qt::NoModifier, QStringLiteral("c")));
    EXPECT_NE(view->isControllerVisible(), bar);
    EXPECT_EQ(feedback(), view->isControllerVisible() ? QStringLiteral("Controller: On")
                                                      : QStringLiteral("Controller: Off"));
    EXPECT_TRUE(press(Qt::Key_C, Qt::NoModifier, QStringLiteral("c"), true));  // ignored
    // A repeat that toggled would have brought the bar back to its first state.
    EXPECT_NE(view->isControllerVisible(), bar);

    EXPECT_TRUE(press(Qt::Key_L, Qt::NoModifier, QStringLiteral("l")));
    EXPECT_EQ(playlist->looping(), CNPlaylistController::kLoopingOne);
    EXPECT_EQ(feedback(), playlist->loopingInfoAsString());
    EXPECT_TRUE(press(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"), true));  // ignored
    EXPECT_EQ(playlist->looping(), CNPlaylistController::kLoopingOne);
    // The first Shift+L leaves One backward and the second lands on All, so the modes form a ring
    // that can be walked both ways.
    EXPECT_TRUE(press(Qt::Key_L, Qt::ShiftModifier, QStringLiteral("L")));
    EXPECT_TRUE(press(Qt::Key_L, Qt::ShiftModifier, QStringLiteral("L")));
    EXPECT_EQ(playlist->looping(), CNPlaylistController::kLoopingAll);

    EXPECT_TRUE(press(Qt::Key_M, Qt::ControlModifier, QStringLiteral("m")));  // any modifiers
    EXPECT_TRUE(view->isMuted());
    EXPECT_EQ(feedback(), QStringLiteral("Mute: On"));
    // If repeats toggled too, holding M would switch the sound on and off; the view must stay
    // muted.
    EXPECT_TRUE(press(Qt::Key_M, Qt::NoModifier, QStringLiteral("m"), true));
    EXPECT_TRUE(view->isMuted());

    EXPECT_TRUE(press(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")));
    EXPECT_EQ(feedback(), QStringLiteral("Screen: Next"));
    EXPECT_EQ(defaults()->integerForKey(CNMainWindowScreen), 1);
    RunLoop::advance(5);                                     // the window has moved
    EXPECT_TRUE(press(Qt::Key_Backtab, Qt::ShiftModifier));  // Shift+Tab as the window system sends it
    EXPECT_EQ(feedback(), QStringLiteral("Screen: Previous"));
    EXPECT_EQ(defaults()->integerForKey(CNMainWindowScreen), 0);
    // Acting on this repeat would send the window on to screen 1, and a held Tab would run it
    // through the displays.
    EXPECT_TRUE(press(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), true));  // ignored
    EXPECT_EQ(defaults()->integerForKey(CNMainWindowScreen), 0);

    // Keys the map does not have.
    for (int key : {Qt::Key_Q, Qt::Key_Y, Qt::Key_Return, Qt::Key_Shift})
        EXPECT_FALSE(press(key, Qt::NoModifier, key == Qt::Key_Shift ? QString() : QStringLiteral("y")))
            << key;
}

// Up and Down start the controller's own repetition, so the pace comes from its timer and not from
// the keyboard's repeat rate. The repetition goes on until a real release arrives.
TEST_F(KeysTest, VolumeKeysRepeatOnTheirOwnTimerUntilReleased) {
    view->setVolume(0.5f);
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_NEAR(view->volume(), 0.6f, 1e-6);  // the first step at once
    EXPECT_EQ(feedback(), QStringLiteral("Volume: 60%"));
    RunLoop::advance(0.1);
    EXPECT_TRUE(press(Qt::Key_Up, Qt::NoModifier, QString(), true));  // the keyboard's repeats add nothing
    EXPECT_TRUE(release(Qt::Key_Up, true));  // X11 reports a held key as release and press
    // The clock is now 0.21 s past the press, just after the first timed step. Had the repeat or
    // the false release above restarted or stopped the timer at 0.1 s, the volume would still be
    // 0.6.
    RunLoop::advance(0.11);
    EXPECT_NEAR(view->volume(), 0.7f, 1e-6);
    // At 0.41 s the second timed step is due, from 0.7 to 0.8.
    RunLoop::advance(0.2);
    EXPECT_NEAR(view->volume(), 0.8f, 1e-6);
    EXPECT_TRUE(release(Qt::Key_Up));
    RunLoop::advance(1);
    EXPECT_NEAR(view->volume(), 0.8f, 1e-6);

    // Shift makes no difference to Down: the first step, from 0.8 to 0.7, still comes at once.
    EXPECT_TRUE(press(Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_NEAR(view->volume(), 0.7f, 1e-6);
    EXPECT_TRUE(release(Qt::Key_A));  // any key's release stops it
    RunLoop::advance(1);
    EXPECT_NEAR(view->volume(), 0.7f, 1e-6);

    // Alt with Up or Down: no effect.
    EXPECT_TRUE(press(Qt::Key_Up, Qt::AltModifier));
    EXPECT_TRUE(press(Qt::Key_Down, Qt::AltModifier));
    RunLoop::advance(1);
    EXPECT_NEAR(view->volume(), 0.7f, 1e-6);
    EXPECT_FALSE(controller->isRepeating());
}

// The modifiers are tried in a fixed order: Ctrl before Alt, and Alt before Meta. Each group has
// its own rule for held keys, so presses and repeats are checked separately.
TEST_F(KeysTest, ArrowsWithModifiers) {
    CNPlaylistController* playlist = app->playlist();
    ASSERT_TRUE(
        playlist->addURLs({QUrl::fromLocalFile(testing_support::mediaPath(QStringLiteral("blue.mp4"))),
                           QUrl::fromLocalFile(testing_support::mediaPath(QStringLiteral("clip25.mp4"))),
                           QUrl::fromLocalFile(testing_support::mediaPath(QStringLiteral("gop1s.mp4")))},
                          true, false));
    // Ctrl (Command): next once while held, previous at every repeat.
    EXPECT_TRUE(press(Qt::Key_Right, Qt::ControlModifier));
    EXPECT_EQ(playlist->index(), 1u);
    EXPECT_EQ(feedback(), QStringLiteral("Next: clip25.mp4 (2/3)"));
    // The answer is true but the index stays at 1: a held key must not run through the list.
    EXPECT_TRUE(press(Qt::Key_Right, Qt::ControlModifier, QString(), true));
    EXPECT_EQ(playlist->index(), 1u);
    // With Ctrl and Alt together the list moves on to index 2; had Alt won, the movie would have
    // gone to its end.
    EXPECT_TRUE(press(Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier));  // Command first
    EXPECT_EQ(playlist->index(), 2u);
    EXPECT_TRUE(press(Qt::Key_Left, Qt::ControlModifier));
    // The press goes from 2 to 1 and its repeat from 1 to 0, unlike Ctrl+Right, which ignores
    // repeats.
    EXPECT_TRUE(press(Qt::Key_Left, Qt::ControlModifier, QString(), true));
    EXPECT_EQ(playlist->index(), 0u);
    EXPECT_EQ(feedback(), QStringLiteral("Previous: blue.mp4 (1/3)"));

    // Alt (Option): beginning and end, once.
    EXPECT_TRUE(press(Qt::Key_Right, Qt::AltModifier));
    EXPECT_EQ(feedback(), QStringLiteral("Movie: End"));
    // Meta is held as well, yet this goes to the beginning and not one jump back, so Alt wins over
    // it.
    EXPECT_TRUE(press(Qt::Key_Left, Qt::AltModifier | Qt::MetaModifier));
    EXPECT_EQ(feedback(), QStringLiteral("Movie: Beginning"));
    // Emptied so that a repeat which acted would be seen; the text would otherwise read the same
    // either way.
    feedbackOverlay()->setText(QString());
    EXPECT_TRUE(press(Qt::Key_Left, Qt::AltModifier, QString(), true));
    EXPECT_EQ(feedback(), QString());

    // Meta (Control), and the keys that stand in for it: jumps, at every repeat.
    playlist->play(2u);  // 20 s long
    // Fetched after the playlist has changed entries, since the checks below need the movie now
    // playing.
    CNMovie* movie = playlist->movie();
    defaults()->setInteger(2, CNJumpInterval);
    // Starting at 10 s leaves room on both sides, so no jump is cut short at an end of the movie.
    movie->setTime(10000);
    // The time column is a running position, so the rows must stay in order: 10000 goes to 8000
    // and 6000, back up to 10000, and then the same way again with the punctuation keys.
    struct Jump {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        bool repeat;
        int32_t time;
        const char* feedback;
    } jumps[] = {
        {Qt::Key_Left, Qt::MetaModifier, nullptr, false, 8000, "Jump Backward 2 s"},
        {Qt::Key_Left, Qt::MetaModifier | Qt::ShiftModifier, nullptr, true, 6000, "Jump Backward 2 s"},
        {Qt::Key_Right, Qt::MetaModifier, nullptr, false, 8000, "Jump Forward 2 s"},
        {Qt::Key_Right, Qt::MetaModifier, nullptr, true, 10000, "Jump Forward 2 s"},
        {Qt::Key_Comma, Qt::NoModifier, ",", false, 8000, "Jump Backward 2 s"},
        {Qt::Key_Less, Qt::ShiftModifier, "<", true, 6000, "Jump Backward 2 s"},
        {Qt::Key_Period, Qt::NoModifier, ".", false, 8000, "Jump Forward 2 s"},
        {Qt::Key_Greater, Qt::ShiftModifier, ">", false, 10000, "Jump Forward 2 s"}};
    for (const Jump& j : jumps) {
        // Arrow keys have no text, so a null entry is passed on as an empty string.
        EXPECT_TRUE(press(j.key, j.modifiers, j.text ? QString::fromLatin1(j.text) : QString(), j.repeat));
        EXPECT_EQ(movie->time(), j.time) << j.feedback << " " << j.key;
        EXPECT_EQ(feedback(), QString::fromLatin1(j.feedback));
    }
}

// The time between doublings is counted from the last repeat that took effect, not from the last
// event, so frequent repeats cannot put the next step off for ever.
TEST_F(KeysTest, HeldPlainArrowsDoubleTheRateAtMostEvery800ms) {
    show("gop1s.mp4");
    view->start();
    // The step at 0.0 blocks the repeats at 0.3 and 0.79, and 0.81 doubles. That one blocks 1.2,
    // 0.39 s later, and 1.62 doubles again, as does 2.43. The press at 2.5 comes 0.07 s after a
    // step and still counts because it is not a repeat.
    struct Event {
        double at;  // seconds since the first press
        bool repeat;
        float rate;
    } events[] = {{0.0, false, 2}, {0.3, true, 2},   {0.79, true, 2}, {0.81, true, 4}, {1.2, true, 4},
                  {1.62, true, 8}, {2.43, true, 16}, {2.5, false, 32}};  // a new press is never throttled
    const double start = platform::now();
    for (const Event& e : events) {
        // The times are measured from the start, so the clock is moved by the difference that is
        // left and not by the full value.
        RunLoop::advance(start + e.at - platform::now());
        // A repeat that comes too early is still handled; otherwise it would pass on to the movie
        // view.
        EXPECT_TRUE(press(Qt::Key_Right, Qt::NoModifier, QString(), e.repeat)) << e.at;
        EXPECT_FLOAT_EQ(view->rate(), e.rate) << e.at;
    }
    EXPECT_EQ(feedback(), QStringLiteral("Fast Forward x32"));
    EXPECT_TRUE(release(Qt::Key_Right));
    EXPECT_FLOAT_EQ(view->rate(), 32.0f);  // releasing keeps the rate
    // The left arrow keeps its own time: its first repeat counts from now.
    EXPECT_TRUE(press(Qt::Key_Left, Qt::NoModifier, QString(), true));
    EXPECT_FLOAT_EQ(view->rate(), 32.0f);
    EXPECT_TRUE(press(Qt::Key_Left));
    // Reversing from 32 starts at x2 backward and does not halve the forward rate.
    EXPECT_FLOAT_EQ(view->rate(), -2.0f);
    EXPECT_EQ(feedback(), QStringLiteral("Fast Rewind x2"));
    EXPECT_TRUE(controller->forceMuted());
}

// The same keys have two owners, depending on the state. The controller refuses Space at normal
// speed and plain arrows while paused, and takes both over during fast play.
TEST_F(KeysTest, SpaceAndArrowsFallBackToTheMovieViewUnlessPlayingFast) {
    show("gop1s.mp4");
    // Paused: the arrows are the movie view's, which steps a frame and says so.
    EXPECT_FALSE(press(Qt::Key_Right));
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_FALSE(view->isPlaying());
    EXPECT_EQ(feedback(), QStringLiteral("Step Forward"));
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(feedback(), QStringLiteral("Step Backward"));
    // Space at normal speed: the movie view plays and pauses.
    EXPECT_FALSE(press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(view->isPlaying());
    EXPECT_EQ(feedback(), QStringLiteral("Movie: Play"));
    // Playing fast: Space returns to normal speed, the next one pauses.
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_FLOAT_EQ(view->rate(), 8.0f);
    // The repeat is taken but not acted on. Otherwise holding Space would first restore normal
    // speed and then pause the movie.
    EXPECT_TRUE(press(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true));  // a repeat: nothing
    EXPECT_FLOAT_EQ(view->rate(), 8.0f);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(view->isPlaying());
    EXPECT_FLOAT_EQ(view->rate(), 1.0f);
    // The mute that came with fast play is gone as well, so this path restores the same state as
    // the Play/Pause action.
    EXPECT_FALSE(view->isMuted());
    EXPECT_EQ(feedback(), QStringLiteral("Movie: Play"));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_FALSE(view->isPlaying());
    EXPECT_EQ(feedback(), QStringLiteral("Movie: Pause"));
    // Tab reaches the keys instead of moving the focus.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(feedback(), QStringLiteral("Screen: Next"));
    // Sent as Tab with Shift, not as the separate Backtab key; both forms must mean the previous
    // screen.
    QTest::keyClick(view, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(feedback(), QStringLiteral("Screen: Previous"));
}

// The key press does not open the panel itself but leaves that to the loop, which gives the test
// time to prepare for a modal panel.
TEST_F(KeysTest, TheHelpKeysShowThePanelListingTheKeys) {
    QString shown;
    for (int key : {int(Qt::Key_F1), int(Qt::Key_Question)}) {
        EXPECT_TRUE(press(key, Qt::NoModifier, key == Qt::Key_Question ? QStringLiteral("?") : QString()));
        shown.clear();
        // Queued before the loop runs, because the open panel holds up the code below. The timer
        // then fires inside the panel's own loop, where it can read the text and close the panel.
        QTimer::singleShot(0, [&shown] {
            QWidget* panel = QApplication::activeModalWidget();
            ASSERT_NE(panel, nullptr);
            if (auto* text = panel->findChild<QTextBrowser*>()) shown = text->toPlainText();
            // Closing the panel ends its loop; without it the call below would not return.
            panel->close();
        });
        RunLoop::runPending();  // the panel runs after the key's handling
        // The text was cleared for this key, so an empty string means that no panel text was found
        // on this pass, not that an old one was kept.
        EXPECT_FALSE(shown.isEmpty()) << key;
    }
    // The text looked through here is the one from the last pass, opened with the question mark.
    for (const char* key :
         {"Space", "Escape", "Tab", "Shift+Tab", "Up", "Down", "Ctrl+Right", "Ctrl+Left", "Alt+Left",
          "Alt+Right", "Super+Right", "Super+Left", "F1", "Shift+S", "Shift+D", "Shift+L", "Right", "Left"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(key))) << key;
}
