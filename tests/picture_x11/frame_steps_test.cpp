// Frame steps typed faster than the player makes them: with the picture drawn by either
// renderer (on an X server of the test's own, where OpenGL can be drawn), every press of Left or
// Right while paused moves exactly one frame.

#include "app/app_controller.h"
#include "platform/movie/movie_player.h"
#include "platform/movie/movie_render_surface.h"
#include "platform/movie/movie_view_base.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

using platform::MovieViewBase;
using testing_support::kEventDeadline;
using testing_support::waitUntil;

namespace {

class FrameStepsTest : public ::testing::TestWithParam<MovieViewBase::RenderMode> {
  protected:
    void SetUp() override {
        if (GetParam() == MovieViewBase::kRenderOpenGL && !platform::openGLAvailable())
            GTEST_SKIP() << "no OpenGL on this session";
        CNUserDefaults::resetForTesting(&_store);
        CNUserDefaults::standardUserDefaults()->setBool(false, CNAutoloadSubtitles);
        app = std::make_unique<CNAppController>();
        app->loadMainInterface(testing_support::onScreen(GetParam()));
        view = app->movieView();
        movie = CNMovie::movieWithFilePath(testing_support::mediaPath(QStringLiteral("gop1s.mp4")), true);
        ASSERT_TRUE(movie);
        app->window()->show();
        view->setMovie(movie.get());
        ASSERT_TRUE(view->renderSurface());
        ASSERT_EQ(view->renderSurface()->kind(), GetParam() == MovieViewBase::kRenderOpenGL
                                                     ? platform::RenderSurface::kOpenGL
                                                     : platform::RenderSurface::kSoftware);
        ASSERT_TRUE(waitUntil([&] { return view->player()->isLoaded(); }, kEventDeadline));
    }
    void TearDown() override {
        if (view) view->setMovie(nullptr);
        app.reset();
        movie.reset();
        CNUserDefaults::resetForTesting(nullptr);
    }
    // Whether mpv shows the frame at `time` with no step waiting or in flight.
    bool settledAt(int32_t time) const {
        return view->player()->pictureTime() == time && !view->player()->isStepping();
    }

    platform::UserDefaults _store{QString()};
    std::unique_ptr<CNAppController> app;
    CNMovieView* view = nullptr;
    std::unique_ptr<CNMovie> movie;
};

TEST_P(FrameStepsTest, EveryPressMovesOneFrame) {
    view->setTime(2000);  // a keyframe: 25 frames a second, one keyframe a second
    ASSERT_TRUE(waitUntil([&] { return settledAt(2000); }, kEventDeadline)) << view->player()->pictureTime();
    ASSERT_FALSE(view->isPlaying());
    struct Case {
        const char* keys;  // R = Right, L = Left, all typed before any step is made
        int32_t to;
    } cases[] = {{"RRRRR", 2200}, {"LLLLL", 2000}, {"LLLLL", 1800}, {"RLLRRR", 1880}};
    for (const Case& c : cases) {
        // Posted together: the view takes them all in one pass of the event loop.
        for (const char* k = c.keys; *k; ++k) {
            const Qt::Key key = *k == 'R' ? Qt::Key_Right : Qt::Key_Left;
            QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
        }
        EXPECT_TRUE(waitUntil([&] { return settledAt(c.to); }, kEventDeadline))
            << c.keys << " ends at " << view->player()->pictureTime() << ", not " << c.to;
        EXPECT_FALSE(view->isPlaying()) << c.keys;
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, FrameStepsTest,
                         ::testing::Values(MovieViewBase::kRenderSoftware, MovieViewBase::kRenderOpenGL),
                         [](const ::testing::TestParamInfo<MovieViewBase::RenderMode>& param) {
                             return param.param == MovieViewBase::kRenderOpenGL ? "OpenGL" : "Software";
                         });

}  // namespace
