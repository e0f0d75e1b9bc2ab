// A large folder: its first movie (in the list's arrangement) is added and started at once,
// the other files are probed on workers and join the list in order as they answer; a file that
// cannot be opened among them is dropped with its log line and alert; batches handed over
// meanwhile wait; the list saved meanwhile keeps the files still to come.

#include "playlist_test_support.h"

#include "platform/core/run_loop.h"
#include "platform/movie/movie_engine.h"
#include "playlist/shuffle.h"
#include "playlist/url_lists.h"

#include "support/test_support.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <mutex>

using namespace playlist_testing;
using testing_support::LogCapture;
using testing_support::mediaPath;

namespace {

// Holds every probe on the workers until opened.
class ProbeGate {
  public:
    platform::MovieProber::ProbeFunction probeFunction() {
        return [this](const QUrl& url, platform::MovieProbe* probe, std::stop_token stop) {
            {
                std::unique_lock lock(_mutex);
                ++_waiting;
                _opened.wait(lock, [&] { return _open || stop.stop_requested(); });
            }
            return platform::probeMovie(url, probe, stop);
        };
    }
    void open() {
        std::lock_guard lock(_mutex);
        _open = true;
        _opened.notify_all();
    }
    int waiting() {
        std::lock_guard lock(_mutex);
        return _waiting;
    }
    ~ProbeGate() { open(); }

  private:
    std::mutex _mutex;
    std::condition_variable _opened;
    bool _open = false;
    int _waiting = 0;
};

class OpeningInOrderTest : public PlaylistFixture {
  protected:
    // "Clip 1.mp4" ... "Clip <count>.mp4" in a folder of their own; `bad` is no movie.
    QString folderOfClips(int count, int bad) {
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("folder/Clip %1.mp4").arg(i);
            clip(name, i == bad ? QStringLiteral("not_a_movie.mp4") : QStringLiteral("blue.mp4"));
        }
        return _dir.filePath(QStringLiteral("folder"));
    }
    static QStringList clipNames(int from, int to, int except) {
        QStringList names;
        for (int i = from; i <= to; ++i) {
            if (i != except) names << QStringLiteral("folder/Clip %1.mp4").arg(i);
        }
        return names;
    }
};

}  // namespace

TEST_F(OpeningInOrderTest, FirstMoviePlaysWhileTheOthersJoinInOrder) {
    // Numeric sorting: the folder lists "Clip 1, Clip 10, Clip 11, ..., Clip 2", the list is 1..31.
    constexpr int kCount = 31;
    constexpr int kBad = 15;
    const QList<QUrl> urls = CNURLLists::urlsWithPathStrings({folderOfClips(kCount, kBad)}, {});
    ASSERT_EQ(urls.size(), kCount);
    ASSERT_GT(urls.size(), CNPlaylistController::kOpensAtOnce);
    ProbeGate gate;
    CNPlaylistController& list = *_app->playlist();
    list.setProbeFunction(gate.probeFunction());
    const LogCapture log;
    clearRecords();
    // Frames of the first movie shown; its first one comes before any other file is probed.
    int frames = 0;
    platform::Observers observers;
    observers.add(CNMovieInterestingTimeNotification, [&](const platform::Notification& n) {
        if (!_announced.empty() && n.objectAs<CNMovie>() == _announced[0]) ++frames;
    });

    ASSERT_TRUE(list.addURLs(urls, true, true));
    // Started before any other file has been probed.
    EXPECT_EQ(names(list), clipNames(1, 1, 0));
    EXPECT_EQ(list.index(), 0u);
    ASSERT_EQ(_announced.size(), 1u);
    EXPECT_EQ(relativeName(_announced[0]), QStringLiteral("folder/Clip 1.mp4"));
    EXPECT_TRUE(view()->isPlaying());
    EXPECT_TRUE(list.isAddingURLs());
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return gate.waiting() > 0; }, testing_support::kEventDeadline));
    EXPECT_GT(frames, 0);
    // Saved now, the list keeps the files still being probed, in their order.
    const QStringList saved = list.arrayWithURLsAsStrings();
    ASSERT_EQ(saved.size(), kCount);
    EXPECT_TRUE(saved.last().endsWith(QStringLiteral("Clip%2031.mp4"))) << saved.last().toStdString();
    // A batch handed over meanwhile waits for the folder.
    EXPECT_FALSE(list.addURLs({clip(QStringLiteral("folder2/Clip 40.mp4"))}, false, true));
    EXPECT_EQ(list.count(), 1u);

    gate.open();
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return !list.isAddingURLs(); }, testing_support::kEventDeadline));
    QStringList expected = clipNames(1, kCount, kBad);
    expected << QStringLiteral("folder2/Clip 40.mp4");
    EXPECT_EQ(names(list), expected);
    EXPECT_EQ(list.arrayWithURLsAsStrings().size(), expected.size());
    // The first movie stayed current and playing; the numbering counts every movie.
    EXPECT_EQ(_announced.size(), 1u);
    EXPECT_EQ(list.movie(), _announced[0]);
    EXPECT_TRUE(view()->isPlaying());
    EXPECT_EQ(list.currentInfoAsString(), QStringLiteral("Clip 1.mp4 (1/31)"));
    EXPECT_GE(_listChanges.size(), 2u);
    EXPECT_EQ(_panels.alertTitles(), QStringList{QStringLiteral("QTUnableToOpenFileError")});
    EXPECT_EQ(log.count(QStringLiteral("QT failed to open movie")), 1);
}

TEST_F(OpeningInOrderTest, AppendedFolderIsSortedIntoTheListAroundTheCurrentMovie) {
    CNPlaylistController& list = *_app->playlist();
    ProbeGate gate;
    gate.open();
    list.setProbeFunction(gate.probeFunction());
    ASSERT_TRUE(list.addURLs({clip(QStringLiteral("other/Clip 7b.mp4"))}, true, true));
    CNMovie* playing = list.movie();
    const QList<QUrl> urls = CNURLLists::urlsWithPathStrings({folderOfClips(20, 0)}, {});
    list.addURLs(urls, false, true);
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return !list.isAddingURLs(); }, testing_support::kEventDeadline));
    QStringList expected = clipNames(1, 7, 0);
    expected << QStringLiteral("other/Clip 7b.mp4") << clipNames(8, 20, 0);
    EXPECT_EQ(names(list), expected);
    EXPECT_EQ(list.movie(), playing);
    EXPECT_EQ(list.index(), 7u);
    EXPECT_TRUE(view()->isPlaying());
}

TEST_F(OpeningInOrderTest, FolderWithoutAPlayableMovieOffersTheOpenPanel) {
    CNPlaylistController& list = *_app->playlist();
    ProbeGate gate;
    gate.open();
    list.setProbeFunction(gate.probeFunction());
    for (int i = 1; i <= 20; ++i)
        clip(QStringLiteral("bad/Bad %1.mp4").arg(i), QStringLiteral("not_a_movie.mp4"));
    defaults()->setBool(false, CNSortNumerically);
    list.setReportsError(false);
    bool told = false;
    bool answer = true;
    list.addURLs(CNURLLists::urlsWithPathStrings({_dir.filePath(QStringLiteral("bad"))}, {}), true, true,
                 [&](bool added) {
                     told = true;
                     answer = added;
                 });
    ASSERT_TRUE(testing_support::waitUntil([&] { return told; }, testing_support::kEventDeadline));
    EXPECT_FALSE(answer);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(_panels.alertTitles(), QStringList{QStringLiteral("NoPlayableMoviesInListMessage")});
}

TEST_F(OpeningInOrderTest, AppendedFolderIsShuffledIntoTheListAroundTheCurrentMovie) {
    defaults()->setInteger(CNPlaylistController::kArrangementShuffle, CNPlaylistDefaultArrangement);
    CNPlaylistController& list = *_app->playlist();
    ProbeGate gate;
    gate.open();
    list.setProbeFunction(gate.probeFunction());
    ASSERT_TRUE(list.addURLs({clip(QStringLiteral("other/Clip 7b.mp4"))}, true, true));
    CNMovie* playing = list.movie();
    CNSeedShuffle(11);
    list.addURLs(CNURLLists::urlsWithPathStrings({folderOfClips(24, 0)}, {}), false, true);
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return !list.isAddingURLs(); }, testing_support::kEventDeadline));
    QStringList expected = clipNames(1, 24, 0);
    expected << QStringLiteral("other/Clip 7b.mp4");
    QStringList listed = names(list);
    EXPECT_NE(listed, expected);
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(list.movie(), playing);
    EXPECT_EQ(relativeName(list.movieAtIndex(list.index())), QStringLiteral("other/Clip 7b.mp4"));
    EXPECT_TRUE(view()->isPlaying());
}

TEST_F(OpeningInOrderTest, AGivenOpenerOpensALargeBatchWholeAtOnce) {
    int opened = 0;
    CNPlaylistController list(_app.get(), &_panels, [&](const QUrl& url, int* sticky) {
        ++opened;
        *sticky = 0;
        return CNMovie::movieWithURL(url, true);
    });
    ASSERT_TRUE(list.addURLs(CNURLLists::urlsWithPathStrings({folderOfClips(20, 0)}, {}), true, false));
    EXPECT_EQ(opened, 20);
    EXPECT_EQ(names(list), clipNames(1, 20, 0));
    EXPECT_FALSE(list.isAddingURLs());
}

TEST_F(OpeningInOrderTest, TheListFillsWhateverTheFirstMovieShows) {
    // A first movie of sound alone, one stopped before its first frame: the others are probed
    // all the same (at the latest once the probes have waited long enough for a picture).
    struct Case {
        const char* what;
        const char* firstClip;
        bool stopped;
    } cases[] = {{"sound alone", "tone.m4a", false}, {"stopped at once", "blue.mp4", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = QStringLiteral("case%1").arg(++n);
        for (int i = 1; i <= 20; ++i)
            clip(QStringLiteral("%1/Clip %2.mp4").arg(folder).arg(i),
                 i == 1 ? QString::fromUtf8(c.firstClip) : QStringLiteral("blue.mp4"));
        ProbeGate gate;
        gate.open();
        CNPlaylistController list(_app.get(), &_panels);
        list.setProbeFunction(gate.probeFunction());
        ASSERT_TRUE(list.addURLs(CNURLLists::urlsWithPathStrings({_dir.filePath(folder)}, {}), true, true));
        EXPECT_EQ(list.count(), 1u);
        ASSERT_TRUE(view()->isPlaying());
        if (c.stopped) view()->stop();
        platform::RunLoop::advance(CNPlaylistController::kPictureWait);
        ASSERT_TRUE(testing_support::waitUntil([&] { return !list.isAddingURLs(); },
                                               testing_support::kEventDeadline));
        EXPECT_EQ(list.count(), 20u);
        EXPECT_EQ(gate.waiting(), 19);
        view()->stop();
    }
}
