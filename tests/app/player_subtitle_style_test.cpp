// The look the movie player is given for the text subtitles it draws, from the Subtitles style:
// the subtitle view's letters, colours and box, at the view's size on screen whatever the
// picture's size.

#include "app/player_subtitle_style.h"

#include "settings/keys.h"
#include "settings/overlay_style.h"
#include "settings/user_defaults.h"

#include <gtest/gtest.h>

namespace {

class PlayerSubtitleStyleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNSubtitlesOverlayStyle);
        ASSERT_TRUE(style);
        style->setTextFontSize(32);
    }
    void TearDown() override {
        style.reset();
        CNUserDefaults::resetForTesting(nullptr);
    }
    platform::UserDefaults _store{QString()};
    std::unique_ptr<CNOverlayStyleDefaults> style;
};

}  // namespace

TEST_F(PlayerSubtitleStyleTest, TheTextKeepsTheViewsSizeOnScreen) {
    // The player scales its sizes by the picture's height over 720; the view keeps its size from
    // Fit Screen up and shrinks with the picture below it, never under the smallest size.
    struct Case {
        double picture, fit, smallest;
        double onScreen;  // the letters' size on screen, in pixels
    } cases[] = {
        {720, 720, 9, 32},    // Fit Screen on a 720-line screen
        {1080, 1080, 9, 32},  // and on a 1080-line one
        {2160, 1080, 9, 32},  // Double Size: not larger
        {540, 1080, 9, 16},   // Half: half as large
        {108, 1080, 9, 9},    // a tenth: the smallest size
        {108, 1080, 40, 32},  // a smallest size above the style's own gives the style's
    };
    for (const Case& c : cases) {
        const platform::PlayerSubtitleStyle drawn =
            CNPlayerSubtitleStyleFor(*style, c.picture, c.fit, c.smallest);
        EXPECT_NEAR(drawn.fontSize * c.picture / 720, c.onScreen, 1e-6) << c.picture << " of " << c.fit;
    }
}

TEST_F(PlayerSubtitleStyleTest, LettersColoursAndBoxComeFromTheStyle) {
    style->setTextFontName(QStringLiteral("DejaVu Serif"));
    style->setTextColor(QColor(255, 204, 0));
    style->setShadowOn(true);
    style->setShadowOffset(QSizeF(1.5, -3));
    style->setShadowColor(QColor(10, 20, 30, 200));
    style->setBackgroundOn(true);
    style->setBackgroundColor(QColor(0, 0, 255, 90));
    platform::PlayerSubtitleStyle drawn = CNPlayerSubtitleStyleFor(*style, 1440, 1440, 9);
    EXPECT_EQ(drawn.fontFamily, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(drawn.color, QColor(255, 204, 0));
    EXPECT_EQ(drawn.outlineSize, 0);            // the view outlines no letters
    EXPECT_DOUBLE_EQ(drawn.shadowOffset, 1.5);  // 3 screen pixels at half the player's scale
    EXPECT_EQ(drawn.shadowColor, QColor(10, 20, 30, 200));
    EXPECT_EQ(drawn.boxColor, QColor(0, 0, 255, 90));
    EXPECT_GT(drawn.boxPadding, 0);
    // The background off, or fully transparent: no box; the shadow off: none.
    style->setBackgroundOn(false);
    style->setShadowOn(false);
    drawn = CNPlayerSubtitleStyleFor(*style, 720, 720, 9);
    EXPECT_EQ(drawn.boxColor.alpha(), 0);
    EXPECT_EQ(drawn.shadowOffset, 0);
    style->setBackgroundOn(true);
    style->setBackgroundColor(QColor(0, 0, 255, 0));
    EXPECT_EQ(CNPlayerSubtitleStyleFor(*style, 720, 720, 9).boxColor.alpha(), 0);
}
