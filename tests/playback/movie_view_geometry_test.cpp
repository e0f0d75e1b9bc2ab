#include "movie_view_fixture.h"

#include <cmath>

namespace {

// The tolerance of 0.01 lets thirds such as 1178.6667 be written with four decimals.
void expectFrame(const QRectF& actual, const QRectF& expected, const char* what) {
    EXPECT_NEAR(actual.x(), expected.x(), 0.01) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 0.01) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 0.01) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 0.01) << what;
}

}  // namespace

TEST_F(MovieViewTest, A640By480MovieOnA1440By900WindowInEveryMode) {
    struct Case {
        int mode;
        bool bar;
        QRectF frame;
        const char* what;
    } cases[] = {
        {3, false, QRectF(120, 0, 1200, 900), "full"},
        {4, false, QRectF(0, -90, 1440, 1080), "fit width"},
        {5, false, QRectF(120, 0, 1200, 900), "fit height"},
        {0, false, QRectF(560, 330, 320, 240), "half"},
        {1, false, QRectF(400, 210, 640, 480), "normal"},
        {2, false, QRectF(80, -30, 1280, 960), "double"},
        {-1, false, QRectF(120, 0, 1200, 900), "none: as full"},
        {9, false, QRectF(120, 0, 1200, 900), "unknown: as full"},
        {3, true, QRectF(130.5, 0, 1179, 900), "full with the bar: 884 + 16, 1178.67 wide to the pixel"},
        {4, true, QRectF(0, -98, 1440, 1096), "fit width with the bar: 1080 + 16"},
        {1, true, QRectF(400, 202, 640, 496), "normal with the bar"},
    };
    for (const Case& c : cases) {
        show640(c.mode, c.bar);
        expectFrame(view->frame(), c.frame, c.what);
        EXPECT_EQ(view->movieSize(), c.mode) << c.what;
        EXPECT_EQ(defaults()->integerForKey(CNDefaultMovieSize), c.mode) << c.what << ": stored as given";
        EXPECT_EQ(view->isControllerVisible(), c.bar) << c.what;
    }
    EXPECT_FLOAT_EQ(view->aspectRatio(), 640.0f / 480.0f);
    EXPECT_EQ(view->getControllerHeight(), 16u);
}

// A 16:9 movie is wider than the 1.6 window: fitting the whole movie is fitting the width, and
// fitting the height overflows the sides, so every mode that falls back to one of them shows which.
TEST_F(MovieViewTest, A16By9MovieOnA1440By900WindowWhereFitScreenAndFitHeightDiffer) {
    struct Case {
        int mode;
        bool bar;
        float scale;
        QRectF frame;
        const char* what;
    } cases[] = {
        {3, false, 0, QRectF(0, 45, 1440, 810), "fit screen: the width"},
        {4, false, 0, QRectF(0, 45, 1440, 810), "fit width"},
        {5, false, 0, QRectF(-80, 0, 1600, 900), "fit height"},
        {6, false, 0, QRectF(-80, 0, 1600, 900), "custom without a scale: fit height"},
        {6, false, -1, QRectF(-80, 0, 1600, 900), "custom with a negative scale: fit height"},
        {6, false, 2, QRectF(592, 378, 256, 144), "custom at 2"},
        {-1, false, 0, QRectF(0, 45, 1440, 810), "none: as fit screen"},
        {7, false, 0, QRectF(0, 45, 1440, 810), "unknown: as fit screen"},
        {-4, false, 0, QRectF(0, 45, 1440, 810), "unknown below: as fit screen"},
        {3, true, 0, QRectF(0, 37, 1440, 826), "fit screen with the bar: 810 + 16"},
        {5, true, 0, QRectF(-66, 0, 1572, 900), "fit height with the bar: 884 high, 1571.6 up to 1572"},
        {6, true, 0, QRectF(-66, 0, 1572, 900), "custom without a scale, with the bar"},
        {9, true, 0, QRectF(0, 37, 1440, 826), "unknown with the bar: as fit screen"},
    };
    for (const Case& c : cases) {
        defaults()->setFloat(c.scale, CNDefaultMovieSizeScale);
        showClip("wide.mp4", c.mode, c.bar);
        expectFrame(view->frame(), c.frame, c.what);
        EXPECT_EQ(view->movieSize(), c.mode) << c.what;
        EXPECT_EQ(defaults()->integerForKey(CNDefaultMovieSize), c.mode) << c.what << ": stored as given";
    }
    EXPECT_NEAR(view->aspectRatio(), 16.0f / 9.0f, 1e-5);
}

TEST_F(MovieViewTest, TheWidgetCoversTheFrameInQtCoordinates) {
    show640(4, false);
    // Origin bottom left at y = -90: the widget's top lies 90 points above the window.
    EXPECT_EQ(view->geometry(), QRect(0, -90, 1440, 1080));
    // Centring makes y the same from either edge: 900 - (330 + 240) = 330.
    show640(0, false);
    EXPECT_EQ(view->geometry(), QRect(560, 330, 320, 240));
}

TEST_F(MovieViewTest, BiggerAndSmallerStepTheScale) {
    show640(1, false);
    view->setMovieSize(CNMovieView::kSizeBigger, false);
    EXPECT_EQ(view->movieSize(), CNMovieView::kSizeCustom);
    EXPECT_NEAR(view->magnification(), 1.1f, 1e-6);
    EXPECT_FLOAT_EQ(defaults()->floatForKey(CNDefaultMovieSizeScale), 1.1f);
    EXPECT_EQ(defaults()->integerForKey(CNDefaultMovieSize), CNMovieView::kSizeCustom);
    // 640 * 1.1 = 704 and 480 * 1.1 = 528, which leaves 736 / 2 = 368 at the sides and 372 / 2 =
    // 186 above and below.
    expectFrame(view->frame(), QRectF(368, 186, 704, 528), "1.1");

    // A later launch in mode 6 shows the movie at 1.1 again.
    show640(CNMovieView::kSizeCustom, false);
    EXPECT_NEAR(view->magnification(), 1.1f, 1e-6);

    // Half size is a scale of 0.5, so the first smaller step lands on 0.4 and not on a step down
    // from the earlier 1.1.
    show640(0, false);
    const float steps[] = {0.4f, 0.3f, 0.2f, 0.1f};
    for (float expected : steps) {
        view->setMovieSize(CNMovieView::kSizeSmaller, false);
        EXPECT_NEAR(view->magnification(), expected, 1e-5);
        EXPECT_NEAR(defaults()->floatForKey(CNDefaultMovieSizeScale), expected, 1e-5);
    }
    const QRectF smallest = view->frame();
    const int changes = sizeChanges;
    // At 0.1 the scale has reached its floor; another step would give a picture of no size.
    view->setMovieSize(CNMovieView::kSizeSmaller, false);
    EXPECT_EQ(view->frame(), smallest);  // no further change, the scale setting kept
    EXPECT_NEAR(defaults()->floatForKey(CNDefaultMovieSizeScale), 0.1f, 1e-5);
    EXPECT_EQ(sizeChanges, changes + 1);  // the mode is still applied and announced
}

TEST_F(MovieViewTest, CustomModeWithoutAScaleFillsTheHeight) {
    // A stored scale of 0 must not be used as a factor, or the frame would be empty.
    defaults()->setFloat(0, CNDefaultMovieSizeScale);
    show640(CNMovieView::kSizeCustom, false);
    expectFrame(view->frame(), QRectF(120, 0, 1200, 900), "scale 0");
}

TEST_F(MovieViewTest, OnlyChangesAndForcedRecalculationsAreAnnounced) {
    show640(3, false);
    // Showing the movie announces sizes itself, so the count is taken afterwards and only
    // differences are compared.
    const int changes = sizeChanges;
    view->setMovieSize(3, false);
    EXPECT_EQ(sizeChanges, changes);
    view->setMovieSize(3, true);
    EXPECT_EQ(sizeChanges, changes + 1);
    view->setMovieSize(1, false);
    EXPECT_EQ(sizeChanges, changes + 2);
    // A settings change of the default size applies the new mode (not forced).
    defaults()->setInteger(0, CNDefaultMovieSize);
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                                       CNDefaultMovieSize);
    EXPECT_EQ(view->movieSize(), 0);
    expectFrame(view->frame(), QRectF(560, 330, 320, 240), "from the settings");
}

TEST_F(MovieViewTest, WithoutWindowOrMovieTheModeIsOnlyRecorded) {
    CNMovieView loose;
    loose.setMovieSize(2, false);
    EXPECT_EQ(loose.movieSize(), 2);
    EXPECT_EQ(loose.frame(), QRectF());
    // With no movie there is no aspect ratio to fit, and the answer is an empty size.
    EXPECT_EQ(loose.sizeForFitScreen(3), QSizeF(0, 0));
    const int changes = sizeChanges;
    view->setMovieSize(4, false);  // in a window, but no movie yet
    EXPECT_EQ(view->movieSize(), 4);
    EXPECT_EQ(sizeChanges, changes);
    // The next forced call, from taking a movie, applies it.
    view->setMovie(open("grey640.mp4"));
    expectFrame(view->frame(), QRectF(0, -90, 1440, 1080), "applied with the movie");
    EXPECT_EQ(sizeChanges, changes + 1);
}

TEST_F(MovieViewTest, AMovieWithoutPictureShowsOnlyTheBar) {
    defaults()->setBool(true, CNControllerVisible);
    view->setMovie(open("tone.m4a"));
    const QRectF f = view->frame();
    // With no picture there is no aspect ratio, and a division by a zero height would put NaN or
    // infinity into the origin.
    EXPECT_TRUE(std::isfinite(f.x()) && std::isfinite(f.y()));
    EXPECT_EQ(f.size(), QSizeF(1440, 16));
}

// The fitted side of the picture is covered to its last pixel whatever the shapes: the view's
// whole-pixel rectangle holds the picture at its own shape at least as long as that side.
TEST_F(MovieViewTest, FittedSidesAreCoveredToTheLastPixelOnEveryShape) {
    struct Case {
        const char* clip;
        double aspect;
        QSize screen;
    } cases[] = {
        {"halves.mp4", 16.0 / 9, {1280, 1024}}, {"halves.mp4", 16.0 / 9, {1366, 768}},
        {"halves.mp4", 16.0 / 9, {1440, 900}},  {"halves.mp4", 16.0 / 9, {1920, 1080}},
        {"grey640.mp4", 4.0 / 3, {1280, 1024}}, {"grey640.mp4", 4.0 / 3, {1366, 768}},
        {"grey640.mp4", 4.0 / 3, {1440, 900}},  {"grey640.mp4", 4.0 / 3, {1000, 700}},
    };
    struct Mode {
        int mode;
        bool width, height;  // the sides it fits
    } modes[] = {{CNMovieView::kSizeFitHeight, false, true}, {CNMovieView::kSizeFitWidth, true, false}};
    for (const Case& c : cases) {
        window->setFrame(QRectF(QPointF(0, 0), QSizeF(c.screen)), false);
        for (const Mode& m : modes) {
            const std::string what = std::string(c.clip) + " on " + std::to_string(c.screen.width()) + "x" +
                                     std::to_string(c.screen.height()) + " in mode " + std::to_string(m.mode);
            defaults()->setInteger(m.mode, CNDefaultMovieSize);
            defaults()->setBool(false, CNControllerVisible);
            view->awakeFromNib();
            view->setMovie(open(c.clip));
            const QRect pixels = view->geometry();
            // The picture drawn in the view at its shape: as wide as the view or as high, the smaller.
            const double pictureWidth = std::min<double>(pixels.width(), pixels.height() * c.aspect);
            const double pictureHeight = std::min<double>(pixels.height(), pixels.width() / c.aspect);
            if (m.height) {
                EXPECT_EQ(pixels.height(), c.screen.height()) << what;
                EXPECT_GE(pictureHeight, c.screen.height()) << what;
                EXPECT_LE(pixels.width(), std::ceil(c.screen.height() * c.aspect) + 1) << what;
            }
            if (m.width) {
                EXPECT_EQ(pixels.width(), c.screen.width()) << what;
                EXPECT_GE(pictureWidth, c.screen.width()) << what;
                EXPECT_LE(pixels.height(), std::ceil(c.screen.width() / c.aspect) + 1) << what;
            }
            // Centred to the pixel.
            EXPECT_LE(std::abs(pixels.center().x() - c.screen.width() / 2), 1) << what;
            EXPECT_LE(std::abs(pixels.center().y() - c.screen.height() / 2), 1) << what;
        }
    }
}
