// The desktop's media control commands, given straight to the player's side of the service:
// the same actions and feedback texts as the keyboard's, and the state the desktop is shown.

#include "control/media_control.h"

#include "controller_fixture.h"
#include "playlist/playlist_controller.h"

using control_testing::ControllerTest;
using platform::RunLoop;
using C = CNMovieController;

namespace {

// Drives a CNMediaControl built on the fixture's controller, view and playlist, and checks a
// command by what it changes there, by the feedback text and by the state reported afterwards. The
// callback handed to it only records addresses in `opened`, so no test loads one. Playback and
// position tests show a single movie through the fixture, while the neighbour test fills the
// playlist with openTwo(). Steps within a test build on each other: a command starts from the
// playback state or position the one before it left.
class MediaControlTest : public ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        media = std::make_unique<CNMediaControl>(controller, view, app->playlist(),
                                                 [this](const QString& url) { opened << url; });
    }
    void TearDown() override {
        // Released while the controller, view and playlist it was given still exist; the base
        // class takes the fixture down afterwards.
        media.reset();
        ControllerTest::TearDown();
    }
    // Two movies in the playlist (in name order), the first current.
    void openTwo() {
        const QString a = testing_support::mediaPath(QStringLiteral("blue.mp4"));
        const QString b = testing_support::mediaPath(QStringLiteral("clip25.mp4"));
        // A failed ASSERT leaves only this helper, not the calling test, so the caller has to
        // check for a track itself.
        ASSERT_TRUE(app->playlist()->addURLs({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}, true, false));
    }
    std::unique_ptr<CNMediaControl> media;
    QStringList opened;
};

}  // namespace

TEST_F(MediaControlTest, PlayPauseAndStopActLikeTheKeys) {
    show("gop1s.mp4");
    media->mprisPlay();
    EXPECT_TRUE(view->isPlaying());
    EXPECT_EQ(feedback(), QStringLiteral("Movie: Play"));
    // A marker text: "Movie: Play" is already showing, so without it a command that wrongly
    // repeated its feedback would go unnoticed.
    feedbackOverlay()->setText(QStringLiteral("unchanged"));
    media->mprisPlay();  // already playing: nothing
    EXPECT_TRUE(view->isPlaying());
    EXPECT_EQ(feedback(), QStringLiteral("unchanged"));

    // Play during fast play brings back normal speed; pause during fast play pauses.
    controller->performAction(C::kCNActionFastForward, true);
    media->mprisPlay();
    EXPECT_FLOAT_EQ(view->rate(), 1.0f);
    EXPECT_TRUE(view->isPlaying());
    controller->performAction(C::kCNActionFastForward, true);
    media->mprisPause();
    EXPECT_FALSE(view->isPlaying());
    // Pausing out of fast play must not leave a forced mute behind.
    EXPECT_FALSE(controller->forceMuted());
    EXPECT_EQ(feedback(), QStringLiteral("Movie: Pause"));
    feedbackOverlay()->setText(QStringLiteral("unchanged"));
    media->mprisPause();  // already paused: nothing
    EXPECT_EQ(feedback(), QStringLiteral("unchanged"));

    media->mprisPlayPause();
    EXPECT_TRUE(view->isPlaying());
    EXPECT_EQ(media->mprisState().playbackStatus, QStringLiteral("Playing"));
    media->mprisPlayPause();
    EXPECT_FALSE(view->isPlaying());
    EXPECT_EQ(media->mprisState().playbackStatus, QStringLiteral("Paused"));

    // Starts away from zero, so that time 0 afterwards proves stop also rewinds and does not
    // merely pause.
    view->setTime(2000);
    media->mprisPlay();
    media->mprisStop();
    EXPECT_FALSE(view->isPlaying());
    EXPECT_EQ(view->time(), 0);
    EXPECT_EQ(feedback(), QStringLiteral("Movie: Beginning"));
}

TEST_F(MediaControlTest, PositionVolumeLoopingAndShuffle) {
    CNMovie* movie = show("gop1s.mp4");
    ASSERT_EQ(movie->timeScale(), 1000);
    view->setTime(1000);
    media->mprisSeek(3'000'000);
    EXPECT_EQ(movie->time(), 4000);
    EXPECT_EQ(feedback(), QStringLiteral("Jump Forward 3 s"));
    media->mprisSeek(-2'000'000);
    EXPECT_EQ(movie->time(), 2000);
    EXPECT_EQ(feedback(), QStringLiteral("Jump Backward 2 s"));
    media->mprisSetPosition(2'500'000);
    EXPECT_EQ(movie->time(), 2500);
    EXPECT_EQ(media->mprisState().positionUs, 2'500'000);
    EXPECT_EQ(feedback(), QStringLiteral("0:00:02"));

    media->mprisSetVolume(0.5);
    EXPECT_FLOAT_EQ(view->volume(), 0.5f);
    EXPECT_EQ(feedback(), QStringLiteral("Volume: 50%"));
    EXPECT_DOUBLE_EQ(media->mprisState().volume, 0.5);

    CNPlaylistController* playlist = app->playlist();
    struct Case {
        const char* status;
        int32_t looping;
    };
    for (const Case& c : {Case{"Playlist", 2}, Case{"Track", 1}, Case{"None", 0}}) {
        media->mprisSetLoopStatus(QString::fromLatin1(c.status));
        EXPECT_EQ(playlist->looping(), c.looping) << c.status;
        EXPECT_EQ(feedback(), playlist->loopingInfoAsString()) << c.status;
        EXPECT_EQ(media->mprisState().loopStatus, QString::fromLatin1(c.status));
    }

    // Shuffle on and off again brings back the arrangement that was in force.
    for (long long arrangement : {0LL, static_cast<long long>(CNPlaylistController::kArrangementSort)}) {
        defaults()->setInteger(arrangement, CNPlaylistDefaultArrangement);
        media->mprisSetShuffle(true);
        EXPECT_EQ(defaults()->integerForKey(CNPlaylistDefaultArrangement),
                  CNPlaylistController::kArrangementShuffle);
        EXPECT_TRUE(media->mprisState().shuffle);
        media->mprisSetShuffle(false);
        EXPECT_FALSE(media->mprisState().shuffle);
        EXPECT_EQ(defaults()->integerForKey(CNPlaylistDefaultArrangement), arrangement);
    }
}

TEST_F(MediaControlTest, TheCurrentMovieAndItsNeighbours) {
    platform::MprisState state = media->mprisState();
    EXPECT_FALSE(state.hasTrack);
    EXPECT_EQ(state.playbackStatus, QStringLiteral("Stopped"));

    openTwo();
    state = media->mprisState();
    ASSERT_TRUE(state.hasTrack);
    EXPECT_EQ(state.title, QStringLiteral("blue.mp4"));
    EXPECT_TRUE(state.url.endsWith(QStringLiteral("/blue.mp4")));
    EXPECT_GT(state.lengthUs, 0);
    EXPECT_EQ(state.trackIndex, 0);
    EXPECT_TRUE(state.canGoNext);
    EXPECT_FALSE(state.canGoPrevious);

    media->mprisNext();
    EXPECT_EQ(feedback(), QStringLiteral("Next: clip25.mp4 (2/2)"));
    state = media->mprisState();
    EXPECT_EQ(state.title, QStringLiteral("clip25.mp4"));
    EXPECT_EQ(state.trackIndex, 1);
    EXPECT_TRUE(state.canGoPrevious);
    media->mprisPrevious();
    EXPECT_EQ(feedback(), QStringLiteral("Previous: blue.mp4 (1/2)"));

    // Each movie made current has a track of its own, also at a place another one had.
    const int second = media->mprisState().trackSerial;
    media->mprisPrevious();
    EXPECT_NE(media->mprisState().trackSerial, second);
    const int first = media->mprisState().trackSerial;
    openTwo();
    EXPECT_EQ(media->mprisState().trackIndex, 0);
    EXPECT_NE(media->mprisState().trackSerial, first);

    // Exactly the advertised schemes; a file URI opens the file it names.
    testing_support::LogCapture log;
    const struct {
        const char* uri;
        const char* opened;  // none: refused
    } uris[] = {
        {"https://example.invalid/a.mp4", "https://example.invalid/a.mp4"},
        {"http://example.invalid/a.mp4", "http://example.invalid/a.mp4"},
        {"file:///movies/a%20b%C3%A9.mkv", "/movies/a b\u00e9.mkv"},
        {"/movies/plain.mkv", nullptr},
        {"tcp://127.0.0.1:9/", nullptr},
        {"udp://127.0.0.1:9/", nullptr},
        {"ftp://example.invalid/a.mp4", nullptr},
        {"file:relative.mkv", nullptr},
    };
    for (const auto& u : uris) {
        opened.clear();
        media->mprisOpenUri(QString::fromUtf8(u.uri));
        EXPECT_EQ(opened, u.opened ? QStringList{QString::fromUtf8(u.opened)} : QStringList()) << u.uri;
    }
    EXPECT_EQ(log.count(QStringLiteral("ERROR: CNMediaControl: OpenUri refused")), 5)
        << log.lines().join(u'\n').toStdString();

    media->mprisQuit();
    EXPECT_EQ(feedback(), QStringLiteral("Quit"));
    RunLoop::advance(feedbackTime() + 0.01);
    EXPECT_EQ(quits.asked, 1);
}
