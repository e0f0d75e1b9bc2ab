// Synchronise to Speech in the real player: a movie of spoken lines (support/speech_media.h)
// with subtitles made for another release beside it; the command, by its key and through the
// context menu, says how far it is and what it found, and the line then shows while it is
// spoken; a subtitle track inside the movie is moved the same way. Subtitles of another film are left as they
// are, with the viewer told.

#include "e2e/e2e_test.h"

#include "support/speech_media.h"
#include "support/test_support.h"

#include <QFile>
#include <QProcess>

#include <cmath>

namespace e2e {
namespace {

constexpr double kFilm = 24000.0 / 1001.0;

class SpeechSyncTest : public PlayerTest {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        if (IsSkipped()) return;
        QString message;
        const QString made = speech_media::movie(&message);
        if (made.isEmpty()) GTEST_SKIP() << message.toStdString();
        _lines = speech_media::lines();
        _movie = player->folder() + QStringLiteral("/Film.mkv");
        ASSERT_TRUE(QFile::copy(made, _movie));
    }

    // Starts the player on the movie with `subtitles` beside it, paused at `seconds`.
    void startAt(const QByteArray& subtitles, int seconds) {
        player->write(QStringLiteral("Film.srt"), subtitles);
        ASSERT_TRUE(player->start({_movie}));
        ASSERT_TRUE(player->waitForLog(QStringLiteral("CNMovie: 1 supported subtitle streams found."), 30));
        ASSERT_TRUE(player->pauseAt(seconds));
    }

    // The first line spoken throughout a whole second: that second.
    int spokenSecond(size_t line) const { return static_cast<int>(std::ceil(_lines[line].start + 0.2)); }

    // Waits for the feedback of a finished synchronisation; its text.
    QString waitForResult(const QString& fragment) {
        EXPECT_TRUE(player->waitForLog(QStringLiteral("Set Text: Synchronising subtitles"), 30));
        return player->waitForText(kFeedback, fragment, 60);
    }

    QString _movie;
    std::vector<speech_media::Line> _lines;
};

TEST_F(SpeechSyncTest, TheKeyBringsLateSubtitlesBackToTheSpeech) {
    // 2.7 s late: while the first line is spoken, nothing shows.
    const int at = spokenSecond(0);
    startAt(speech_media::subRip(_lines, 1, 2.7), at);
    EXPECT_TRUE(PlayerProcess::waitForScreen(
        [](const QImage& shot) { return PlayerProcess::brightPixels(shot, kBottom) == 0; }, 30));

    player->key(QStringLiteral("ctrl+z"));
    const QString result = waitForResult(QStringLiteral("Subtitles"));
    EXPECT_TRUE(result.contains(QStringLiteral("-2.7")) || result.contains(QStringLiteral("-2.6")))
        << result.toStdString();
    EXPECT_TRUE(player->waitForLog(QStringLiteral("Set Text: Subtitles: -2."), 30));
    // The first line now shows while it is spoken.
    EXPECT_TRUE(player->waitForText(kBottom, QStringLiteral("seven in the morning"), 30)
                    .contains(QStringLiteral("seven in the morning")));
    EXPECT_EQ(player->quitWithEscape(30), 0);
}

TEST_F(SpeechSyncTest, TheMenuItemFixesSubtitlesOfA25FramesRelease) {
    // Made for the 25 frames a second release: the fourth line 0.9 s late, the last 9 s late.
    const int at = spokenSecond(3);
    startAt(speech_media::subRip(_lines, 25 / kFilm, 0), at);
    EXPECT_TRUE(player->waitForTextGone(kBottom, QStringLiteral("house by the lake"), 30));

    // The context menu, its Subtitles menu, and its last item, by the keys.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("320"), QStringLiteral("200"),
                       QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_FALSE(player->waitForText(QRect(320, 200, 640, 400), QStringLiteral("Subtitles"), 30).isEmpty());
    player->key(QStringLiteral("Down Down Down Down Down Right"));
    // (Tesseract reads the small menu font's "S" of "Synchronise" as a small one.)
    ASSERT_TRUE(player->waitForText(QRect(320, 200, 960, 520), QStringLiteral("to Speech"), 30)
                    .contains(QStringLiteral("to Speech")));
    player->key(QStringLiteral("Down Down Return"));

    const QString result = waitForResult(QStringLiteral("fps"));
    EXPECT_TRUE(result.contains(QStringLiteral("25")) && result.contains(QStringLiteral("23.976")))
        << result.toStdString();
    EXPECT_TRUE(player->waitForText(kBottom, QStringLiteral("house by the lake"), 30)
                    .contains(QStringLiteral("house by the lake")));
    EXPECT_EQ(player->quitWithEscape(30), 0);
}

TEST_F(SpeechSyncTest, AFileThePlayerDrawsIsMovedToo) {
    QByteArray ass =
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 480\n\n[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, BackColour, Bold, Alignment, MarginV\n"
        "Style: Default,DejaVu Sans,28,&H00FFFFFF,&H00000000,0,2,20\n\n[Events]\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    const auto clock = [](double t) {
        const auto cs = std::llround(t * 100);
        return QString::asprintf("%lld:%02lld:%02lld.%02lld", cs / 360000, cs / 6000 % 60, cs / 100 % 60,
                                 cs % 100);
    };
    for (const auto& line : _lines) {
        ass += QStringLiteral("Dialogue: 0,%1,%2,Default,,0,0,0,,%3\n")
                   .arg(clock(line.start + 2.7), clock(line.end + 2.7), line.text)
                   .toUtf8();
    }
    player->write(QStringLiteral("Film.ass"), ass);
    ASSERT_TRUE(player->start({_movie}));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("CNMovie: 1 supported subtitle streams found."), 30));
    ASSERT_TRUE(player->pauseAt(spokenSecond(0)));
    player->key(QStringLiteral("ctrl+z"));
    EXPECT_TRUE(waitForResult(QStringLiteral("Subtitles")).contains(QStringLiteral("-2.")));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("Set Text: Subtitles: -2."), 30));
    EXPECT_TRUE(player->waitForText(kBottom, QStringLiteral("seven in the morning"), 30)
                    .contains(QStringLiteral("seven in the morning")));
    EXPECT_EQ(player->quitWithEscape(30), 0);
}

TEST_F(SpeechSyncTest, TheKeyBringsALateTrackInsideTheMovieBackToTheSpeech) {
    const QString movie = player->folder() + QStringLiteral("/Track.mkv");
    QString message;
    ASSERT_TRUE(speech_media::movieWithTrack(speech_media::subRip(_lines, 1, 2.7), movie, &message))
        << message.toStdString();
    ASSERT_TRUE(player->start({movie}));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("MoviePlayerTracks: subtitles drawn: 1"), 30));
    // 2.7 s late: the first line still shows 3 s after its speech began.
    const int late = spokenSecond(0) + 3;
    ASSERT_TRUE(player->pauseAt(late));
    EXPECT_TRUE(player->waitForText(kBottom, QStringLiteral("seven in the morning"), 30)
                    .contains(QStringLiteral("seven in the morning")));

    player->key(QStringLiteral("ctrl+z"));
    EXPECT_TRUE(waitForResult(QStringLiteral("Subtitles")).contains(QStringLiteral("-2.")));
    EXPECT_TRUE(player->waitForLog(QStringLiteral("Set Text: Subtitles: -2."), 30));
    EXPECT_TRUE(PlayerProcess::waitForScreen(
        [](const QImage& shot) { return PlayerProcess::brightPixels(shot, kBottom) == 0; }, 30));
    // Paused, the player reads a track inside the movie no further than the picture, so the
    // line is caught while it plays, at half speed from before its speech, and held by a pause
    // to be read.
    ASSERT_TRUE(player->pauseAt(spokenSecond(0) - 2));
    player->key(QStringLiteral("shift+t shift+t shift+t shift+t shift+t"));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("Set Text: Speed: 0.5×"), 30));
    player->key(QStringLiteral("space"));
    ASSERT_TRUE(PlayerProcess::waitForScreen(
        [](const QImage& shot) { return PlayerProcess::brightPixels(shot, kBottom) > 0; }, 30));
    player->key(QStringLiteral("space"));
    EXPECT_TRUE(player->waitForText(kBottom, QStringLiteral("seven in the morning"), 30)
                    .contains(QStringLiteral("seven in the morning")));
    EXPECT_EQ(player->quitWithEscape(30), 0);
}

TEST_F(SpeechSyncTest, SubtitlesOfAnotherFilmStayAsTheyAre) {
    // Every line 40 s after its speech but in another order: no timing fits them.
    std::vector<speech_media::Line> other = _lines;
    for (size_t i = 0; i < other.size(); ++i) {
        const auto& from = _lines[(i * 7 + 3) % _lines.size()];
        other[i].start = from.start * 0.8 + 40;
        other[i].end = other[i].start + (from.end - from.start);
    }
    std::sort(other.begin(), other.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    startAt(speech_media::subRip(other, 1, 0), 1);
    player->key(QStringLiteral("ctrl+z"));
    EXPECT_FALSE(waitForResult(QStringLiteral("Could not find speech")).isEmpty());
    EXPECT_EQ(player->logCount(QStringLiteral("Subtitle delay:")), 0);
    EXPECT_EQ(player->quitWithEscape(30), 0);
}

}  // namespace
}  // namespace e2e
