// The picture on a real X server (Xvfb, OpenGL by Mesa's llvmpipe): the main window covers the
// screen, the movie shows, translucent overlays blend over it, the picture is not drawn again
// for nothing, and quitting fades to black before the application ends.

#include "app/app_controller.h"
#include "overlays/child_overlay.h"
#include "platform/core/application.h"
#include "platform/movie/movie_render_surface.h"
#include "platform/movie/movie_view_base.h"
#include "platform/window/gl_compositor.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/on_screen_player.h"
#include "support/test_support.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

using testing_support::mediaPath;
using testing_support::waitUntil;

namespace {

constexpr QRgb kBlue = qRgb(0x33, 0x66, 0xcc);  // blue.mp4
// The box over it at full opacity, and at half.
constexpr QRgb kHalfWhiteOverBlue = qRgb((255 + 0x33) / 2, (255 + 0x66) / 2, (255 + 0xcc) / 2);
constexpr QRgb kQuarterWhiteOverBlue =
    qRgb(0x33 + (255 - 0x33) / 4, 0x66 + (255 - 0x66) / 4, 0xcc + (255 - 0xcc) / 4);

// A centred 200 x 100 box of white at half opacity, no rounding or frame.
class BoxOverlay : public CNChildOverlay {
  public:
    explicit BoxOverlay(platform::Window* parent) : CNChildOverlay(parent, CNFeedbackOverlayStyle) {
        setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0.5f));
        setBackgroundOn(true);
        setBackgroundRounded(false);
        setFrameOn(false);
        setAlignmentStyle(kCNAlignRelative);
        setFadingInInterval(0);
        setFadingOutInterval(0);
        setMaxAlpha(1);
        contentSizeChanged(nullptr);
    }
    QSizeF contentSize() override { return QSizeF(200, 100); }
};

QImage screenshot() {
    return testing_support::OnScreenPlayer::screenshot();
}

bool near(QRgb pixel, int r, int g, int b, int tolerance) {
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
           std::abs(qBlue(pixel) - b) <= tolerance;
}

std::string describe(QRgb pixel) {
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel)).toStdString();
}

class PictureTest : public ::testing::Test {
  protected:
    explicit PictureTest(platform::MovieViewBase::RenderMode mode) : _mode(mode) {}
    platform::MovieViewBase::RenderMode mode() const { return _mode; }
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        fixture.emplace();
        fixture->load(testing_support::onScreen(mode()));
        app = fixture->app();
        window = fixture->window();
        view = fixture->view();
        movie = CNMovie::movieWithFilePath(mediaPath(QStringLiteral("blue.mp4")), true);
        ASSERT_TRUE(movie);
    }
    void TearDown() override {
        if (view) view->setMovie(nullptr);
        fixture.reset();
        movie.reset();
    }
    // Shows the window and waits until it has faded in.
    void showWindow() { ASSERT_TRUE(fixture->show(false)); }
    // Shows the window and waits until the movie's first frame is drawn and the screen shows
    // `colour` at `where` (the middle of the blue movie by default).
    void showPicture(QPoint where = {}, QRgb colour = qRgb(0x33, 0x66, 0xcc)) {
        showWindow();
        ASSERT_TRUE(fixture->waitForFrames(0));
        ASSERT_TRUE(fixture->drawnBy(mode()));
        if (where.isNull()) where = QGuiApplication::primaryScreen()->geometry().center();
        ASSERT_TRUE(shows(where, colour, 8)) << describe(screenshot().pixel(where));
    }
    // Waits until the screen shows `colour` at `where`, within `tolerance`.
    static bool shows(const QPoint& where, QRgb colour, int tolerance) {
        return waitUntil(
            [&] {
                return near(screenshot().pixel(where), qRed(colour), qGreen(colour), qBlue(colour),
                            tolerance);
            },
            30);
    }
    // Waits until the stopped or paused picture has drawn the frame it was due; the frames drawn.
    int settled() {
        EXPECT_TRUE(waitUntil([&] { return !view->renderSurface()->hasNewVideoFrame(); }, 30));
        return view->renderSurface()->renderedFrames();
    }

    void TheMovieFillsItsPlaceOnAScreenCoveringWindow();
    void ATranslucentOverlayBlendsOverThePicture();
    void APausedPictureIsNotDrawnAgainForOverlayChanges();
    void QuittingFadesToBlackBeforeTheApplicationEnds();
    void ThePointerReachesTheWindowAndTheControllerBarThroughThePicture();
    void AMovieViewPutInAWindowLaterShowsItsPicture();
    void APictureCoveringTheWindowIsUprightWhilePlayingAndUnderOverlays();
    void FitHeightCoversEveryLineOfTheScreenAtAFractionalWidth();
    // The compositor presenting the window on the OpenGL path, none in software.
    platform::GLCompositor* compositor() const {
        return platform::GLCompositor::forTopLevel(window->widget(), false);
    }

    platform::MovieViewBase::RenderMode _mode;
    std::optional<testing_support::OnScreenPlayer> fixture;
    CNAppController* app = nullptr;
    CNFullScreenWindow* window = nullptr;
    CNMovieView* view = nullptr;
    std::unique_ptr<CNMovie> movie;
};

class OpenGLPicture : public PictureTest {
  protected:
    OpenGLPicture() : PictureTest(platform::MovieViewBase::kRenderOpenGL) {}
};
class SoftwarePicture : public PictureTest {
  protected:
    SoftwarePicture() : PictureTest(platform::MovieViewBase::kRenderSoftware) {}
};

}  // namespace

// Each case runs with both renderers.
#define PICTURE_TEST(name)          \
    TEST_F(OpenGLPicture, name) {   \
        name();                     \
    }                               \
    TEST_F(SoftwarePicture, name) { \
        name();                     \
    }

void PictureTest::TheMovieFillsItsPlaceOnAScreenCoveringWindow() {
    // The movie is set before the window shows: it waits for the picture to have somewhere to go.
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                       movie.get());
    showPicture();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window->widget()->geometry(), screen);
    EXPECT_EQ(window->frame(), QRectF(screen));
    const QImage shot = screenshot();
    ASSERT_EQ(shot.size(), screen.size());
    const QPoint centre = screen.center();
    EXPECT_TRUE(near(shot.pixel(centre), 0x33, 0x66, 0xcc, 8)) << describe(shot.pixel(centre));
    // 4:3 on the 16:9 screen: black bars at the sides, covering the root window's pattern.
    const int bar = (screen.width() - screen.height() * 4 / 3) / 2;
    for (const QPoint& p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(bar / 2, centre.y()),
                            QPoint(screen.width() - 1, screen.height() - 1)})
        EXPECT_TRUE(near(shot.pixel(p), 0, 0, 0, 2))
            << p.x() << "," << p.y() << " " << describe(shot.pixel(p));
    EXPECT_TRUE(near(shot.pixel(bar + 4, centre.y()), 0x33, 0x66, 0xcc, 8));
}

void PictureTest::ATranslucentOverlayBlendsOverThePicture() {
    // The movie comes after the window, as from the playlist after launch.
    showWindow();
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                       movie.get());
    ASSERT_TRUE(fixture->waitForFrames(0));
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    ASSERT_TRUE(shows(centre, kBlue, 8)) << describe(screenshot().pixel(centre));
    BoxOverlay box(window);
    box.show();
    // Half white over 0x3366cc.
    EXPECT_TRUE(shows(centre, kHalfWhiteOverBlue, 10)) << describe(screenshot().pixel(centre));
    EXPECT_TRUE(near(screenshot().pixel(centre + QPoint(120, 0)), 0x33, 0x66, 0xcc, 8)) << "beside the box";

    // Half way through a fade the box is fainter, the picture is the same.
    box.setAlphaValue(0.5f);
    EXPECT_TRUE(shows(centre, kQuarterWhiteOverBlue, 10)) << describe(screenshot().pixel(centre));
}

void PictureTest::APausedPictureIsNotDrawnAgainForOverlayChanges() {
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                       movie.get());
    showPicture();
    BoxOverlay box(window);
    box.show();
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    // The paused picture settles first: a loaded machine may still be drawing the frame shown.
    ASSERT_TRUE(shows(centre, kHalfWhiteOverBlue, 10));
    const int rendered = settled();
    platform::GLCompositor* composed = compositor();
    // The OpenGL picture is presented by the window's compositor; the software one by Qt's widgets.
    EXPECT_EQ(composed != nullptr, mode() == platform::MovieViewBase::kRenderOpenGL);
    const int presented = composed ? composed->composedFrames() : 0;
    const int images = composed ? composed->imageRenders() : 0;
    // Each change on the screen before the next.
    for (int i = 0; i < 5; ++i) {
        box.setAlphaValue(i % 2 ? 1.0f : 0.5f);
        box.setPadding(static_cast<float>(i));
        EXPECT_TRUE(shows(centre, i % 2 ? kHalfWhiteOverBlue : kQuarterWhiteOverBlue, 10)) << i;
    }
    EXPECT_EQ(view->renderSurface()->renderedFrames(), rendered);
    if (composed) {
        // The changes were presented, over the kept picture; the overlay's image was rendered
        // again at most once per change (when it repainted), not at every presentation.
        EXPECT_GE(composed->composedFrames(), presented + 3);
        EXPECT_LE(composed->imageRenders(), images + 5);
    }
    // The last change reaches the screen too: from half opacity to full, as at the end of a fade.
    box.setAlphaValue(0.5f);
    EXPECT_TRUE(shows(centre, kQuarterWhiteOverBlue, 10));
    box.setAlphaValue(1.0f);
    EXPECT_TRUE(shows(centre, kHalfWhiteOverBlue, 10)) << describe(screenshot().pixel(centre));
    EXPECT_EQ(view->renderSurface()->renderedFrames(), rendered);
    // Playing draws each new frame once: no more frames than the 25 fps movie moved on by, and
    // those not drawn are the ones mpv dropped (a loaded machine drawing in software drops some).
    platform::MoviePlayer* player = view->player();
    const int32_t from = player->pictureTime();
    const long long droppedBefore = player->droppedFrameCount();
    view->start();
    // Half a second of the movie, however long the machine takes to play it.
    EXPECT_TRUE(waitUntil([&] { return player->pictureTime() - from >= 500; }, 30));
    view->stop();
    const int played = settled() - rendered;
    const int advanced = (player->pictureTime() - from) * 25 / 1000;
    const long long dropped = player->droppedFrameCount() - droppedBefore;
    EXPECT_GT(advanced, 10);
    EXPECT_GT(played, 0);
    EXPECT_LE(played, advanced + 2);
    EXPECT_GE(played + dropped, advanced - 3) << played << " drawn, " << dropped << " dropped";
}

void PictureTest::QuittingFadesToBlackBeforeTheApplicationEnds() {
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                       movie.get());
    showPicture();
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    ASSERT_TRUE(near(screenshot().pixel(centre), 0x33, 0x66, 0xcc, 8));
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, [&] { loop.exit(1); });
    QTimer::singleShot(0, [] { platform::Application::shared()->terminate(); });
    EXPECT_EQ(loop.exec(), 0);  // the application quit
    EXPECT_TRUE(window->isTerminating());
    EXPECT_EQ(window->alphaValue(), 0.0f);
    QImage shot = screenshot();
    EXPECT_TRUE(near(shot.pixel(centre), 0, 0, 0, 2)) << describe(shot.pixel(centre));
}

void PictureTest::ThePointerReachesTheWindowAndTheControllerBarThroughThePicture() {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty()) GTEST_SKIP() << "needs xdotool to move the X pointer";
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                       movie.get());
    showPicture();
    view->showController(true, false);
    ASSERT_TRUE(view->isControllerVisible());
    // Each move once the X server has made it.
    auto pointer = [&](const QStringList& args) { return QProcess::execute(xdotool, args); };
    const QString sync = QStringLiteral("--sync");
    // The left edge zone of the window sees the pointer come in.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(pointer({QStringLiteral("mousemove"), sync, QStringLiteral("640"), QStringLiteral("360")}), 0);
    ASSERT_EQ(pointer({QStringLiteral("mousemove"), sync, QStringLiteral("10"),
                       QString::number(screen.height() / 2)}),
              0);
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const platform::TrackingRect& t : window->trackingRects()) {
                if (t.inside && t.rect.contains(QPointF(10, screen.height() / 2.0))) return true;
            }
            return false;
        },
        30));
    ASSERT_EQ(pointer({QStringLiteral("mousemove"), sync, QStringLiteral("640"), QStringLiteral("360")}), 0);
    // A click on the bar's play button starts the paused movie.
    ASSERT_FALSE(view->isPlaying());
    const QPoint button =
        view->mapToGlobal(QPoint(platform::MovieViewBase::kControllerBarHeight / 2,
                                 view->height() - platform::MovieViewBase::kControllerBarHeight / 2));
    ASSERT_EQ(pointer({QStringLiteral("mousemove"), sync, QString::number(button.x()),
                       QString::number(button.y()), QStringLiteral("click"), QStringLiteral("1")}),
              0);
    EXPECT_TRUE(waitUntil([&] { return view->isPlaying(); }, 30));
    view->stop();
}

void PictureTest::AMovieViewPutInAWindowLaterShowsItsPicture() {
    // Made in no window, as a view built before its window: the picture waits for one.
    platform::Window other(QRectF(0, 0, 320, 240));
    auto late = std::make_unique<platform::MovieViewBase>(nullptr, testing_support::onScreen(mode()));
    late->setMovieHandle(movie->QTMovie());
    late->setParent(other.contentView());
    late->setFrame(QRectF(0, 0, 320, 240));
    late->show();
    other.orderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.widget()->windowHandle(), 30000));
    ASSERT_TRUE(
        waitUntil([&] { return late->renderSurface() && late->renderSurface()->renderedFrames() > 0; }, 30));
    const QPoint centre = other.widget()->geometry().center();
    EXPECT_TRUE(shows(centre, kBlue, 8)) << describe(screenshot().pixel(centre));
    late->setMovieHandle(nullptr);
}

void PictureTest::APictureCoveringTheWindowIsUprightWhilePlayingAndUnderOverlays() {
    // 16:9 on the 16:9 screen: the picture covers the whole window. The top half is orange, the
    // bottom half blue; the box sits across the middle.
    movie = CNMovie::movieWithFilePath(mediaPath(QStringLiteral("halves.mp4")), true);
    ASSERT_TRUE(movie);
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                       movie.get());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    showPicture(QPoint(screen.width() / 2, screen.height() / 4), qRgb(0xcc, 0x66, 0x33));
    ASSERT_EQ(view->renderSurface()->widget()->size(), screen.size());
    const QPoint top(screen.width() / 2, screen.height() / 4),
        bottom(screen.width() / 2, screen.height() * 3 / 4);
    auto expectUpright = [&](const char* when) {
        // Once the screen shows the picture's three places as they should be, or as it is then.
        QImage shot;
        waitUntil(
            [&] {
                shot = screenshot();
                return near(shot.pixel(top), 0xcc, 0x66, 0x33, 10) &&
                       near(shot.pixel(bottom), 0x33, 0x66, 0xcc, 10) &&
                       near(shot.pixel(0, 0), 0xcc, 0x66, 0x33, 12);
            },
            30);
        EXPECT_TRUE(near(shot.pixel(top), 0xcc, 0x66, 0x33, 10)) << when << " " << describe(shot.pixel(top));
        EXPECT_TRUE(near(shot.pixel(bottom), 0x33, 0x66, 0xcc, 10))
            << when << " " << describe(shot.pixel(bottom));
        EXPECT_TRUE(near(shot.pixel(0, 0), 0xcc, 0x66, 0x33, 12))
            << when << " " << describe(shot.pixel(0, 0));
    };
    expectUpright("paused");

    // Playing with nothing else presented: the frames go straight into the window.
    platform::GLCompositor* composed = compositor();
    const int straightBefore = composed ? composed->straightFrames() : 0;
    platform::MoviePlayer* player = view->player();
    const int32_t from = player->pictureTime();
    view->start();
    EXPECT_TRUE(waitUntil([&] { return player->pictureTime() - from >= 600; }, 30));
    if (composed) {
        EXPECT_GT(composed->straightFrames(), straightBefore);
    } else {
        // In software, mpv renders the frames straight into the window's backing store.
        EXPECT_GT(view->renderSurface()->backingStoreFrames(), 0);
    }
    expectUpright("playing");
    view->stop();
    // The stopped picture settles: mpv may still draw a frame it had decoded, and says nothing
    // when it has (no event to wait for), so the frames are counted until they stay the same.
    int rendered = settled();
    for (int settle = 0; settle < 20; ++settle) {
        testing_support::spinFor(0.3);
        const int now = view->renderSurface()->renderedFrames();
        if (now == rendered) break;
        rendered = now;
    }
    expectUpright("stopped");

    // Overlay changes over the paused picture: mpv draws its frame again at most once, for the
    // kept framebuffer, and each change blends over the same picture.
    BoxOverlay box(window);
    box.show();
    const QPoint centre = screen.center();
    const QPoint inTopHalf = centre + QPoint(0, -30);
    // The box over the orange half at each of these opacities in turn, as fades and the style's
    // opacity move it: each change is on the screen before the next, the box made fainter again
    // too (down from full opacity to where it was before, and down from one fraction to another).
    const QRgb overOrange = qRgb((255 + 0xcc) / 2, (255 + 0x66) / 2, (255 + 0x33) / 2);
    const auto boxOverOrange = [](float alpha) {
        // Half white at `alpha` over 0xcc6633.
        const auto blend = [alpha](int c) {
            return c + static_cast<int>(std::lround((255 - c) * alpha / 2));
        };
        return qRgb(blend(0xcc), blend(0x66), blend(0x33));
    };
    for (const float alpha : {0.5f, 1.0f, 0.5f, 1.0f, 0.75f, 0.5f, 0.75f, 0.25f, 1.0f, 0.25f}) {
        box.setAlphaValue(alpha);
        EXPECT_TRUE(shows(inTopHalf, boxOverOrange(alpha), 10))
            << alpha << " " << describe(screenshot().pixel(inTopHalf));
    }
    box.setAlphaValue(1.0f);
    EXPECT_TRUE(shows(inTopHalf, overOrange, 10));
    EXPECT_LE(view->renderSurface()->renderedFrames(), rendered + (composed ? 1 : 0));
    const QImage shot = screenshot();
    const QRgb inTop = shot.pixel(centre + QPoint(0, -30)), inBottom = shot.pixel(centre + QPoint(0, 30));
    EXPECT_TRUE(near(inTop, (255 + 0xcc) / 2, (255 + 0x66) / 2, (255 + 0x33) / 2, 10)) << describe(inTop);
    EXPECT_TRUE(near(inBottom, (255 + 0x33) / 2, (255 + 0x66) / 2, (255 + 0xcc) / 2, 10))
        << describe(inBottom);
    EXPECT_TRUE(near(shot.pixel(top), 0xcc, 0x66, 0x33, 10))
        << "beside the box " << describe(shot.pixel(top));

    // Playing again under the shown box: every frame is still drawn once.
    const int32_t again = player->pictureTime();
    const long long droppedBefore = player->droppedFrameCount();
    view->start();
    EXPECT_TRUE(waitUntil([&] { return player->pictureTime() - again >= 500; }, 30));
    view->stop();
    const int played = settled() - rendered;
    const int advanced = (player->pictureTime() - again) * 25 / 1000;
    const long long dropped = player->droppedFrameCount() - droppedBefore;
    EXPECT_GT(played, 0);
    EXPECT_LE(played, advanced + 3);
    EXPECT_GE(played + dropped, advanced - 3) << played << " drawn, " << dropped << " dropped";
    if (composed) {
        EXPECT_GT(composed->straightFrames(), straightBefore);
    }
    // The box made fainter over the last frame played under it, and beside it the picture.
    box.setAlphaValue(0.5f);
    EXPECT_TRUE(shows(inTopHalf, boxOverOrange(0.5f), 10)) << describe(screenshot().pixel(inTopHalf));
    EXPECT_TRUE(shows(top, qRgb(0xcc, 0x66, 0x33), 10)) << describe(screenshot().pixel(top));
}

PICTURE_TEST(TheMovieFillsItsPlaceOnAScreenCoveringWindow)
PICTURE_TEST(ATranslucentOverlayBlendsOverThePicture)
PICTURE_TEST(APausedPictureIsNotDrawnAgainForOverlayChanges)
PICTURE_TEST(QuittingFadesToBlackBeforeTheApplicationEnds)
PICTURE_TEST(ThePointerReachesTheWindowAndTheControllerBarThroughThePicture)
PICTURE_TEST(AMovieViewPutInAWindowLaterShowsItsPicture)
PICTURE_TEST(APictureCoveringTheWindowIsUprightWhilePlayingAndUnderOverlays)

void PictureTest::FitHeightCoversEveryLineOfTheScreenAtAFractionalWidth() {
    // 484x270 at Fit Height on the 1280x720 screen: 1290.67 wide, wider than the screen; the
    // first and the last line are the picture's, not black.
    movie = CNMovie::movieWithFilePath(mediaPath(QStringLiteral("wider.mp4")), true);
    ASSERT_TRUE(movie);
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                       movie.get());
    showPicture();
    view->setMovieSize(CNMovieView::kSizeFitHeight, true);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(view->geometry().height(), screen.height());
    const int centre = screen.width() / 2, last = screen.height() - 1;
    QImage shot;
    const auto covered = [&] {
        shot = screenshot();
        for (int x : {8, centre, screen.width() - 9}) {
            for (int y : {0, last}) {
                if (!near(shot.pixel(x, y), 0x33, 0x66, 0xcc, 10)) return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(waitUntil(covered, 30))
        << "top " << describe(shot.pixel(centre, 0)) << ", bottom " << describe(shot.pixel(centre, last));
}

PICTURE_TEST(FitHeightCoversEveryLineOfTheScreenAtAFractionalWidth)
