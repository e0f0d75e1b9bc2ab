// The main window changing size on a real X server: moved to a screen of another size, or given
// the new frame of its screen after a change of resolution, it refits the movie in its size mode
// and the picture is letterboxed for the new size on the screen.

#include "app/app_controller.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "control/movie_controller.h"
#include "platform/movie/movie_render_surface.h"
#include "platform/movie/movie_view_base.h"
#include "platform/core/notification_center.h"
#include "platform/core/run_loop.h"
#include "platform/window/window_layer.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"

#include "support/on_screen_player.h"
#include "support/test_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using testing_support::waitUntil;

namespace {

QImage screenshot() {
    return testing_support::OnScreenPlayer::screenshot();
}

bool grey(QRgb p) {
    return std::abs(qRed(p) - 0x40) <= 12 && std::abs(qGreen(p) - 0x40) <= 12 &&
           std::abs(qBlue(p) - 0x40) <= 12;
}

bool black(QRgb p) {
    return qRed(p) < 12 && qGreen(p) < 12 && qBlue(p) < 12;
}

class ResizeOnXTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        player.emplace();
        player->defaults()->setInteger(0, CNMainWindowScreen);
        // The X server's one screen, and a lower frame standing for a screen of another size.
        _real = QGuiApplication::primaryScreen()->geometry();
        _low = QRect(0, 0, _real.width(), _real.height() * 2 / 3);
        player->load(testing_support::onScreen(platform::MovieViewBase::kRenderAutomatic));
        app = player->app();
        window = player->window();
        view = player->view();
        ASSERT_TRUE(player->show(false));
        ASSERT_TRUE(player->makeCurrent(testing_support::mediaPath(QStringLiteral("gop1s.mp4"))));
        ASSERT_TRUE(player->play());
    }
    void TearDown() override { player.reset(); }
    void save(const QImage& shot, const char* what) {
        QDir().mkpath(QStringLiteral(CINELLE_BINARY_DIR "/tests/screenshots"));
        shot.save(QStringLiteral(CINELLE_BINARY_DIR "/tests/screenshots/resize_%1_%2.png")
                      .arg(GetParam() ? QLatin1String("screen_switch") : QLatin1String("resolution"),
                           QLatin1String(what)));
    }

    std::optional<testing_support::OnScreenPlayer> player;
    CNAppController* app = nullptr;
    CNFullScreenWindow* window = nullptr;
    CNMovieView* view = nullptr;
    QRect _real, _low;
};

}  // namespace

TEST_P(ResizeOnXTest, ThePictureIsLetterboxedForTheNewSize) {
    // On the lower screen the 4:3 picture fits its height: 4/3 x 480 wide, centred.
    const int lowWidth = _low.height() * 4 / 3;
    const int lowLeft = (_low.width() - lowWidth) / 2;
    window->setFrame(platform::frameFromQtRect(QRectF(_low)), true);
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage s = screenshot();
            return window->widget()->geometry() == _low && black(s.pixel(lowLeft - 40, _low.height() / 2));
        },
        30));
    const QPoint besideLow(lowLeft - 40, _low.height() / 2);
    const QPoint belowLow(_real.center().x(), _low.bottom() + 60);
    QImage shot = screenshot();
    save(shot, "before");
    EXPECT_TRUE(grey(shot.pixel(_low.center())));
    EXPECT_TRUE(black(shot.pixel(besideLow)));

    if (GetParam()) {
        // Moved to the X server's screen, as the switch to the next screen ends.
        window->adoptScreen(QGuiApplication::primaryScreen());
    } else {
        // The screen's parameters changed: the window takes its screen's frame.
        app->applicationDidChangeScreenParameters();
    }
    ASSERT_TRUE(waitUntil([&] { return platform::qtRectFromFrame(window->frame()).toRect() == _real; }, 30));
    // The movie is refitted: the whole height, 4/3 of it wide, and the edge zones follow.
    const int width = _real.height() * 4 / 3;
    const QRectF expected((_real.width() - width) / 2.0, 0, width, _real.height());
    EXPECT_NEAR(view->frame().x(), expected.x(), 0.5);
    EXPECT_NEAR(view->frame().width(), expected.width(), 0.5);
    EXPECT_NEAR(view->frame().height(), expected.height(), 0.5);
    EXPECT_EQ(window->trackingRects().at(3).rect,
              QRectF(100, _real.height() - 100, _real.width() - 200, 100));
    ASSERT_TRUE(waitUntil(
        [&] {
            const QImage s = screenshot();
            return grey(s.pixel(besideLow)) && grey(s.pixel(belowLow));
        },
        30));
    shot = screenshot();
    save(shot, "after");
    // Black bars beside the picture, none above or below.
    EXPECT_TRUE(black(shot.pixel(static_cast<int>(expected.x()) - 20, _real.center().y())));
    EXPECT_TRUE(black(shot.pixel(static_cast<int>(expected.right()) + 20, _real.center().y())));
    EXPECT_TRUE(grey(shot.pixel(_real.center().x(), 3)));
    EXPECT_TRUE(grey(shot.pixel(_real.center().x(), _real.bottom() - 3)));
}

INSTANTIATE_TEST_SUITE_P(Changes, ResizeOnXTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& change) {
                             return std::string(change.param ? "ScreenSwitch" : "ResolutionChange");
                         });
