// Subtitles over the picture on a real X server: a real clip with a subtitle file beside it,
// found when the movie opens, shown by the subtitles controller at its time and gone after its
// end. A SubRip file (styled markup included) and a VobSub pair made by the fixture script.

#include "app/app_controller.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitling/subtitle_views.h"
#include "platform/movie/movie_render_surface.h"
#include "platform/movie/movie_view_base.h"
#include "platform/core/notification_center.h"
#include "platform/window/window_layer.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "subtitles/subtitle.h"
#include "subtitles/subtitles.h"
#include "subtitling/subtitles_controller.h"

#include "support/on_screen_player.h"
#include "support/test_support.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using testing_support::waitUntil;

namespace {

QImage screenshot() {
    return testing_support::OnScreenPlayer::screenshot();
}

// Pixels of `rect` (clipped to the shot) for which `test` holds.
int count(const QImage& shot, const QRect& rect, const std::function<bool(QRgb)>& test) {
    int n = 0;
    const QRect r = rect.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (test(shot.pixel(x, y))) ++n;
    return n;
}

bool white(QRgb p) {
    return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
}
bool red(QRgb p) {
    return qRed(p) > 170 && qGreen(p) < 90 && qBlue(p) < 90;
}
// Not the movie's grey (0x404040).
bool notGrey(QRgb p) {
    return std::abs(qRed(p) - 0x40) > 24 || std::abs(qGreen(p) - 0x40) > 24 || std::abs(qBlue(p) - 0x40) > 24;
}

// A screen region in Qt's coordinates from a frame in the window layer's.
QRect onScreen(const QRectF& frame) {
    return platform::qtRectFromFrame(frame).toAlignedRect();
}

class SubtitlesOnScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        ASSERT_TRUE(folder.isValid());
        player.emplace();
        player->defaults()->setBool(true, CNAutoloadSubtitles);
        player->defaults()->setBool(true, CNDisplaySubtitles);
        player->load(testing_support::onScreen());
        app = player->app();
        window = player->window();
        view = player->view();
        app->subtitles();  // as at launch: before the first movie
        ASSERT_TRUE(QFile::copy(testing_support::mediaPath(QStringLiteral("gop1s.mp4")), path("Movie.mp4")));
    }
    void TearDown() override { player.reset(); }
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    // Opens the movie (its subtitle files are found beside it), makes it current and waits for
    // its picture on the faded-in window.
    void openAndShow() {
        ASSERT_TRUE(player->show(false));
        ASSERT_TRUE(player->makeCurrent(path("Movie.mp4")));
        movie = player->movie();
        ASSERT_TRUE(movie->subtitles());
        ASSERT_EQ(movie->subtitles()->size(), 1u);
        ASSERT_TRUE(player->waitForFrames(0));
        ASSERT_EQ(app->subtitles()->current(), movie->subtitles()->front());
    }
    // Moves the paused movie to `ms` and waits until `settled` holds (the overlay is shown or
    // gone there) and the screen shows what `shown` looks for.
    void seek(int32_t ms, const std::function<bool()>& settled, const std::function<bool(const QImage&)>& shown) {
        movie->setTime(ms);
        ASSERT_TRUE(waitUntil(settled, 30)) << ms;
        ASSERT_TRUE(waitUntil([&] { return shown(screenshot()); }, 30)) << ms;
    }

    QTemporaryDir folder;
    std::optional<testing_support::OnScreenPlayer> player;
    CNAppController* app = nullptr;
    CNFullScreenWindow* window = nullptr;
    CNMovieView* view = nullptr;
    CNMovie* movie = nullptr;
};

}  // namespace

TEST_F(SubtitlesOnScreenTest, ASubRipEntryShowsOverThePictureAtItsTimeAndGoesAfterItsEnd) {
    QFile srt(path("Movie.srt"));
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    srt.write(
        "1\r\n00:00:01,000 --> 00:00:03,000\r\n"
        "<b>WHITE</b> <font color=\"#ff0000\">RED</font> &amp; {\\an8}<i>WHITE</i>\r\n\r\n");
    srt.close();
    openAndShow();
    CNTextSubView* textView = app->subtitles()->textView();
    ASSERT_NE(textView, nullptr);

    auto textRegion = [&] { return onScreen(textView->frame()); };
    seek(
        2000, [&] { return textView->isVisible() && textView->alphaValue() >= textView->maxAlpha(); },
        [&](const QImage& shot) {
            return count(shot, textRegion(), white) > 150 && count(shot, textRegion(), red) > 50;
        });
    EXPECT_EQ(textView->text(), QStringLiteral("WHITE RED & WHITE"));
    const QRect region = onScreen(textView->frame());
    ASSERT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(region));
    // Over the picture: the movie fills the screen's height, the text sits at its bottom.
    EXPECT_TRUE(onScreen(view->frame()).contains(region.center()));
    const QImage shown = screenshot();
    EXPECT_GT(count(shown, region, white), 150);
    EXPECT_GT(count(shown, region, red), 50);
    // Nothing of it outside its place.
    EXPECT_EQ(count(shown, region.translated(0, -2 * region.height()), white), 0);

    seek(
        5000, [&] { return !textView->isVisible() && textView->alphaValue() == 0.0f; },
        [&](const QImage& shot) { return count(shot, region, white) == 0 && count(shot, region, red) == 0; });
    const QImage gone = screenshot();
    EXPECT_EQ(count(gone, region, white), 0);
    EXPECT_EQ(count(gone, region, red), 0);
    EXPECT_LT(count(gone, region, notGrey), region.width() * region.height() / 100);
}

TEST_F(SubtitlesOnScreenTest, AVobSubPictureShowsWhereItsRectangleSays) {
    // The fixture pair: its first subpicture lasts from 1 s to 2.49 s.
    for (const char* ext : {"idx", "sub"}) {
        ASSERT_TRUE(QFile::copy(testing_support::dataPath(QStringLiteral("subtitles/vobsub/one.") + ext),
                                path("Movie.") + QString::fromLatin1(ext)));
    }
    openAndShow();
    const std::shared_ptr<CNSubtitles> stream = app->subtitles()->current();
    ASSERT_TRUE(stream->isImageBased());
    stream->waitUntilLoaded();
    ASSERT_GE(stream->count(), 1u);
    CNImageSubView* imageView = app->subtitles()->imageView();
    ASSERT_NE(imageView, nullptr);

    const QRect before = onScreen(view->frame());
    auto imageRegion = [&] { return onScreen(imageView->frame()); };
    // The grey picture drawn: its middle, far from the subpicture.
    auto pictureShown = [&](const QImage& shot) {
        return count(shot, QRect(onScreen(view->frame()).center(), QSize(20, 20)), notGrey) == 0;
    };
    seek(
        1500, [&] { return imageView->isVisible() && imageView->alphaValue() >= imageView->maxAlpha(); },
        [&](const QImage& shot) {
            const QRect r = imageRegion();
            return pictureShown(shot) && count(shot, r, notGrey) > r.width() * r.height() / 10;
        });
    const std::shared_ptr<CNSubtitle> entry = stream->subtitles().front();
    ASSERT_EQ(imageView->subtitle(), entry);
    // Where the rectangle says: a 720 x 576 frame stretched over the 4:3 picture, origin at its
    // bottom left.
    const QRectF m = view->frame();
    const double sx = m.width() / 720, sy = m.height() / 576;
    const QRectF r = entry->rect();
    const QRect expected =
        onScreen(QRectF(m.x() + r.x() * sx, m.y() + r.y() * sy, r.width() * sx, r.height() * sy));
    const QRectF placed = platform::qtRectFromFrame(imageView->frame());
    const QRectF wanted = platform::qtRectFromFrame(
        QRectF(m.x() + r.x() * sx, m.y() + r.y() * sy, r.width() * sx, r.height() * sy));
    EXPECT_NEAR(placed.left(), wanted.left(), 0.01);
    EXPECT_NEAR(placed.top(), wanted.top(), 0.01);
    EXPECT_NEAR(placed.width(), wanted.width(), 0.01);
    EXPECT_NEAR(placed.height(), wanted.height(), 0.01);
    EXPECT_EQ(onScreen(view->frame()), before);
    const QImage shown = screenshot();
    const int area = expected.width() * expected.height();
    EXPECT_GT(count(shown, expected, notGrey), area / 10);
    // Beside it, the plain picture.
    const QRect above = expected.translated(0, -expected.height() - 20);
    EXPECT_LT(count(shown, above, notGrey), area / 100);

    seek(
        3500, [&] { return !imageView->isVisible() && imageView->alphaValue() == 0.0f; },
        [&](const QImage& shot) { return pictureShown(shot) && count(shot, expected, notGrey) < area / 100; });
    EXPECT_LT(count(screenshot(), expected, notGrey), area / 100);
}
