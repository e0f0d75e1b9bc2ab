#pragma once
// What the end-to-end tests share: the real `cinelle` (support/player_process.h) on the test
// run's 1280x720 screen, and small clips made with ffmpeg when first needed, kept under the
// build folder (build/e2e-media) for the next run.

#include "support/player_process.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace e2e {

// The screen of the test run, and where the player draws its texts on it: the feedback at the
// top, the subtitles at the bottom of a 4:3 picture filling the screen's height.
inline const QRect kScreen(0, 0, 1280, 720);
inline const QRect kFeedback(160, 0, 960, 110);
inline const QRect kBottom(160, 540, 960, 180);

// Colours of the generated clips (as the picture shows them, within a small tolerance).
constexpr QRgb kBlue = 0x3366cc;
constexpr QRgb kRed = 0xcc3333;
constexpr QRgb kGreen = 0x33cc33;
constexpr QRgb kYellow = 0xcccc33;
constexpr QRgb kMagenta = 0xcc33cc;
constexpr QRgb kGrey = 0x404040;

// A clip of one colour, `seconds` long, `width` x `height` at 25 frames a second.
QString colourClip(QRgb colour, double seconds, int width = 320, int height = 240);
// A 320x240 clip of `seconds` whose top half is blue and bottom half yellow (one keyframe a
// second, 5 frames a second): the two halves tell where the picture's middle lies.
QString twoToneClip(double seconds);
// A clip made by ffmpeg from `input` (a lavfi graph) and `options`, named `name`; its path, or
// empty when ffmpeg failed.
QString generatedClip(const QString& name, const QString& input, const QStringList& options);

// The colour in the middle of the screen is near `colour`.
bool middleShows(const QImage& shot, QRgb colour);
// Whether `a` and `b` are the same within `slack` pixels at each edge.
bool sameRect(const QRect& a, const QRect& b, int slack = 3);
// "WxH+X+Y", for a failure's message.
std::string describe(const QRect& r);

class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<PlayerProcess> player;
};

}  // namespace e2e
