// The window system's display reaches mpv's OpenGL render contexts (on a real X server), and
// hardware decoding asked for on a machine without a usable decoder decodes in software
// without an error.

#include "platform/window/native_display.h"
#include "platform/core/log.h"
#include "platform/movie/movie_handle.h"
#include "platform/movie/movie_player.h"
#include "platform/movie/movie_player_tracks.h"
#include "platform/movie/mpv_gl_render.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#include <mpv/render.h>

#include "support/test_support.h"

TEST(NativeDisplay, TheX11DisplayGoesWithTheOpenGLRenderContext) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11);
    const platform::NativeDisplay display = platform::nativeDisplay();
    EXPECT_EQ(display.x11Display, static_cast<void*>(x11->display()));
    EXPECT_EQ(display.waylandDisplay, nullptr);

    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));
    platform::MoviePlayer player;  // the render-context video output
    ASSERT_TRUE(player.isValid());
    platform::MpvRenderContext render = platform::createOpenGLRenderContext(player.mpvCore());
    EXPECT_TRUE(render);
    render.reset();  // with its OpenGL context current
    context.doneCurrent();
}

TEST(NativeDisplay, HardwareDecodingWithoutADecoderPlaysInSoftwareWithoutAnError) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    ASSERT_TRUE(context.makeCurrent(&surface));
    QOpenGLFramebufferObject target(320, 240);

    const bool tracing = gTracingEnabled;
    gTracingEnabled = true;
    testing_support::LogCapture log;
    platform::MoviePlayer player({QStringLiteral("libmpv"), QStringLiteral("null")});
    platform::MoviePlayerTracks tracks(&player);
    tracks.setHardwareDecoding(true);
    platform::MpvRenderContext render = platform::createOpenGLRenderContext(player.mpvCore());
    ASSERT_TRUE(render);
    player.setRenderContextReady(true);
    auto movie = platform::MovieHandle::open(
        QUrl::fromLocalFile(testing_support::mediaPath(QStringLiteral("tracks.mkv"))));
    ASSERT_TRUE(movie);
    player.setMovie(movie.get());
    player.start();
    const bool reported = testing_support::waitUntil(
        [&] {
            if (mpv_render_context_update(render.get()) & MPV_RENDER_UPDATE_FRAME)
                platform::renderOpenGLFrame(render.get(), static_cast<int>(target.handle()), 320, 240);
            return log.contains(QStringLiteral("MoviePlayerTracks: video decoder:"));
        },
        30);
    gTracingEnabled = tracing;
    player.setMovie(nullptr);
    render.reset();
    context.doneCurrent();
    ASSERT_TRUE(reported);
    EXPECT_EQ(log.count(QStringLiteral("MoviePlayerTracks: video decoder: h264, software")), 1);
    EXPECT_EQ(log.count(QStringLiteral("ERROR: ")), 0) << log.lines().join(u'\n').toStdString();
}
