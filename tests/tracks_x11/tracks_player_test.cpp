// The whole player on the test run's X server, with each renderer: subtitle streams from files
// beside a movie and from the movie's own tracks, cycled with `s` and read off the screen; the
// audio track changed with `a`; the subtitles moved in time with `z` and `x`; a cut movie.
//
// The movie of most cases is tracks.mkv (dark, still, 320x240 shown 960x720 in the middle of the
// 1280x720 screen): its SubRip track says "EMBEDDED ENGLISH LINE" from 1 to 3 s and "SECOND
// ENGLISH LINE" from 5 to 7 s; its ASS track "PREMIERE LIGNE" from 1 to 3 s and, yellow at the
// top left, "LIGNE EN HAUT" from 3.5 to 5.5 s; its forced DVD track "Hello, world" from 1 to
// 2.5 s. The SubRip file beside it says "BESIDE FILE LINE" from 1 to 3 s.

#include "support/player_process.h"

#include "support/test_support.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// Where the subtitles at the bottom of the picture, the positioned line at its top left and
// the feedback at the top of the screen are drawn.
const QRect kBottom(160, 560, 960, 160);
const QRect kTopLeft(160, 0, 560, 130);
const QRect kFeedback(160, 0, 960, 90);

class TracksOnScreen : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        player = std::make_unique<PlayerProcess>(QLatin1String(GetParam()));
    }
    void TearDown() override {
        // What the player did, for a case that failed.
        if (player && HasFailure()) std::fprintf(stderr, "%s\n", qPrintable(player->log()));
    }
    // The text at the bottom of the picture, once it contains `text`.
    QString bottomText(const QString& text) { return player->waitForText(kBottom, text, 30); }
    // Whether the bottom of the picture shows no subtitle (after the time the views fade).
    bool bottomEmpty() {
        return testing_support::waitUntil(
            [] { return PlayerProcess::brightPixels(PlayerProcess::screenshot(), kBottom) == 0; }, 30);
    }
    bool feedback(const QString& text) { return player->waitForLog(QStringLiteral("Set Text: ") + text, 30); }

    std::unique_ptr<PlayerProcess> player;
};

}  // namespace

TEST_P(TracksOnScreen, CyclingGoesThroughTheFilesThenTheMoviesTracksThenOff) {
    const QString movie = player->copy(QStringLiteral("media/tracks.mkv"), QStringLiteral("Film.mkv"));
    player->copy(QStringLiteral("subtitles/tracks/beside.srt"), QStringLiteral("Film.srt"));
    ASSERT_TRUE(player->start({movie}));

    // The file beside the movie comes first, drawn by the player's own view.
    ASSERT_TRUE(player->pauseAt(2));
    EXPECT_EQ(bottomText(QStringLiteral("BESIDE FILE LINE")), QStringLiteral("BESIDE FILE LINE"));

    // Each stream is looked at after going to its times afresh (the platform's tests show a
    // track chosen while paused reading the present time again).
    player->key(QStringLiteral("s"));
    EXPECT_TRUE(feedback(QStringLiteral("Subtitles: English, embedded (2/4)")));
    ASSERT_TRUE(player->pauseAt(2));
    EXPECT_EQ(bottomText(QStringLiteral("EMBEDDED ENGLISH LINE")), QStringLiteral("EMBEDDED ENGLISH LINE"));
    // Seeking on and back again: each time the entry of that time.
    ASSERT_TRUE(player->pauseAt(6));
    EXPECT_EQ(bottomText(QStringLiteral("SECOND ENGLISH LINE")), QStringLiteral("SECOND ENGLISH LINE"));
    ASSERT_TRUE(player->pauseAt(2));
    EXPECT_EQ(bottomText(QStringLiteral("EMBEDDED ENGLISH LINE")), QStringLiteral("EMBEDDED ENGLISH LINE"));

    player->key(QStringLiteral("s"));
    EXPECT_TRUE(feedback(QStringLiteral("Subtitles: French (Styled), embedded (3/4)")));
    ASSERT_TRUE(player->pauseAt(2));
    EXPECT_EQ(bottomText(QStringLiteral("PREMIERE LIGNE")), QStringLiteral("PREMIERE LIGNE"));
    // The styled line in its place: yellow, at the top left, and nothing at the bottom.
    ASSERT_TRUE(player->pauseAt(4));
    EXPECT_TRUE(player->waitForText(kTopLeft, QStringLiteral("LIGNE EN HAUT"), 30)
                    .contains(QStringLiteral("LIGNE EN HAUT")));
    const QImage styled = PlayerProcess::screenshot();
    EXPECT_GT(PlayerProcess::yellowPixels(styled, QRect(160, 20, 90, 100)), 100);
    EXPECT_EQ(PlayerProcess::yellowPixels(styled, kBottom), 0);

    player->key(QStringLiteral("s"));
    EXPECT_TRUE(feedback(QStringLiteral("Subtitles: English (Forced), embedded (4/4)")));
    ASSERT_TRUE(player->pauseAt(2));
    EXPECT_EQ(bottomText(QStringLiteral("Hello, world")), QStringLiteral("Hello, world"));

    player->key(QStringLiteral("s"));
    EXPECT_TRUE(feedback(QStringLiteral("Subtitles: Off")));
    EXPECT_TRUE(bottomEmpty());
    player->key(QStringLiteral("s"));
    EXPECT_TRUE(feedback(QStringLiteral("Subtitles: Film.srt (1/4)")));
    EXPECT_EQ(bottomText(QStringLiteral("BESIDE FILE LINE")), QStringLiteral("BESIDE FILE LINE"));
}

TEST_P(TracksOnScreen, ASSAndWebVTTFilesBesideAMovieShow) {
    const QString movie = player->copy(QStringLiteral("media/movtext.mp4"), QStringLiteral("Clip.mp4"));
    player->copy(QStringLiteral("subtitles/tracks/cues.vtt"), QStringLiteral("Clip.en.vtt"));
    player->copy(QStringLiteral("subtitles/tracks/beside.ass"), QStringLiteral("Clip.fr.ass"));
    ASSERT_TRUE(player->start({movie}));
    ASSERT_TRUE(player->pauseAt(2));
    EXPECT_EQ(bottomText(QStringLiteral("WEBVTT CUE LINE")), QStringLiteral("WEBVTT CUE LINE"));

    player->key(QStringLiteral("s"));
    EXPECT_TRUE(feedback(QStringLiteral("Subtitles: French, Clip.fr.ass (2/3)")));
    // Placed at the top by its own style.
    EXPECT_TRUE(player->waitForText(QRect(160, 0, 960, 150), QStringLiteral("ASS FILE LINE"), 30)
                    .contains(QStringLiteral("ASS FILE LINE")));
    EXPECT_TRUE(bottomEmpty());

    // The MP4's own timed-text track. (MP4 has no way to the entries before the point a seek
    // lands on: the entry starting there is the first shown.)
    player->key(QStringLiteral("s"));
    EXPECT_TRUE(feedback(QStringLiteral("Subtitles: English, embedded (3/3)")));
    ASSERT_TRUE(player->pauseAt(1));
    EXPECT_EQ(bottomText(QStringLiteral("EMBEDDED ENGLISH LINE")), QStringLiteral("EMBEDDED ENGLISH LINE"));
}

TEST_P(TracksOnScreen, TheAudioKeySwitchesTracksFromThePreferredOne) {
    player->setSetting(QStringLiteral("CNPreferredAudioLanguages"), QStringList{QStringLiteral("fr")});
    ASSERT_TRUE(player->start({testing_support::mediaPath(QStringLiteral("tracks.mkv"))}));
    if (QLatin1String(GetParam()) == QLatin1String("opengl")) {
        // Hardware decoders could hand their frames to the picture: it has the X11 display.
        EXPECT_EQ(player->logCount(QStringLiteral("OpenGL picture with the X11 display")), 1);
    }
    // French was picked: the next track is English, then round to French again.
    player->key(QStringLiteral("a"));
    EXPECT_TRUE(feedback(QStringLiteral("Audio: English, AAC stereo")));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("MoviePlayerTracks: audio track: 1 (aac)"), 30));
    EXPECT_TRUE(player->waitForText(kFeedback, QStringLiteral("Audio: English, AAC stereo"), 30)
                    .contains(QStringLiteral("Audio: English, AAC stereo")));
    player->key(QStringLiteral("a"));
    EXPECT_TRUE(feedback(QStringLiteral("Audio: French, AC-3 5.1")));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("MoviePlayerTracks: audio track: 2 (ac3)"), 30));
    player->key(QStringLiteral("shift+a"));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("Set Text: Audio: English, AAC stereo"), 30, 2));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("MoviePlayerTracks: audio track: 1 (aac)"), 30, 2));
}

TEST_P(TracksOnScreen, TheDelayMovesTheSubtitlesOfBothKinds) {
    const QString movie = player->copy(QStringLiteral("media/tracks.mkv"), QStringLiteral("Film.mkv"));
    player->copy(QStringLiteral("subtitles/tracks/beside.srt"), QStringLiteral("Film.srt"));
    ASSERT_TRUE(player->start({movie}));
    // The player's own stream (1 to 3 s): shown at 1 s; 0.3 s later, from 1.3 to 3.3 s.
    ASSERT_TRUE(player->pauseAt(1));
    EXPECT_EQ(bottomText(QStringLiteral("BESIDE FILE LINE")), QStringLiteral("BESIDE FILE LINE"));
    player->key(QStringLiteral("x x x"));
    EXPECT_TRUE(feedback(QStringLiteral("Subtitle Delay: +0.3 s")));
    EXPECT_TRUE(bottomEmpty());
    ASSERT_TRUE(player->pauseAt(3));
    EXPECT_EQ(bottomText(QStringLiteral("BESIDE FILE LINE")), QStringLiteral("BESIDE FILE LINE"));

    // A stream the player draws keeps the movie's delay.
    player->key(QStringLiteral("s"));
    EXPECT_TRUE(feedback(QStringLiteral("Subtitles: English, embedded (2/4)")));
    EXPECT_EQ(bottomText(QStringLiteral("EMBEDDED ENGLISH LINE")), QStringLiteral("EMBEDDED ENGLISH LINE"));
    ASSERT_TRUE(player->pauseAt(1));
    EXPECT_TRUE(bottomEmpty());
    // A second earlier: -0.7 s, so from 0.3 to 2.3 s.
    player->key(QStringLiteral("shift+z"));
    EXPECT_TRUE(feedback(QStringLiteral("Subtitle Delay: -0.7 s")));
    EXPECT_EQ(bottomText(QStringLiteral("EMBEDDED ENGLISH LINE")), QStringLiteral("EMBEDDED ENGLISH LINE"));
    ASSERT_TRUE(player->pauseAt(3));
    EXPECT_TRUE(bottomEmpty());
}

TEST_P(TracksOnScreen, ACutMoviePlaysToItsEndWithItsTrackShown) {
    player->setSetting(QStringLiteral("CNPlaylistAutoQuit"), true);
    ASSERT_TRUE(player->start({testing_support::mediaPath(QStringLiteral("truncated_tracks.mkv"))}));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("MoviePlayerTracks: subtitles drawn: 1"), 30));
    ASSERT_TRUE(player->pauseAt(2));
    EXPECT_EQ(bottomText(QStringLiteral("EMBEDDED ENGLISH LINE")), QStringLiteral("EMBEDDED ENGLISH LINE"));
    // On to where the file ends (after about 3 s of its 8), and the player quits as at any end.
    player->key(QStringLiteral("space"));
    EXPECT_EQ(player->waitForExit(30), 0);
    // One line says the file is cut short; playing it is no error.
    EXPECT_EQ(player->logCount(QStringLiteral("incomplete file")), 1);
    EXPECT_EQ(player->logCount(QStringLiteral("ERROR: MoviePlayer")), 0);
}

TEST_P(TracksOnScreen, OnWaylandTheTrackShowsOverThePictureOfEitherRenderer) {
    if (!player->useWayland()) GTEST_SKIP() << "needs weston";
    ASSERT_TRUE(player->start({testing_support::mediaPath(QStringLiteral("tracks.mkv"))}));
    if (QLatin1String(GetParam()) == QLatin1String("opengl")) {
        // The render context shares the compositor connection of the player's windows.
        EXPECT_EQ(player->logCount(QStringLiteral("OpenGL picture with the Wayland display")), 1);
    }
    // Playing from the start (keys do not reach a client of the nested compositor): the line of
    // 1 to 3 s.
    EXPECT_EQ(bottomText(QStringLiteral("EMBEDDED ENGLISH LINE")), QStringLiteral("EMBEDDED ENGLISH LINE"));
    EXPECT_EQ(player->logCount(QStringLiteral("ERROR: MoviePlayer")), 0);
}

// The movie's own SubRip track, drawn by the movie player, wears the Subtitles style as a file
// beside the movie does: here green text on an opaque blue box, no shadow, no white anywhere.
TEST_P(TracksOnScreen, TheMoviesOwnTextTrackWearsTheSubtitlesStyle) {
    player->setSetting(
        QStringLiteral("CNOverlayStyles"),
        QVariantMap{{QStringLiteral("Subtitles"),
                     QVariantMap{{QStringLiteral("TextColor"), QStringLiteral("0 1 0 1")},
                                 {QStringLiteral("ShadowOn"), false},
                                 {QStringLiteral("BackgroundOn"), true},
                                 {QStringLiteral("BackgroundColor"), QStringLiteral("0 0 1 1")}}}});
    ASSERT_TRUE(player->start({testing_support::mediaPath(QStringLiteral("tracks.mkv"))}));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("MoviePlayerTracks: subtitles drawn: 1"), 30));
    ASSERT_TRUE(player->pauseAt(2));
    const auto styled = [](const QImage& shot) {
        return PlayerProcess::pixelsNear(shot, kBottom, qRgb(0, 255, 0), 40) > 200 &&
               PlayerProcess::pixelsNear(shot, kBottom, qRgb(0, 0, 255), 40) > 2000;
    };
    EXPECT_TRUE(PlayerProcess::waitForScreen(styled, 30));
    const QImage shot = PlayerProcess::screenshot();
    EXPECT_EQ(PlayerProcess::brightPixels(shot, kBottom), 0);
    // The text sits in its box: the green lies within the blue's extent.
    const QRect box = PlayerProcess::extentOf(shot, qRgb(0, 0, 255), 40);
    const QRect text = PlayerProcess::extentOf(shot, qRgb(0, 255, 0), 40);
    EXPECT_TRUE(box.contains(text)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    // No dark outline around the letters in the box, and a text of the subtitle view's size: the
    // 21 letters of the line about 17 pixels each (32-pixel letters).
    EXPECT_LT(PlayerProcess::pixelsNear(shot, box, qRgb(0, 0, 0), 40), 20);
    EXPECT_NEAR(text.width(), 21 * 17, 30);
}

INSTANTIATE_TEST_SUITE_P(Renderers, TracksOnScreen, ::testing::Values("opengl", "software"));
