#include "app/app_controller.h"
#include "overlays/feedback_overlay.h"
#include "overlays/osd_overlay.h"
#include "platform/core/notification_center.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_view_base.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "playlist/playlist_controller.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable strings in failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using platform::NotificationCenter;
using platform::RunLoop;

namespace {

// The application controller with its main window and a headless movie view, as the shared
// overlays find them.
class SharedOverlayTest : public ::testing::Test {
  protected:
    // The store and the manual clock come first, so that the controller and the window start out
    // on the test's settings and no fade runs on real time. With subtitle autoloading off, the
    // expected text "Subtitles: None" does not depend on what lies beside the clip.
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        _store.setBool(false, CNAutoloadSubtitles);
        RunLoop::setManualClock(true);
        app = std::make_unique<CNAppController>();
        window = std::make_unique<CNFullScreenWindow>(testing_support::headless());
        window->setFadingInInterval(0);
        app->setWindow(window.get());
        window->show();
    }
    // The explicit order matters: left to the members' destructors, the movie would go first, then
    // the window, then the controller. The view and the controller were handed plain pointers, so
    // the view lets go of the movie and the controller goes before its window. The store is
    // detached last, while it still exists.
    void TearDown() override {
        if (app->movieView()) app->movieView()->setMovie(nullptr);
        app.reset();
        window.reset();  // the shared overlays go with it
        movie.reset();
        RunLoop::setManualClock(false);
        CNUserDefaults::resetForTesting(nullptr);
    }
    // The view gets a plain pointer and `movie` keeps the ownership, so `movie` has to live for as
    // long as the view uses it.
    void showMovie(const char* clip) {
        movie = CNMovie::movieWithFilePath(testing_support::mediaPath(QString::fromLatin1(clip)), true);
        ASSERT_TRUE(movie);
        app->movieView()->setMovie(movie.get());
    }

    platform::UserDefaults _store{QString()};
    std::unique_ptr<CNAppController> app;
    std::unique_ptr<CNFullScreenWindow> window;
    std::unique_ptr<CNMovie> movie;
};

}  // namespace

// Hours are neither padded nor capped, while minutes and seconds take two places: 754 s is 12 * 60
// + 34, hence "0:12:34", and 360000 s is 100 hours. For -61 the hours come to 0 and both the
// minutes and the seconds to -1.
TEST(TimeStrings, HoursMinutesSeconds) {
    struct Case {
        int32_t seconds;
        const char* text;
    } cases[] = {{0, "0:00:00"},    {59, "0:00:59"},       {754, "0:12:34"}, {3600, "1:00:00"},
                 {3661, "1:01:01"}, {360000, "100:00:00"}, {-61, "0:-1:-1"}};  // truncation towards zero, as
                                                                               // "%d:%02d:%02d" prints it
    for (const Case& c : cases)
        EXPECT_EQ(stringWithTimeIntervalInSeconds(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST_F(SharedOverlayTest, TheSharedOverlaysAreChildrenOfTheMainWindowAndGoWithIt) {
    CNFeedbackOverlay* feedback = CNFeedbackOverlay::sharedFeedbackOverlay();
    CNOSDOverlay* osd = CNOSDOverlay::sharedOSDOverlay();
    EXPECT_EQ(CNFeedbackOverlay::sharedFeedbackOverlay(), feedback);
    EXPECT_EQ(feedback->parentWindow(), window.get());
    EXPECT_EQ(osd->parentWindow(), window.get());
    EXPECT_EQ(feedback->style(), CNFeedbackOverlayStyle);
    EXPECT_EQ(osd->style(), CNOSDOverlayStyle);
    EXPECT_TRUE(feedback->isOnScreen());
    EXPECT_FALSE(feedback->isVisible());  // ordered in, hidden
    EXPECT_EQ(osd->displayType(), 0);
    // A value other than the initial 0 marks the old overlay. The new one is then told apart by
    // its type, which is surer than comparing pointers, as a new object may get the old address.
    osd->setDisplayType(2);
    // A new main window gets new overlays.
    app->setWindow(nullptr);
    window.reset();
    window = std::make_unique<CNFullScreenWindow>(testing_support::headless());
    app->setWindow(window.get());
    EXPECT_EQ(CNOSDOverlay::sharedOSDOverlay()->parentWindow(), window.get());
    EXPECT_EQ(CNOSDOverlay::sharedOSDOverlay()->displayType(), 0);
}

TEST_F(SharedOverlayTest, FeedbackFadesInStaysAndAnotherMessageRestartsTheDelay) {
    CNFeedbackOverlay* feedback = CNFeedbackOverlay::sharedFeedbackOverlay();
    feedback->setFadingInInterval(0.2);
    feedback->setFadingDelayInterval(1.0);
    feedback->postFeedback(QStringLiteral("Volume: 50%"));
    EXPECT_EQ(feedback->text(), QStringLiteral("Volume: 50%"));
    EXPECT_EQ(feedback->fadingState(), CNStyledOverlay::kFadingIn);
    // At 0.5 s the fade-in of 0.2 s is over and the delay of 1 s is running; undisturbed, it would
    // end at 1.2 s.
    RunLoop::advance(0.5);
    EXPECT_EQ(feedback->fadingState(), CNStyledOverlay::kFadingDelay);
    // A message that arrives during the delay swaps the text and restarts the delay without a
    // second fade-in: the new end is 0.5 + 1.0 = 1.5 s.
    feedback->postFeedback(QStringLiteral("Volume: 60%"));
    EXPECT_EQ(feedback->text(), QStringLiteral("Volume: 60%"));
    // The clock now stands at 1.45 s, past the first end but short of the second; the next step,
    // to 1.55 s, crosses it.
    RunLoop::advance(0.95);  // the first message's delay ended long ago
    EXPECT_EQ(feedback->fadingState(), CNStyledOverlay::kFadingDelay);
    EXPECT_TRUE(feedback->isVisible());
    RunLoop::advance(0.1);  // 1 s after the second message
    EXPECT_EQ(feedback->fadingState(), CNStyledOverlay::kFadingOut);
    RunLoop::advance(2);
    EXPECT_FALSE(feedback->isVisible());
}

TEST_F(SharedOverlayTest, FeedbackIsDroppedWhenTheSettingIsOff) {
    CNFeedbackOverlay* feedback = CNFeedbackOverlay::sharedFeedbackOverlay();
    // Switched off after the overlay was created, so the setting has to be read when a message is
    // posted. The text must stay untouched too, not merely unseen.
    _store.setBool(false, CNDisplayFeedback);
    feedback->postFeedback(QStringLiteral("Quit"));
    EXPECT_EQ(feedback->text(), QString());
    EXPECT_EQ(feedback->fadingState(), CNStyledOverlay::kFadingIdle);
    EXPECT_FALSE(feedback->isVisible());
}

TEST_F(SharedOverlayTest, DisplaysCycleBothWays) {
    CNOSDOverlay* osd = CNOSDOverlay::sharedOSDOverlay();
    std::vector<int32_t> forward, backward;
    // Seven steps go once round the six types and one further, so the wrap shows in both
    // directions. The second loop starts from 1, where the first one ended.
    for (int i = 0; i < 7; ++i) {
        osd->cycleDisplays(1);
        forward.push_back(osd->displayType());
    }
    for (int i = 0; i < 7; ++i) {
        osd->cycleDisplays(-1);
        backward.push_back(osd->displayType());
    }
    EXPECT_EQ(forward, (std::vector<int32_t>{1, 2, 3, 4, 5, 0, 1}));
    EXPECT_EQ(backward, (std::vector<int32_t>{0, 5, 4, 3, 2, 1, 0}));
    // From 0 backwards: the volume display; from 5 forwards: hidden.
    osd->cycleDisplays(-1);
    EXPECT_EQ(osd->displayType(), 5);
    EXPECT_TRUE(osd->isVisible());
    EXPECT_EQ(osd->text(), QStringLiteral("Volume: 100%"));
    osd->cycleDisplays(1);
    EXPECT_EQ(osd->displayType(), 0);
    RunLoop::advance(2);
    EXPECT_FALSE(osd->isVisible());
    // A type out of range shows nothing and leaves the overlay as it was; steps bring it back.
    osd->setDisplayType(4);
    const QString looping = osd->text();
    // 4 + 3 gives 7, which is kept and not wrapped round to 1. Only the stored type changes; the
    // text and the visibility are still those of type 4.
    osd->cycleDisplays(3);
    EXPECT_EQ(osd->displayType(), 7);
    EXPECT_EQ(osd->text(), looping);
    EXPECT_TRUE(osd->isVisible());
    osd->cycleDisplays(1);
    EXPECT_EQ(osd->displayType(), 8);
    // Three steps back from 8 end at 5, a type with a display, so the text is made afresh.
    osd->cycleDisplays(-1);
    osd->cycleDisplays(-1);
    osd->cycleDisplays(-1);
    EXPECT_EQ(osd->displayType(), 5);
    EXPECT_EQ(osd->text(), QStringLiteral("Volume: 100%"));
}

TEST_F(SharedOverlayTest, EachDisplayShowsItsText) {
    showMovie("clip25.mp4");
    CNOSDOverlay* osd = CNOSDOverlay::sharedOSDOverlay();
    // Times are in milliseconds, so 1000 shows as 0:00:01. The length, the movie line and the
    // looping line are asked of their sources, so the table does not depend on the clip's details.
    app->movieView()->setTime(1000);
    struct Case {
        int32_t type;
        QString text;
    } cases[] = {
        {1, QStringLiteral("Time: 0:00:01/") + stringWithTimeIntervalInSeconds(movie->durationInSeconds())},
        {2, QStringLiteral("Movie: ") + app->playlist()->currentInfoAsString()},
        {3, QStringLiteral("Subtitles: None")},
        {4, app->playlist()->loopingInfoAsString()},
        {5, QStringLiteral("Volume: 100%")}};
    for (const Case& c : cases) {
        osd->setDisplayType(c.type);
        EXPECT_EQ(osd->text(), c.text) << c.type;
        EXPECT_TRUE(osd->isVisible()) << c.type;
    }
}

TEST_F(SharedOverlayTest, DisplaysRefreshOnlyForWhatTheyShow) {
    showMovie("clip25.mp4");
    CNMovieView* view = app->movieView();
    CNOSDOverlay* osd = CNOSDOverlay::sharedOSDOverlay();
    auto post = [](const QString& name) { NotificationCenter::defaultCenter().postNotificationName(name); };

    osd->setDisplayType(1);
    EXPECT_TRUE(osd->text().startsWith(QStringLiteral("Time: 0:00:00/")));
    // Set on the inner movie, past the view, so that the overlay gets no hint of the change before
    // the post below.
    movie->QTMovie()->setTime(2000);  // the picture moved on; no notification yet
    EXPECT_TRUE(osd->text().startsWith(QStringLiteral("Time: 0:00:00/")));
    post(CNMovieInterestingTimeNotification);
    EXPECT_TRUE(osd->text().startsWith(QStringLiteral("Time: 0:00:02/")));
    // These 4 seconds do not appear below: after the notification the view has no movie, position
    // and length both read as zero, and the movie has to be set again.
    movie->QTMovie()->setTime(4000);
    post(CNPlaylistMovieChangedNotification);  // the view takes no movie; the display refreshes
    EXPECT_TRUE(osd->text().startsWith(QStringLiteral("Time: 0:00:00/0:00:00")));
    view->setMovie(movie.get());

    osd->setDisplayType(4);
    const QString looping = osd->text();
    // A refresh by the wrong display would replace the looping text with a time or a volume.
    post(CNMovieInterestingTimeNotification);
    post(CNMovieVolumeChangedNotification);
    EXPECT_EQ(osd->text(), looping);
    app->playlist()->setLooping(CNPlaylistController::kLoopingAll);  // announced by the playlist
    EXPECT_EQ(osd->text(), app->playlist()->loopingInfoAsString());
    EXPECT_NE(osd->text(), looping);

    osd->setDisplayType(5);
    // This change is announced without a post from the test, unlike the muting below.
    view->setVolume(0.5f);
    EXPECT_EQ(osd->text(), QStringLiteral("Volume: 50%"));
    view->setMuted(true);  // not announced: the display keeps its text
    EXPECT_EQ(osd->text(), QStringLiteral("Volume: 50%"));
    osd->setDisplayType(5);  // the current type: no refresh
    EXPECT_EQ(osd->text(), QStringLiteral("Volume: 50%"));
    post(CNSubtitlesChangedNotification);
    EXPECT_EQ(osd->text(), QStringLiteral("Volume: 50%"));
    osd->setDisplayType(3);
    EXPECT_EQ(osd->text(), QStringLiteral("Subtitles: None"));
}

// The display stays up until it is cycled off: ten minutes of a paused movie, feedback coming and
// fading beside it, and refreshes of its text never fade it, whatever its style's delay.
TEST_F(SharedOverlayTest, EveryDisplayStaysUpByItselfWhileFeedbackComesAndGoes) {
    showMovie("clip25.mp4");
    CNOSDOverlay* osd = CNOSDOverlay::sharedOSDOverlay();
    CNFeedbackOverlay* feedback = CNFeedbackOverlay::sharedFeedbackOverlay();
    osd->setFadingInInterval(0.2);
    osd->setFadingOutInterval(0.2);
    osd->setFadingDelayInterval(0.5);
    feedback->setFadingInInterval(0.2);
    feedback->setFadingOutInterval(0.2);
    feedback->setFadingDelayInterval(0.5);
    const QString refreshes[] = {CNMovieInterestingTimeNotification, CNPlaylistMovieChangedNotification,
                                 CNSubtitlesChangedNotification, CNPlaylistLoopingChangedNotification,
                                 CNMovieVolumeChangedNotification};
    for (int32_t type = CNOSDOverlay::kDisplayTime; type <= CNOSDOverlay::kDisplayVolume; ++type) {
        osd->setDisplayType(type);
        RunLoop::advance(1);  // faded in
        ASSERT_EQ(osd->alphaValue(), osd->maxAlpha()) << type;
        feedback->postFeedback(QStringLiteral("Movie: Pause"));
        for (int minute = 0; minute < 10; ++minute) {
            for (const QString& name : refreshes)
                NotificationCenter::defaultCenter().postNotificationName(name);
            RunLoop::advance(60);
        }
        EXPECT_FALSE(feedback->isVisible()) << type << ": the feedback went by itself";
        EXPECT_TRUE(osd->isVisible()) << type;
        EXPECT_EQ(osd->fadingState(), CNStyledOverlay::kFadingIdle) << type;
        EXPECT_FALSE(osd->isAutopopping()) << type;
        EXPECT_EQ(osd->alphaValue(), osd->maxAlpha()) << type;
        EXPECT_EQ(osd->displayType(), type);
    }
    // Cycled off, it goes.
    osd->cycleDisplays(1);
    RunLoop::advance(1);
    EXPECT_FALSE(osd->isVisible());
    EXPECT_EQ(osd->alphaValue(), osd->minAlpha());
}
