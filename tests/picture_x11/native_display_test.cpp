// The window system's display reaches mpv's OpenGL render contexts (on a real X server).

#include "platform/native_display.h"
#include "platform/movie_player.h"
#include "platform/mpv_gl_render.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <mpv/render.h>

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
    mpv_render_context* render = platform::createOpenGLRenderContext(player.mpvHandle());
    EXPECT_TRUE(render);
    if (render) mpv_render_context_free(render);
    context.doneCurrent();
}
