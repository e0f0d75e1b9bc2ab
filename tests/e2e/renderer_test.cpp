// The renderer the player chooses by itself: on a session drawn by a software rasterizer (this
// test run's Xvfb, Mesa's llvmpipe) the picture is drawn in software, and the OpenGL driver,
// asked by a probe program of its own, never enters the player.

#include "e2e/e2e_test.h"

#include <QFile>

namespace e2e {
namespace {

using RendererTest = PlayerTest;

TEST_F(RendererTest, TheAutomaticChoiceLeavesASoftwareRasterizerOutOfThePlayer) {
    const QString blue = colourClip(kBlue, 2);
    ASSERT_FALSE(blue.isEmpty());
    ASSERT_TRUE(player->launch({blue}));  // automatic: no renderer given
    ASSERT_TRUE(player->waitForLog(QStringLiteral("first frame at monotonic"), 60));
    EXPECT_EQ(player->logCount(QStringLiteral("RenderSurface: OpenGL probe: renderer: llvmpipe")), 1);
    EXPECT_TRUE(PlayerProcess::waitForScreen([](const QImage& shot) { return middleShows(shot, kBlue); }, 30));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(player->pid()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("libLLVM")) << "the rasterizer's compiler is loaded";
    EXPECT_FALSE(mapped.contains("swrast_dri")) << "the rasterizer's driver is loaded";
}

}  // namespace
}  // namespace e2e
