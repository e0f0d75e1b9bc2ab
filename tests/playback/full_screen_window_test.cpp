#include "playback/full_screen_window.h"
#include "app/app_controller.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "overlays/child_overlay.h"
#include "platform/core/application.h"
#include "platform/movie/movie_view_base.h"
#include "platform/core/run_loop.h"
#include "platform/window/window_layer.h"
#include "playback/movie.h"
#include "playback/movie_view.h"

#include "support/recording_playlist.h"
#include "support/test_support.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using platform::RunLoop;
using platform::Screen;

namespace {

class FullScreenWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        defaults()->setBool(false, CNAutoloadSubtitles);
        app = std::make_unique<CNAppController>(
            testing_support::recordingPlaylist([this](const QList<QUrl>& urls, bool replace, bool start) {
                if (batchReceiver) batchReceiver(urls, replace, start);
            }));
    }
    void TearDown() override {
        window.reset();
        app.reset();
        RunLoop::setManualClock(false);
        platform::Application::shared()->setDelegate(nullptr);
        CNUserDefaults::resetForTesting(nullptr);
    }
    platform::UserDefaults* defaults() { return CNUserDefaults::standardUserDefaults(); }
    void make(long long screenIndex) {
        defaults()->setInteger(screenIndex, CNMainWindowScreen);
        window = std::make_unique<CNFullScreenWindow>(testing_support::headless(), screens);
        window->setDelegate(app.get());  // Escape, the pointer and drops go to the application controller
    }

    platform::UserDefaults _store{QString()};
    // Two displays side by side, and a screen that is no display.
    testing_support::FakeScreens screens{{Screen{nullptr, QRectF(0, 0, 1440, 900), true},
                                          Screen{nullptr, QRectF(1440, 0, 1280, 1024), true},
                                          Screen{nullptr, QRectF(-800, 0, 800, 600), false}}};
    std::unique_ptr<CNAppController> app;
    // Receives the batches the application controller hands its playlist.
    testing_support::RecordingPlaylist::Receiver batchReceiver;
    std::unique_ptr<CNFullScreenWindow> window;
};

}  // namespace

TEST_F(FullScreenWindowTest, TheScreenComesFromTheSettings) {
    struct Case {
        long long index;
        QRectF frame;
    } cases[] = {{0, QRectF(0, 0, 1440, 900)},
                 {1, QRectF(1440, 0, 1280, 1024)},
                 {2, QRectF(0, 0, 1440, 900)},  // not a display: the main screen
                 {5, QRectF(0, 0, 1440, 900)},
                 {-1, QRectF(0, 0, 1440, 900)}};
    for (const Case& c : cases) {
        make(c.index);
        EXPECT_EQ(window->frame(), c.frame) << c.index;
        EXPECT_EQ(window->style(), CNFullscreenOverlayStyle);
    }
}

// Directions are sums of edge bits: 1 left, 2 right, 16 top, 32 bottom. A corner carries two, so
// the top-left zone is 16 + 1 = 17. The y axis grows upwards here, which puts the top zones at y =
// 800 on a screen 900 high.
TEST_F(FullScreenWindowTest, EightZonesAlongTheEdges) {
    make(0);
    struct Zone {
        QRectF rect;
        int32_t direction;
    } zones[] = {
        {QRectF(0, 0, 100, 100), 33},      {QRectF(0, 100, 100, 700), 1},
        {QRectF(0, 800, 100, 100), 17},    {QRectF(100, 800, 1240, 100), 16},
        {QRectF(1340, 800, 100, 100), 18}, {QRectF(1340, 100, 100, 700), 2},
        {QRectF(1340, 0, 100, 100), 34},   {QRectF(100, 0, 1240, 100), 32},
    };
    const QList<platform::TrackingRect> rects = window->trackingRects();
    // Must stop the test on failure, since the loop indexes eight entries.
    ASSERT_EQ(rects.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rects[i].rect, zones[i].rect) << i;
        EXPECT_EQ(window->_directionWithTag(rects[i].tag), zones[i].direction) << i;
    }
    // Tags that belong to no zone give 0, meaning no direction.
    EXPECT_EQ(window->_directionWithTag(0), 0);
    EXPECT_EQ(window->_directionWithTag(9999), 0);
    window->removeTrackingRects();
    EXPECT_TRUE(window->trackingRects().isEmpty());
    // The list was copied before the removal, so its old tags can still be asked about; they no
    // longer map to a direction.
    EXPECT_EQ(window->_directionWithTag(rects[0].tag), 0);
}

TEST_F(FullScreenWindowTest, RestingInAZoneScrollsTheMovie) {
    window =
        std::make_unique<CNFullScreenWindow>(testing_support::headless(), platform::ScreenList::system());
    window->setDelegate(app.get());
    auto movie = CNMovie::movieWithFilePath(testing_support::mediaPath(QStringLiteral("grey640.mp4")), true);
    defaults()->setInteger(CNMovieView::kSizeDouble, CNDefaultMovieSize);
    window->movieView()->awakeFromNib();
    window->movieView()->setMovie(movie.get());
    window->setFadingInInterval(0);
    window->show();
    QWindow* native = window->widget()->windowHandle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(native, 30000));
    // The top-left corner on screen, then along the top edge.
    QTest::mouseMove(native, QPoint(50, 50));
    EXPECT_EQ(window->movieView()->scrollDirection(), 17);
    EXPECT_TRUE(window->movieView()->isAutoscrolling());
    QTest::mouseMove(native, QPoint(window->widget()->width() / 2, 50));
    EXPECT_EQ(window->movieView()->scrollDirection(), 16);
    QTest::mouseMove(native, QPoint(window->widget()->width() / 2, window->widget()->height() / 2));
    EXPECT_FALSE(window->movieView()->isAutoscrolling());
    window->movieView()->setMovie(nullptr);
}

TEST_F(FullScreenWindowTest, EscapeQuitsOtherKeysDoNothing) {
    make(0);
    RunLoop::setManualClock(true);
    testing_support::RefusingDelegate delegate;
    platform::Application::shared()->setDelegate(&delegate);
    QTest::keyClick(window->movieView(), Qt::Key_Q);
    // Waits as long as for Escape below, so a delayed quit caused by Q would show up here.
    RunLoop::advance(5);
    EXPECT_EQ(delegate.asked, 0);
    QTest::keyClick(window->movieView(), Qt::Key_Escape);  // through the movie view to the window
    RunLoop::advance(5);                                   // the quit waits for its feedback to be seen
    EXPECT_EQ(delegate.asked, 1);
}

// With a delay of 2 s and moves at 0 and 1.5 s, the timer is due at 3.5 s: still pending at 3.0,
// gone at 3.6. Had the second move not restarted it, it would have fired at 2.0.
TEST_F(FullScreenWindowTest, EveryMouseMoveRestartsTheCursorDelay) {
    make(0);
    RunLoop::setManualClock(true);
    defaults()->setInteger(2, CNCursorAutohideDelay);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    window->mouseMoved(&move);
    ASSERT_TRUE(app->hasCursorTimer());
    RunLoop::advance(1.5);
    window->mouseMoved(&move);
    RunLoop::advance(1.5);
    EXPECT_TRUE(app->hasCursorTimer());  // 3 s after the first move, 1.5 s after the last
    RunLoop::advance(0.6);
    EXPECT_FALSE(app->hasCursorTimer());
}

TEST_F(FullScreenWindowTest, TheLevelFollowsTheSetting) {
    make(0);
    EXPECT_EQ(window->level(), 0);
    defaults()->setInteger(3, CNMainWindowLayer);
    // Storing a setting does not by itself tell the window; the notification does, with the
    // changed key as its object.
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                                       CNMainWindowLayer);
    EXPECT_EQ(window->level(), 3);
    platform::Notification other{CNPreferencesChangedNotification, CNJumpInterval, {}};
    // A change of some other setting is reported as not handled.
    EXPECT_FALSE(window->preferencesChanged(other));
}

TEST_F(FullScreenWindowTest, AdoptingAScreenShowsTheWindowThere) {
    make(0);
    window->adoptScreen(static_cast<const Screen*>(nullptr));
    EXPECT_FALSE(window->isOnScreen());
    const Screen second = screens.list.at(1);
    window->adoptScreen(&second);
    EXPECT_EQ(window->frame(), second.frame);
    EXPECT_TRUE(window->isOnScreen());
    EXPECT_TRUE(window->isVisible());  // fading in
}

TEST_F(FullScreenWindowTest, HidingAndShowingCarriesTheChildrenThatWereUp) {
    make(0);
    // Fades run on this clock, so advancing by a second finishes one without waiting.
    RunLoop::setManualClock(true);
    window->show();
    RunLoop::advance(1);
    auto osd = CNChildOverlay::overlayWithParent(window.get(), CNOSDOverlayStyle);
    auto other = CNChildOverlay::overlayWithParent(window.get(), CNFeedbackOverlayStyle);
    osd->show();
    RunLoop::advance(1);
    ASSERT_TRUE(osd->isVisible());
    window->hide();
    // The child disappears at once, before the window's own fade has run; the alpha reaches 0
    // after the clock advances.
    EXPECT_FALSE(osd->isVisible());
    RunLoop::advance(1);
    EXPECT_EQ(window->alphaValue(), 0.0f);
    window->show();
    RunLoop::advance(1);
    EXPECT_TRUE(osd->isVisible());
    // This child was not up when the window was hidden, so showing the window must not bring it
    // up.
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(window->alphaValue(), 1.0f);
}

TEST_F(FullScreenWindowTest, DropsAroundTheMovieAreAccepted) {
    make(0);
    QList<QUrl> added;
    batchReceiver = [&](const QList<QUrl>& urls, bool, bool) { added = urls; };
    QMimeData data;
    const QUrl clip = QUrl::fromLocalFile(testing_support::mediaPath(QStringLiteral("clip25.mp4")));
    data.setUrls({clip});
    const platform::DraggingInfo info{&data, platform::kDragOperationGeneric, {}};
    EXPECT_EQ(window->registeredDraggedTypes(), QStringList{platform::kURLListDragType});
    // The generic operation offered by the source is the one the window answers with.
    EXPECT_EQ(window->draggingEntered(info), platform::kDragOperationGeneric);
    EXPECT_TRUE(window->performDragOperation(info));
    EXPECT_EQ(added, QList<QUrl>{clip});
}
