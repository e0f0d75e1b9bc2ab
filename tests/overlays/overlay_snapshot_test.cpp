// Overlays taken over a picture on screen and drawn over a frame of the movie: each at its place
// relative to the picture (screen coordinates grow upwards, the frame's rows downwards), scaled
// from the picture's size to the frame's, at its alpha, moved in from beside the picture; overlays
// off screen or transparent are left out, and the frame keeps its format.

#include "overlays/overlay_snapshot.h"

#include "platform/window/window_layer.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A content view of one colour.
class Solid : public QWidget {
  public:
    explicit Solid(QColor colour) : _colour(colour) {}

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), _colour); }

  private:
    QColor _colour;
};

int countNear(const QImage& image, QRgb colour, int tolerance = 3) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) <= tolerance &&
                std::abs(qGreen(p) - qGreen(colour)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(colour)) <= tolerance)
                ++n;
        }
    }
    return n;
}

}  // namespace

TEST(OverlaySnapshot, OverlaysComeAtTheirPlaceOverThePictureScaledToTheFrame) {
    platform::Window window(QRectF(0, 0, 400, 300));
    window.orderFront();
    // The picture in the window, with bars around it: 320 x 240 from 40, 30 (bottom left).
    const QRectF picture(40, 30, 320, 240);
    struct Layer {
        QRectF frame;
        QColor colour;
        float alpha;
        bool shown;
    } layers[] = {
        {{80, 50, 64, 32}, Qt::red, 1.0f, true},
        {{200, 200, 40, 20}, Qt::blue, 0.5f, true},
        {{120, 120, 40, 40}, Qt::green, 1.0f, false},  // ordered out
        {{240, 100, 40, 40}, Qt::yellow, 0.0f, true},  // fully transparent
        // In the bar below the picture and across its right edge: moved in to the corner.
        {{340, 10, 40, 16}, Qt::white, 1.0f, true},
    };
    std::vector<std::unique_ptr<platform::Window>> overlays;
    std::vector<platform::Window*> given;
    for (const Layer& l : layers) {
        auto overlay = std::make_unique<platform::Window>(l.frame);
        overlay->setContentView(new Solid(l.colour));
        window.addChildWindow(overlay.get(), platform::kWindowAbove);
        overlay->setAlphaValue(l.alpha);
        if (l.shown)
            overlay->orderFront();
        else
            overlay->orderOut();
        given.push_back(overlay.get());
        overlays.push_back(std::move(overlay));
    }

    // Frames of half the picture's size: the red one 40 points right of the picture's left
    // edge and 188 below its top, in a 320 x 240 picture.
    const CNOverlaySnapshot snapshot = CNOverlaySnapshot::take(picture, QSize(160, 120), given);
    ASSERT_FALSE(snapshot.isEmpty());
    QImage frame(160, 120, QImage::Format_RGB888);
    frame.fill(Qt::black);
    snapshot.drawOver(frame);
    EXPECT_EQ(frame.format(), QImage::Format_RGB888);
    EXPECT_EQ(countNear(frame, qRgb(255, 0, 0)), 32 * 16);
    EXPECT_EQ(frame.pixel(20, 94), qRgb(255, 0, 0));
    EXPECT_EQ(frame.pixel(51, 109), qRgb(255, 0, 0));
    EXPECT_EQ(frame.pixel(19, 94), qRgb(0, 0, 0));
    EXPECT_EQ(frame.pixel(20, 110), qRgb(0, 0, 0));
    // The blue one at half its alpha: 160, 50 in the picture.
    EXPECT_EQ(countNear(frame, qRgb(0, 0, 128), 2), 20 * 10);
    EXPECT_NEAR(qBlue(frame.pixel(80, 25)), 128, 2);
    // The one beside the picture, whole in the bottom right corner.
    EXPECT_EQ(countNear(frame, qRgb(255, 255, 255)), 20 * 8);
    EXPECT_EQ(frame.pixel(140, 112), qRgb(255, 255, 255));
    EXPECT_EQ(frame.pixel(159, 119), qRgb(255, 255, 255));
    // Nothing of the others, and black elsewhere.
    EXPECT_EQ(countNear(frame, qRgb(0, 0, 0), 0), 160 * 120 - 32 * 16 - 20 * 10 - 20 * 8);

    // A frame of another size than taken for: stretched to it.
    QImage wide(320, 120, QImage::Format_RGB32);
    wide.fill(Qt::black);
    snapshot.drawOver(wide);
    EXPECT_EQ(countNear(wide, qRgb(255, 0, 0)), 64 * 16);
    EXPECT_EQ(wide.pixel(40, 94), qRgb(255, 0, 0));

    // None of them shown: nothing to draw.
    for (platform::Window* overlay : given) overlay->orderOut();
    EXPECT_TRUE(CNOverlaySnapshot::take(picture, QSize(160, 120), given).isEmpty());
}
