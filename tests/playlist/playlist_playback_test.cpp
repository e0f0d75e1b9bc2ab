// A playlist played for real: three tiny clips through libmpv (no picture, no sound) on the
// real clock, from the first movie to the quit action, and one clip looping.

#include "playlist_test_support.h"

#include "platform/core/run_loop.h"

#include "support/test_support.h"

using namespace playlist_testing;
using testing_support::waitUntil;

namespace {

// Plays on the real clock with the settings the base fixture has put in place. The completion
// observer joins the base's _observers, so the base TearDown removes it along with the others and
// no callback reaches a fixture that is gone.
class PlaylistPlaybackTest : public PlaylistFixture {
  protected:
    void SetUp() override {
        PlaylistFixture::SetUp();
        // The base SetUp switches the manual clock on, so this has to come after it. Left on, run
        // loop time would move only when a test advances it.
        platform::RunLoop::setManualClock(false);
        _observers.add(CNMovieCompleteNotification, [this](const platform::Notification& n) {
            _completed.push_back(n.objectAs<CNMovie>());
        });
    }
    // Given out of name order, so that the fixture's sort setting shows: c, a, b has to play as a,
    // b, c.
    QList<QUrl> threeClips() {
        return {clip("c.mp4", "short.mp4"), clip("a.mp4", "short.mp4"), clip("b.mp4", "short.mp4")};
    }
    std::vector<CNMovie*> _completed;
};

}  // namespace

TEST_F(PlaylistPlaybackTest, PlaysThroughAndQuitsAfterTheLastMovie) {
    defaults()->setBool(true, CNPlaylistAutoQuit);
    CNPlaylistController& list = *_app->playlist();
    QStringList completedAtQuit;
    bool finishedAtQuit = false;
    _quitWatcher.onQuit = [&] {
        finishedAtQuit = list.isFinished();
        for (CNMovie* m : _completed) completedAtQuit << relativeName(m);
    };

    ASSERT_TRUE(list.addURLs(threeClips(), true, true));
    EXPECT_TRUE(view()->isPlaying());
    ASSERT_TRUE(waitUntil([&] { return _quitWatcher.asked > 0; }, 30));

    QStringList announced;
    for (CNMovie* m : _announced) announced << relativeName(m);
    EXPECT_EQ(announced, (QStringList{"a.mp4", "b.mp4", "c.mp4"}));
    EXPECT_EQ(completedAtQuit, (QStringList{"a.mp4", "b.mp4", "c.mp4"}));
    EXPECT_TRUE(finishedAtQuit);
    EXPECT_EQ(list.index(), 2u);
    // What mpv had still to say has come, and a second end would have asked again by now.
    if (CNMovie* last = view()->movie()) {
        ASSERT_TRUE(testing_support::settleMovie(*last->QTMovie()));
    }
    testing_support::runEventLoopPasses();
    EXPECT_EQ(_quitWatcher.asked, 1);
}

TEST_F(PlaylistPlaybackTest, LoopingOneRestartsTheFirstMovie) {
    defaults()->setBool(true, CNPlaylistAutoQuit);
    // Auto quit stays on here, so the zero quit requests checked below show that looping keeps the
    // list from finishing.
    defaults()->setInteger(CNPlaylistController::kLoopingOne, CNPlaylistDefaultLooping);
    CNPlaylistController& list = *_app->playlist();
    ASSERT_TRUE(list.addURLs(threeClips(), true, true));
    CNMovie* first = list.movie();
    // Three clips played in turn would also give three completions, so the count alone proves
    // nothing. Comparing each pointer with the first movie does.
    ASSERT_TRUE(waitUntil([&] { return _completed.size() >= 3; }, 30));
    for (CNMovie* m : _completed) EXPECT_EQ(m, first);
    for (CNMovie* m : _announced) EXPECT_EQ(m, first);
    EXPECT_GE(_announced.size(), 3u);  // announced once more at every restart
    EXPECT_EQ(list.index(), 0u);
    EXPECT_EQ(_quitWatcher.asked, 0);
    EXPECT_TRUE(view()->isPlaying());
    view()->stop();
}
