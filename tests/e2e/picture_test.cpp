// The picture of the real player, paused, in each size mode typed with its key: its extent on
// the screen read from a screenshot, each mode's feedback text read from the top of the screen
// and gone again a moment later, the on-screen display shown and taken away with `d` and
// Shift+`d`, and a picture taller than the screen moved by dragging it with the mouse.
//
// The clip is 320x240 (4:3), its top half blue and its bottom half yellow; the screen is
// 1280x720.

#include "e2e/e2e_test.h"

#include "support/test_support.h"

namespace e2e {
namespace {

// The picture's rectangle on the screen: the blue half's top and sides, the yellow half's bottom.
QRect pictureOn(const QImage& shot) {
    const QRect top = PlayerProcess::extentOf(shot, kBlue);
    const QRect bottom = PlayerProcess::extentOf(shot, kYellow);
    if (top.isEmpty() || bottom.isEmpty()) return {};
    return QRect(QPoint(top.left(), top.top()), QPoint(top.right(), bottom.bottom()));
}

// The steps of the test, each on the player as the one before left it.
class PictureTest : public PlayerTest {
  protected:
    // Each mode's key gives the picture its size, in the middle of the screen.
    void sizeModesScaleThePicture() {
        struct Mode {
            const char* key;
            const char* feedback;
            QRect picture;  // on the screen; the part beyond it is cut off
        } modes[] = {
            {"0", "Size: Half", QRect(560, 300, 160, 120)},
            {"1", "Size: Normal", QRect(480, 240, 320, 240)},
            {"2", "Size: Double", QRect(320, 120, 640, 480)},
            {"w", "Size: Fit Width", QRect(0, -120, 1280, 960)},
            {"h", "Size: Fit Height", QRect(160, 0, 960, 720)},
            {"1", "Size: Normal", QRect(480, 240, 320, 240)},
        };
        QRect shown;
        for (const Mode& mode : modes) {
            SCOPED_TRACE(mode.feedback);
            player->key(QString::fromLatin1(mode.key));
            const QRect expected = mode.picture.intersected(kScreen);
            EXPECT_TRUE(PlayerProcess::waitForScreen(
                [&](const QImage& shot) { return sameRect(shown = pictureOn(shot), expected); }, 30))
                << describe(shown) << " instead of " << describe(expected);
        }
    }

    // Each step of + and - scales the picture about its middle: bigger, then back.
    void stepsScaleThePictureAboutItsMiddle() {
        QRect shown;
        player->key(QStringLiteral("plus"));
        ASSERT_TRUE(player->waitForLog(QStringLiteral("Set Text: Size: Bigger"), 30));
        EXPECT_TRUE(PlayerProcess::waitForScreen(
            [&](const QImage& shot) {
                shown = pictureOn(shot);
                return shown.width() > 330 && shown.width() < 640 &&
                       std::abs(shown.center().x() - 640) <= 3 &&
                       std::abs(shown.width() * 3 - shown.height() * 4) <= 12;
            },
            30))
            << describe(shown);
        player->key(QStringLiteral("minus"));
        EXPECT_TRUE(PlayerProcess::waitForScreen(
            [&](const QImage& shot) { return sameRect(shown = pictureOn(shot), QRect(480, 240, 320, 240)); },
            30))
            << describe(shown);
    }

    // The feedback of the last key is read at the top of the screen, then fades away.
    void theLastFeedbackFades() {
        EXPECT_TRUE(player->waitForText(kFeedback, QStringLiteral("Size: Smaller"), 30)
                        .contains(QStringLiteral("Smaller")));
        EXPECT_TRUE(player->waitForTextGone(kFeedback, QStringLiteral("Smaller"), 30));
        EXPECT_EQ(PlayerProcess::brightPixels(PlayerProcess::screenshot(), kFeedback), 0);
    }

    // The on-screen display: the time, at the top left, until it is cycled back to none.
    void theDisplayStaysUntilCycledAway() {
        const QRect osd(0, 0, 400, 80);
        player->key(QStringLiteral("d"));
        EXPECT_TRUE(
            player->waitForText(osd, QStringLiteral("Time: 0:00:0"), 30).contains(QStringLiteral("/0:00:30")));
        // A feedback shown and faded away meanwhile: the display does not fade by itself.
        player->key(QStringLiteral("m"));
        EXPECT_TRUE(
            player->waitForText(kFeedback, QStringLiteral("Mute"), 30).contains(QStringLiteral("Mute")));
        EXPECT_TRUE(player->waitForTextGone(kFeedback, QStringLiteral("Mute"), 30));
        EXPECT_TRUE(player->waitForText(osd, QStringLiteral("Time:"), 30).contains(QStringLiteral("Time:")));
        player->key(QStringLiteral("shift+d"));
        EXPECT_TRUE(player->waitForTextGone(osd, QStringLiteral("Time"), 30));
    }

    // Fitting the width, the picture is taller than the screen: the line between its halves is
    // in the middle, and dragging the picture down by 100 pixels moves it there.
    void aDragMovesATallPicture() {
        player->key(QStringLiteral("w"));
        // The first row, down the left of the screen, whose red is past half way from the blue
        // to the yellow.
        auto halvesMeetAt = [](const QImage& shot) {
            for (int y = 0; y < shot.height(); ++y) {
                if (qRed(shot.pixel(100, y)) > (qRed(kBlue) + qRed(kYellow)) / 2) return y;
            }
            return -1;
        };
        int line = -1;
        EXPECT_TRUE(PlayerProcess::waitForScreen(
            [&](const QImage& shot) { return std::abs((line = halvesMeetAt(shot)) - 360) <= 4; }, 30))
            << line;
        const int middle = line;
        PlayerProcess::drag(QPoint(640, 300), QPoint(640, 400));
        EXPECT_TRUE(PlayerProcess::waitForScreen(
            [&](const QImage& shot) { return std::abs((line = halvesMeetAt(shot)) - (middle + 100)) <= 2; },
            30))
            << line << " after a drag from " << middle;
        // Its top edge stops at the screen's: a further drag moves it only the 20 pixels left.
        PlayerProcess::drag(QPoint(640, 300), QPoint(640, 400));
        EXPECT_TRUE(PlayerProcess::waitForScreen(
            [&](const QImage& shot) { return std::abs((line = halvesMeetAt(shot)) - (middle + 120)) <= 2; },
            30))
            << line << " after two drags from " << middle;
    }
};

TEST_F(PictureTest, EachSizeModeScalesThePictureItsFeedbackFadesAndADragMovesIt) {
    const QString clip = twoToneClip(30);
    ASSERT_FALSE(clip.isEmpty());
    ASSERT_TRUE(player->start({clip}));
    // At launch the picture fits the screen (the setting's default): 960x720 in the middle.
    QRect shown;
    EXPECT_TRUE(PlayerProcess::waitForScreen(
        [&](const QImage& shot) { return sameRect(shown = pictureOn(shot), QRect(160, 0, 960, 720)); }, 30))
        << describe(shown);
    player->key(QStringLiteral("space"));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("Set Text: Movie: Pause"), 30));

    sizeModesScaleThePicture();
    stepsScaleThePictureAboutItsMiddle();
    if (HasFatalFailure()) return;
    theLastFeedbackFades();
    theDisplayStaysUntilCycledAway();
    aDragMovesATallPicture();
}

}  // namespace
}  // namespace e2e
