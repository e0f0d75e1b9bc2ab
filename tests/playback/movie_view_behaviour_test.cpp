#include "movie_view_fixture.h"

#include "control/movie_controller.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

using platform::RunLoop;
using testing_support::kEventDeadline;
using testing_support::waitUntil;

TEST_F(MovieViewTest, TheVolumeCarriesOverAndAForcedMuteIsLifted) {
    int announced = 0;
    platform::Observers observers;
    observers.add(CNMovieVolumeChangedNotification, [&](const platform::Notification& n) {
        // Other views may post the same notification, so only those from the view under test are
        // counted.
        if (n.objectAs<CNMovieView>() == view) ++announced;
    });
    view->setMovie(open("clip25.mp4"));
    view->setVolume(0.3f);
    EXPECT_EQ(announced, 2);  // taking the movie announces the volume it keeps, then the change
    app->controller()->setForceMuted(true);
    // Taking a second movie adds one announcement, from 2 to 3, and lifts the forced mute; the
    // volume comes from the view and not from the new clip.
    view->setMovie(open("grey640.mp4"));
    EXPECT_FLOAT_EQ(view->volume(), 0.3f);
    EXPECT_FALSE(app->controller()->forceMuted());
    EXPECT_EQ(announced, 3);
}

// Percentages are rounded to the nearest whole number: 0.996 becomes 100 and 0.994 becomes 99.
// Values above 1 are shown as they are, and a mute hides the number without changing the volume.
TEST_F(MovieViewTest, VolumeTexts) {
    struct Case {
        float volume;
        bool muted;
        const char* text;
    } cases[] = {{0.0f, false, "Volume: 0%"},     {0.5f, false, "Volume: 50%"},
                 {0.996f, false, "Volume: 100%"}, {0.994f, false, "Volume: 99%"},
                 {1.5f, false, "Volume: 150%"},   {0.5f, true, "Volume: Muted"}};
    for (const Case& c : cases) {
        view->setVolume(c.volume);
        view->setMuted(c.muted);
        EXPECT_EQ(view->volumeInfoAsString(), QString::fromLatin1(c.text));
        EXPECT_EQ(view->mutedInfoAsString(),
                  c.muted ? QStringLiteral("Mute: On") : QStringLiteral("Mute: Off"));
    }
}

// The direction gives the sign and the seconds the distance. From 3000, ten seconds back would be
// -7000 and stops at 0; from 16000, ten forward would be 26000 and stops at the duration. The
// smallest case, 0.001 s, must still move by 1.
TEST_F(MovieViewTest, JumpsStopAtTheEnds) {
    CNMovie* movie = open("gop1s.mp4");  // 20 s
    view->setMovie(movie);
    struct Case {
        int32_t from;
        int32_t direction;
        double seconds;
        int32_t to;
    } cases[] = {
        {3000, -1, 10, 0}, {16000, 1, 10, movie->duration()}, {5000, 1, 2.5, 7500}, {5000, -1, 0.001, 4999}};
    for (const Case& c : cases) {
        view->setTime(c.from);
        view->jump(c.direction, c.seconds);
        EXPECT_EQ(view->time(), c.to) << c.from << " by " << c.direction * c.seconds;
    }
}

TEST_F(MovieViewTest, TakingANewMovieGoesToItsBeginning) {
    CNMovie* movie = open("clip25.mp4");
    // Moved off the start first, so the 0 below proves that the view rewound the movie.
    movie->setTime(1500);
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                       movie);
    EXPECT_EQ(view->movie(), movie);
    EXPECT_EQ(view->time(), 0);
    EXPECT_EQ(view->movieHandle(), movie->QTMovie());
    // A notification carrying a null movie leaves the view without one.
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                       static_cast<CNMovie*>(nullptr));
    EXPECT_EQ(view->movie(), nullptr);
}

TEST_F(MovieViewTest, ThePlayingStateIsSavedAndRestored) {
    view->setMovie(open("gop1s.mp4"));
    view->setRate(2.0f);
    view->start();
    view->saveMovieState();
    // Both the playing state and the rate are changed after saving, so the restore has to bring
    // back each of them.
    view->stop();
    view->setRate(1.0f);
    EXPECT_FALSE(view->isPlaying());
    view->restoreMovieState();
    EXPECT_TRUE(view->isPlaying());
    EXPECT_FLOAT_EQ(view->rate(), 2.0f);
    view->stop();
}

TEST_F(MovieViewTest, TheControllerBarToggleStoresItsSettingQuietly) {
    show640(3, false);
    int preferenceNotes = 0;
    platform::Observers observers;
    observers.add(CNPreferencesChangedNotification,
                  [&](const platform::Notification&) { ++preferenceNotes; });
    view->toggleController();
    EXPECT_TRUE(view->isControllerVisible());
    EXPECT_TRUE(defaults()->boolForKey(CNControllerVisible));
    EXPECT_EQ(preferenceNotes, 0);
    EXPECT_EQ(view->frame().width(), 1179);  // 884 * 4 / 3, to the whole pixel above
    EXPECT_EQ(view->frame().height(), 900);
    // The setting changed elsewhere: shown or hidden as it says.
    defaults()->setBool(false, CNControllerVisible);
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                                       CNControllerVisible);
    EXPECT_FALSE(view->isControllerVisible());
    EXPECT_EQ(view->frame(), QRectF(120, 0, 1200, 900));
}

TEST_F(MovieViewTest, RestingAtAnEdgeScrollsUntilTheEdgeIsFlush) {
    show640(4, false);  // 1440 x 1080, 90 points hidden above and below
    RunLoop::setManualClock(true);
    view->startAutoscroll(CNMovieView::kScrollLeft);
    EXPECT_FALSE(view->isAutoscrolling());  // nothing hidden on the left
    // The direction is remembered even though no timer was started for it.
    EXPECT_EQ(view->scrollDirection(), CNMovieView::kScrollLeft);
    view->startAutoscroll(CNMovieView::kScrollTop);
    ASSERT_TRUE(view->isAutoscrolling());
    // The picture is magnified 1440 / 640 = 2.25 times, so a tick moves it by 9 points. Ten ticks
    // cover the 90 hidden points and bring y from -90 to -180.
    const double step = 4.0 * 2.25;  // 4 x magnification per 0.05 s
    for (int i = 1; i <= 10; ++i) {
        RunLoop::advance(CNMovieView::kAutoscrollInterval);
        EXPECT_NEAR(view->frame().y(), -90 - i * step, 1e-3) << "tick " << i;
    }
    EXPECT_EQ(view->frame().y() + view->frame().height(), 900);  // the top is flush
    EXPECT_TRUE(view->isAutoscrolling());
    // The tenth tick reached the edge but left the timer running; the eleventh finds nothing to
    // move and stops it.
    RunLoop::advance(CNMovieView::kAutoscrollInterval);
    EXPECT_FALSE(view->isAutoscrolling());  // nothing left to uncover: the timer stops

    // Stopping concerns only the direction in progress.
    view->startAutoscroll(CNMovieView::kScrollBottom);
    ASSERT_TRUE(view->isAutoscrolling());
    // A stop for a direction other than the current one is ignored, so leaving one zone cannot end
    // the scroll begun by another.
    view->stopAutoscroll(CNMovieView::kScrollTop);
    EXPECT_TRUE(view->isAutoscrolling());
    RunLoop::advance(CNMovieView::kAutoscrollInterval);
    // Scrolling towards the bottom raises the picture: -180 + 9 = -171.
    EXPECT_NEAR(view->frame().y(), -180 + step, 1e-3);
    view->stopAutoscroll(CNMovieView::kScrollBottom);
    EXPECT_FALSE(view->isAutoscrolling());
}

TEST_F(MovieViewTest, DraggingThePictureStopsAtTheEdges) {
    show640(4, false);
    view->setFrameOrigin(QPointF(0, -20));  // 20 points hidden below, 70 above
    // The vertical distance is given downwards, so -30 raises the picture. From -20 that would
    // reach 10, which would bare the window's lower edge, and it is held at 0.
    view->mouseDragged(0, -30);             // upwards by 30
    EXPECT_EQ(view->frame().topLeft(), QPointF(0, 0));
    // The result tells whether the picture moved; at an edge it is false.
    EXPECT_FALSE(view->scrollX(0, -5));  // nothing more below
    EXPECT_FALSE(view->scrollX(12, 0));  // nor at the sides
    EXPECT_TRUE(view->scrollX(0, 200));  // downwards: at most the 180 now hidden above
    EXPECT_EQ(view->frame().y(), -180);
    view->setFrameOrigin(QPointF(0, -100));

    // The same through real mouse events (y grows downwards on screen).
    window->orderFront();
    // The press sets the point from which the following move is measured.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(700, 500), QPointF(700, 500), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(700, 460), QPointF(700, 460), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    // From 500 to 460 is 40 upwards on screen, so y goes from -100 to -60.
    EXPECT_EQ(view->frame().y(), -60);
    window->orderOut();
}

TEST_F(MovieViewTest, TheViewsOwnKeys) {
    auto key = [this](int code, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
        // Key events start out accepted, so the flag is cleared first; what is returned then shows
        // whether the view took the key.
        event.ignore();
        view->keyDown(&event);
        return event.isAccepted();
    };
    EXPECT_TRUE(key(Qt::Key_Space, QStringLiteral(" ")));  // no movie: nothing plays (and a beep)
    EXPECT_FALSE(view->isPlaying());
    view->setMovie(open("gop1s.mp4"));
    EXPECT_TRUE(key(Qt::Key_Space, QStringLiteral(" ")));
    EXPECT_TRUE(view->isPlaying());
    EXPECT_TRUE(key(Qt::Key_Right, QString()));  // a step stops playback
    EXPECT_FALSE(view->isPlaying());
    EXPECT_TRUE(key(Qt::Key_Left, QString()));
    // Other keys go on to the window.
    EXPECT_FALSE(key(Qt::Key_Escape, QStringLiteral("\x1b")));
    EXPECT_FALSE(key(Qt::Key_Q, QStringLiteral("q")));
    EXPECT_FALSE(key(Qt::Key_Shift, QString()));  // no characters: no feedback, no crash
}

TEST_F(MovieViewTest, StepsMoveOneFrame) {
    CNMovie* movie = open("gop1s.mp4");
    view->setMovie(movie);
    ASSERT_TRUE(waitUntil([&] { return view->player()->isLoaded(); }, kEventDeadline));
    // Each wait ends when mpv reports the frame shown and no step waits or is in flight.
    auto settledAt = [&](int32_t time) {
        return waitUntil(
            [&] { return view->player()->pictureTime() == time && !view->player()->isStepping(); },
            kEventDeadline);
    };
    view->setTime(2000);
    ASSERT_TRUE(
        waitUntil([&] { return std::abs(view->player()->pictureTime() - 2000) <= 1; }, kEventDeadline));
    view->stepForward();
    EXPECT_TRUE(settledAt(2040)) << view->player()->pictureTime();
    view->stepBack();
    view->stepBack();
    EXPECT_TRUE(settledAt(1960)) << view->player()->pictureTime();
}

TEST_F(MovieViewTest, DropsGoToTheApplicationController) {
    QList<QUrl> added;
    bool replaced = false;
    batchReceiver = [&](const QList<QUrl>& urls, bool replace, bool) {
        added = urls;
        replaced = replace;
    };
    QMimeData data;
    const QUrl clip = QUrl::fromLocalFile(testing_support::mediaPath(QStringLiteral("clip25.mp4")));
    data.setUrls({clip});
    // The source allows both operations. Generic is preferred, and the drop then replaces the
    // playlist.
    platform::DraggingInfo plain{&data, platform::kDragOperationGeneric | platform::kDragOperationCopy, {}};
    EXPECT_EQ(view->draggingEntered(plain), platform::kDragOperationGeneric);
    EXPECT_EQ(view->draggingUpdated(plain), platform::kDragOperationGeneric);
    EXPECT_TRUE(view->performDragOperation(plain));
    EXPECT_EQ(added, QList<QUrl>{clip});
    EXPECT_TRUE(replaced);
    platform::DraggingInfo copy{&data, platform::kDragOperationCopy, {}};
    EXPECT_EQ(view->draggingEntered(copy), platform::kDragOperationCopy);
    EXPECT_TRUE(view->performDragOperation(copy));
    EXPECT_FALSE(replaced);  // a copy drag appends
    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    // Data without file URLs is turned down even though the source allows a generic drop.
    EXPECT_EQ(view->draggingEntered(platform::DraggingInfo{&text, platform::kDragOperationGeneric, {}}),
              platform::kDragOperationNone);
}
