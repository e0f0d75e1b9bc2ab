// The synchronisation to speech of a subtitle track inside the movie: a movie of spoken lines
// (support/speech_media.h) carrying a SubRip track of them made for another release. Its
// entries are read from the file on the worker; the offset found goes to the player as the
// track's delay, and a track made for another frame rate, which the player cannot stretch, is
// left as it is with the viewer told.

#include "app/app_controller.h"
#include "platform/core/defaults_store.h"
#include "platform/core/notification_center.h"
#include "platform/core/run_loop.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitles/drawn/subtitle_drawing.h"
#include "subtitles/subtitles.h"
#include "subtitling/subtitles_controller.h"

#include "support/headless_player_fixture.h"
#include "support/speech_media.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using platform::NotificationCenter;
using platform::RunLoop;

namespace {

constexpr double kFilm = 24000.0 / 1001.0;

// Keeps the delay the controller gives the player for the tracks it draws.
class DelayDrawing : public CNSubtitleDrawing {
  public:
    void drawSubtitleTrack(int32_t track) override { drawn = track; }
    void drawSubtitleFile(const QString&, const QString&) override {}
    void stopDrawingSubtitles() override { drawn = 0; }
    void setDrawnSubtitleDelay(double seconds) override { delay = seconds; }
    int32_t drawn = 0;
    double delay = 0;
};

class SubtitlesControllerSpeechTest : public HeadlessPlayerFixture {
  protected:
    void SetUp() override {
        QString message;
        if (speech_media::movie(&message).isEmpty()) GTEST_SKIP() << message.toStdString();
        _lines = speech_media::lines();
        ASSERT_GE(_lines.size(), 20u);
        CNUserDefaults::resetForTesting(&_store);
        _store.setBool(false, CNAutoloadSubtitles);
        _store.setBool(false, CNControllerVisible);
        _store.setBool(true, CNDisplaySubtitles);
        makePlayer();
        controller()->setSubtitleDrawing(&drawing);
    }
    void TearDown() override {
        if (!app) return;
        if (app->movieView()) app->movieView()->setMovie(nullptr);
        app.reset();
        window.reset();
        movie.reset();
        RunLoop::setManualClock(false);
        CNUserDefaults::resetForTesting(nullptr);
    }

    // Opens the speech movie carrying `track` and makes its track the current stream.
    void open(const QString& name, const QByteArray& track) {
        const QString path = _dir.filePath(name + QStringLiteral(".mkv"));
        QString message;
        ASSERT_TRUE(speech_media::movieWithTrack(track, path, &message)) << message.toStdString();
        if (app->movieView()) app->movieView()->setMovie(nullptr);
        movie = CNMovie::movieWithFilePath(path, true);
        ASSERT_TRUE(movie && movie->subtitles());
        ASSERT_EQ(movie->subtitles()->size(), 1u);
        ASSERT_EQ(movie->subtitles()->front()->type(), kCNEmbeddedSubtitlesType);
        app->movieView()->setMovie(movie.get());
        NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                 movie.get());
        controller()->setCurrenWithIndex(0);
        ASSERT_EQ(drawing.drawn, 1);
    }

    // Runs the command; what it said last, once it has finished.
    QString synchronise() {
        said.clear();
        controller()->toggleSpeechSync([this](const QString& text) { said << text; });
        EXPECT_TRUE(
            testing_support::waitUntil([this] { return !controller()->isSynchronisingToSpeech(); }, 120));
        return said.value(said.size() - 1);
    }

    QTemporaryDir _dir;
    std::unique_ptr<CNMovie> movie;
    DelayDrawing drawing;
    std::vector<speech_media::Line> _lines;
    QStringList said;
};

}  // namespace

TEST_F(SubtitlesControllerSpeechTest, AnEmbeddedTrackOfAnotherReleaseIsDelayedToTheSpeech) {
    const struct {
        const char* name;
        double shift;  // the track's times are the speech's + shift
        const char* said;
    } cases[] = {
        {"late", 2.7, "Subtitles: -2."},
        {"early", -11.3, "Subtitles: +11."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(QString::fromLatin1(c.name), speech_media::subRip(_lines, 1, c.shift));
        const QString result = synchronise();
        EXPECT_TRUE(said.value(0).startsWith(QStringLiteral("Synchronising subtitles… 0 %")));
        EXPECT_TRUE(result.startsWith(QLatin1String(c.said))) << result.toStdString();
        EXPECT_NEAR(controller()->subtitleDelay() / 1000.0, -c.shift, 0.15);
        EXPECT_NEAR(drawing.delay, -c.shift, 0.15);
        EXPECT_EQ(controller()->subtitleTimeScale(), 1);
    }
}

TEST_F(SubtitlesControllerSpeechTest, AnEmbeddedTrackOfAnotherFrameRateIsLeftAsItIs) {
    open(QStringLiteral("pal"), speech_media::subRip(_lines, kFilm / 25, 0.5));
    EXPECT_EQ(synchronise(), QStringLiteral("These subtitles were made for 25 fps and cannot be corrected"));
    EXPECT_EQ(controller()->subtitleDelay(), 0);
    EXPECT_EQ(drawing.delay, 0);
    EXPECT_EQ(controller()->subtitleTimeScale(), 1);
}
