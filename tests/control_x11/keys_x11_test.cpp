// Keys on a real X server: typed through the X server (xdotool's XTEST keyboard, or Qt's test
// events where xdotool is missing) into the player's window while a real clip plays. They pause,
// jump and change the volume, and the feedback text shows over the picture while the picture
// goes on playing.

#include "app/app_controller.h"
#include "control/movie_controller.h"
#include "overlays/feedback_overlay.h"
#include "overlays/osd_overlay.h"
#include "platform/core/notification_center.h"
#include "platform/movie/movie_render_surface.h"
#include "platform/movie/movie_view_base.h"
#include "platform/window/window_layer.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/on_screen_player.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using testing_support::waitUntil;

namespace {

class KeysOnXTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        player.emplace();
        player->defaults()->setInteger(10, CNJumpInterval);
        player->load(testing_support::onScreen());
        window = player->window();
        view = player->view();
        ASSERT_TRUE(player->show());
        ASSERT_TRUE(player->makeCurrent(testing_support::mediaPath(QStringLiteral("gop1s.mp4"))));
        movie = player->movie();
        ASSERT_TRUE(player->play());
        ASSERT_TRUE(view->hasFocus());
    }
    void TearDown() override { player.reset(); }
    // Types `keys` (xdotool's names) through the X server; `qtKey` and `modifiers` are the same
    // key for Qt's test events.
    void type(const char* keys, Qt::Key qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        if (!xdotool.isEmpty()) {
            ASSERT_EQ(QProcess::execute(xdotool, {QStringLiteral("key"), QString::fromLatin1(keys)}), 0)
                << keys;
        } else {
            QTest::keyClick(window->widget()->windowHandle(), qtKey, modifiers);
        }
    }
    CNFeedbackOverlay* feedback() const { return CNFeedbackOverlay::sharedFeedbackOverlay(); }
    // Waits until the feedback overlay shows `text`, fully faded in.
    bool feedbackShows(const QString& text) {
        return waitUntil(
            [&] { return feedback()->text() == text && feedback()->alphaValue() >= feedback()->maxAlpha(); },
            30);
    }

    std::optional<testing_support::OnScreenPlayer> player;
    CNFullScreenWindow* window = nullptr;
    CNMovieView* view = nullptr;
    CNMovie* movie = nullptr;
    QString xdotool;
};

QImage screenshot() {
    return testing_support::OnScreenPlayer::screenshot();
}

// Pixels of `rect` in `shot` that are nearly white.
int whitePixels(const QImage& shot, const QRect& rect) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200) ++n;
        }
    }
    return n;
}

bool grey(QRgb p) {
    return std::abs(qRed(p) - 0x40) <= 10 && std::abs(qGreen(p) - 0x40) <= 10 &&
           std::abs(qBlue(p) - 0x40) <= 10;
}

}  // namespace

TEST_F(KeysOnXTest, KeysPauseJumpAndChangeTheVolume) {
    // Space pauses and plays through the movie view's own handling.
    type("space", Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !view->isPlaying(); }, 30));
    EXPECT_TRUE(feedbackShows(QStringLiteral("Movie: Pause")));
    type("space", Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return view->isPlaying(); }, 30));
    EXPECT_TRUE(feedbackShows(QStringLiteral("Movie: Play")));

    // Up: one step (pressed and released at once).
    type("Up", Qt::Key_Up);
    ASSERT_TRUE(waitUntil([&] { return std::abs(view->volume() - 1.1f) < 1e-4f; }, 30));
    EXPECT_TRUE(feedbackShows(QStringLiteral("Volume: 110%")));
    // Once its feedback has faded out (longer than a key takes to repeat), still one step: the
    // repetition stopped with the release.
    EXPECT_TRUE(waitUntil([&] { return feedback()->alphaValue() == 0.0f; }, 30));
    EXPECT_NEAR(view->volume(), 1.1f, 1e-4f);
    type("Down", Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return std::abs(view->volume() - 1.0f) < 1e-4f; }, 30));

    // The period jumps forward 10 s, Super+Left back (no window manager takes it here).
    const int32_t before = movie->time();
    type("period", Qt::Key_Period);
    ASSERT_TRUE(waitUntil([&] { return movie->time() >= before + 9500; }, 30)) << movie->time();
    EXPECT_TRUE(feedbackShows(QStringLiteral("Jump Forward 10 s")));
    const int32_t later = movie->time();
    type("super+Left", Qt::Key_Left, Qt::MetaModifier);
    ASSERT_TRUE(waitUntil([&] { return movie->time() <= later - 9000; }, 30)) << movie->time();
    EXPECT_TRUE(feedbackShows(QStringLiteral("Jump Backward 10 s")));
    EXPECT_TRUE(view->isPlaying());
}

TEST_F(KeysOnXTest, TheFeedbackShowsOverThePictureWhileItPlays) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QImage shot = screenshot();
    ASSERT_TRUE(grey(shot.pixel(screen.center()))) << qRed(shot.pixel(screen.center()));

    type("m", Qt::Key_M);
    ASSERT_TRUE(feedbackShows(QStringLiteral("Mute: On")));
    EXPECT_TRUE(view->isMuted());
    const QRect box = platform::qtRectFromFrame(feedback()->frame()).toRect().intersected(screen);
    ASSERT_FALSE(box.isEmpty());
    const int frames = view->renderSurface()->renderedFrames();
    const int32_t time = movie->time();

    shot = screenshot();
    EXPECT_GT(whitePixels(shot, box), 100);  // the text
    // The box's translucent background darkens the picture; beside it the picture is as it was.
    EXPECT_LT(qRed(shot.pixel(box.left() + 3, box.center().y())), 0x38);
    EXPECT_TRUE(grey(shot.pixel(box.center().x(), box.bottom() + 20)));
    EXPECT_TRUE(grey(shot.pixel(screen.center())));

    // The picture goes on under the text.
    EXPECT_TRUE(waitUntil([&] { return player->frames() > frames + 5 && movie->time() > time + 300; }, 30));
    EXPECT_TRUE(feedback()->isVisible());
    EXPECT_TRUE(view->isPlaying());

    // And fades away by itself.
    ASSERT_TRUE(waitUntil([&] { return feedback()->alphaValue() == 0.0f; }, 30));
    shot = screenshot();
    EXPECT_EQ(whitePixels(shot, box), 0);
    EXPECT_TRUE(grey(shot.pixel(box.center())));
}

// While paused no frame moves the clock on: the display's time follows a jump only through the
// jump's own notification, forward (the period) and back to the beginning (Alt+Left) alike.
TEST_F(KeysOnXTest, ThePausedDisplaysTimeFollowsEveryJump) {
    type("space", Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !view->isPlaying(); }, 30));
    ASSERT_TRUE(feedbackShows(QStringLiteral("Movie: Pause")));
    CNOSDOverlay* osd = CNOSDOverlay::sharedOSDOverlay();
    auto displays = [&](const QString& time) {
        return waitUntil([&] { return osd->text().startsWith(QStringLiteral("Time: ") + time + u'/'); }, 30);
    };
    type("d", Qt::Key_D);
    ASSERT_TRUE(
        waitUntil([&] { return osd->displayType() == CNOSDOverlay::kDisplayTime && osd->isVisible(); }, 30));

    type("period", Qt::Key_Period);
    ASSERT_TRUE(waitUntil([&] { return movie->time() >= 10000; }, 30)) << movie->time();
    ASSERT_TRUE(feedbackShows(QStringLiteral("Jump Forward 10 s")));
    EXPECT_TRUE(displays(QString::number(movie->time() / 1000).rightJustified(2, u'0').prepend(u"0:00:")))
        << osd->text().toStdString();

    type("alt+Left", Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(feedbackShows(QStringLiteral("Movie: Beginning")));
    EXPECT_TRUE(displays(QStringLiteral("0:00:00"))) << osd->text().toStdString();
    EXPECT_EQ(movie->time(), 0);
    EXPECT_FALSE(view->isPlaying());
    EXPECT_TRUE(osd->isVisible());
}
