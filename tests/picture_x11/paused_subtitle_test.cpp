// The real player on the X server, with each renderer: a subtitle switched off and on again while
// the movie is paused fades back in to full opacity on the screen.

#include "support/player_process.h"
#include "support/test_support.h"

#include <memory>

#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

// The brightest grey level in the lower third of the screen, where the subtitle sits, over the
// movie's dark grey (0x404040): about 255 for the white line at full opacity, about 160 at half.
int subtitleBrightness() {
    const QImage shot = PlayerProcess::screenshot();
    int brightest = 0;
    for (int y = shot.height() * 2 / 3; y < shot.height(); y += 2) {
        for (int x = 0; x < shot.width(); x += 2) {
            const QRgb p = shot.pixel(x, y);
            brightest = std::max(brightest, std::min({qRed(p), qGreen(p), qBlue(p)}));
        }
    }
    return brightest;
}

class PausedSubtitleTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        const QString missing = PlayerProcess::missingForWholePlayerTests();
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        player = std::make_unique<PlayerProcess>(QString::fromLatin1(GetParam()));
        // 20 s of dark grey; one line from 0.5 s to 19 s.
        movie = player->copy(QStringLiteral("media/gop1s.mp4"), QStringLiteral("demo.mp4"));
        player->write(QStringLiteral("demo.srt"), "1\n00:00:00,500 --> 00:00:19,000\nSUBTITLE LINE HERE\n\n");
    }
    void key(const char* name) { player->key(QString::fromLatin1(name)); }

    std::unique_ptr<PlayerProcess> player;
    QString movie;
};

}  // namespace

TEST_P(PausedSubtitleTest, ASubtitleSwitchedOffAndOnWhilePausedComesBackInFull) {
    ASSERT_TRUE(player->launch({movie}));
    ASSERT_TRUE(waitUntil([] { return subtitleBrightness() >= 250; }, 30)) << "the subtitle never showed";

    key("space");  // pause
    key("s");      // subtitles off
    ASSERT_TRUE(waitUntil([] { return subtitleBrightness() < 100; }, 30)) << subtitleBrightness();
    key("s");  // and on again, over the paused picture
    EXPECT_TRUE(waitUntil([] { return subtitleBrightness() >= 250; }, 30))
        << "the subtitle stays at " << subtitleBrightness();
    ASSERT_TRUE(player->running());

    key("Escape");
    EXPECT_EQ(player->waitForExit(30), 0);
}

INSTANTIATE_TEST_SUITE_P(Renderers, PausedSubtitleTest, ::testing::Values("software", "opengl"),
                         [](const ::testing::TestParamInfo<const char*>& renderer) {
                             return std::string(renderer.param);
                         });
