// Movies that opened but fail when their turn comes to play (their file gone, their server
// refusing them), played for real through libmpv on the real clock: each is skipped with the
// alert a movie that fails to open gets, and a whole round of the list in which nothing played
// stops playback with one alert, keeping the list.

#include "playlist_test_support.h"

#include "platform/core/run_loop.h"

#include "support/test_support.h"

#include "support/http_test_server.h"
#include "support/movie_server.h"

#include <QFile>
#include <QTcpServer>

using namespace playlist_testing;
using testing_support::LogCapture;
using testing_support::mediaPath;
using testing_support::waitUntil;

namespace {

class FailedPlaybackTest : public PlaylistFixture {
  protected:
    void SetUp() override {
        PlaylistFixture::SetUp();
        platform::RunLoop::setManualClock(false);
    }
    // Removes the file of `url` (a drive pulled after the list was opened).
    static void vanish(const QUrl& url) { ASSERT_TRUE(QFile::remove(url.toLocalFile())); }
};

}  // namespace

TEST_F(FailedPlaybackTest, AMovieThatFailsToPlayIsSkippedWithTheOpenFailureAlert) {
    defaults()->setBool(true, CNPlaylistAutoQuit);
    CNPlaylistController& list = *_app->playlist();
    LogCapture log;
    const QList<QUrl> urls{clip("a.mp4", "short.mp4"), clip("b.mp4", "short.mp4"),
                           clip("c.mp4", "short.mp4")};
    ASSERT_TRUE(list.addURLs(urls, true, false));
    vanish(urls[1]);
    list.play();
    ASSERT_TRUE(waitUntil([&] { return _quitWatcher.asked > 0; }, 30));
    // b was skipped: c played after it, and the list ended as usual.
    QStringList announced;
    for (CNMovie* m : _announced) announced << relativeName(m);
    EXPECT_EQ(announced, (QStringList{"a.mp4", "b.mp4", "c.mp4"}));
    EXPECT_EQ(_panels.alertTitles(), QStringList{QStringLiteral("QTUnableToOpenFileError")});
    EXPECT_EQ(_panels.alertMessages(), QStringList{QStringLiteral("OpenFailedNotFound")});
    EXPECT_EQ(log.count(QStringLiteral("ERROR: CNPlaylistController: Cannot play")), 1);
    EXPECT_EQ(names(list), (QStringList{"a.mp4", "b.mp4", "c.mp4"}));
}

// It opens (its index read on the way forward), but its pictures lie behind what the reader has
// passed, and the server refuses to go back: nothing of it plays.
TEST_F(FailedPlaybackTest, AMovieItsServerCannotGoBackInIsSkippedWithTheOpenFailureAlert) {
    defaults()->setBool(true, CNPlaylistAutoQuit);
    QFile source(mediaPath(QStringLiteral("short.mp4")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray padded = testing_support::withPaddingBeforeIndex(source.readAll(), 2 << 20);
    ASSERT_FALSE(padded.isEmpty());
    QFile indexLast(_dir.filePath(QStringLiteral("index-last.mp4")));
    ASSERT_TRUE(indexLast.open(QIODevice::WriteOnly) && indexLast.write(padded) == padded.size());
    indexLast.close();
    testing_support::MovieServer server(indexLast.fileName(), 0);
    server.ranges = false;
    ASSERT_TRUE(server.listen());
    const QUrl url = server.url(QStringLiteral("index-last.mp4"));
    CNPlaylistController& list = *_app->playlist();
    LogCapture log;
    list.addURLs({url, clip("later.mp4", "short.mp4")}, true, false);  // added once the URL is probed
    ASSERT_TRUE(waitUntil([&] { return !list.isAddingURLs(); }, 30));
    ASSERT_EQ(list.count(), 2u);
    ASSERT_EQ(list.movieAtIndex(0)->URL(), url);
    list.play();
    ASSERT_TRUE(waitUntil([&] { return _quitWatcher.asked > 0; }, 30));
    EXPECT_GT(server.rangeRequests, 0);
    ASSERT_EQ(_announced.size(), 2u);
    EXPECT_EQ(relativeName(_announced[1]), QStringLiteral("later.mp4"));
    EXPECT_EQ(_panels.alertTitles(), QStringList{QStringLiteral("QTUnableToOpenFileError")});
    EXPECT_EQ(_panels.alertMessages(), QStringList{QStringLiteral("OpenFailedCannotPlay")});
    EXPECT_EQ(log.count(QStringLiteral("ERROR: CNPlaylistController: Cannot play")), 1);
    EXPECT_EQ(log.count(QStringLiteral("cannot play \"") + url.toDisplayString() +
                        QStringLiteral("\": nothing of it could be read")),
              1);
}

TEST_F(FailedPlaybackTest, VanishedFilesWithLoopAllStopAfterARoundWithOneAlertAndKeepTheList) {
    defaults()->setBool(true, CNPlaylistAutoQuit);
    defaults()->setInteger(CNPlaylistController::kLoopingAll, CNPlaylistDefaultLooping);
    CNPlaylistController& list = *_app->playlist();
    LogCapture log;
    const QList<QUrl> urls{clip("a.mp4", "short.mp4"), clip("b.mp4", "short.mp4"),
                           clip("c.mp4", "short.mp4")};
    ASSERT_TRUE(list.addURLs(urls, true, true));
    // The first plays; then the drive goes.
    for (const QUrl& url : urls) vanish(url);
    const QString stopped = QStringLiteral("No movie of the list can be played now; stopping.");
    ASSERT_TRUE(waitUntil([&] { return log.contains(stopped); }, 30));
    EXPECT_EQ(_panels.alerts.size(), 1);
    EXPECT_EQ(list.count(), 3u);
    EXPECT_EQ(_quitWatcher.asked, 0);
    const int failures = log.count(QStringLiteral("ERROR: CNPlaylistController: Cannot play"));
    EXPECT_GE(failures, 3);
    EXPECT_LE(failures, 4);  // a round after the movie that played (it may have failed too)

    // Nothing more until the user acts: a movie added later plays, and no other try came meanwhile.
    const QUrl more = clip("d.mp4", "short.mp4");
    ASSERT_TRUE(list.addURLs({more}, false, false));
    list.play(3);
    ASSERT_TRUE(waitUntil([&] { return view()->isPlaying() && list.index() == 3u; }, 30));
    EXPECT_EQ(log.count(QStringLiteral("ERROR: CNPlaylistController: Cannot play")), failures);
    EXPECT_EQ(log.count(stopped), 1);
    EXPECT_EQ(_panels.alerts.size(), 1);
    view()->stop();
}

TEST_F(FailedPlaybackTest, TheAlertSaysWhyInTheViewersWordsAndTheLogKeepsTheNumber) {
    // A server that answers 404, and one that refuses the connection (a port nobody listens on).
    testing_support::HttpTestServer server;
    ASSERT_TRUE(server.listen());
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 refusedPort = closed.serverPort();
    closed.close();
    struct Case {
        QUrl url;
        QString reason;
        int error;
    } cases[] = {
        {server.url(QStringLiteral("/missing.mp4")), QStringLiteral("OpenFailedServerNotFound"),
         platform::kMovieErrorServerNotFound},
        {QUrl(QStringLiteral("http://127.0.0.1:%1/movie.mp4").arg(refusedPort)),
         QStringLiteral("OpenFailedNoAnswer"), platform::kMovieErrorNetwork},
        {QUrl::fromLocalFile(_dir.filePath(QStringLiteral("nowhere.mp4"))),
         QStringLiteral("OpenFailedNotFound"), platform::kMovieErrorFileNotFound},
        {QUrl::fromLocalFile(mediaPath(QStringLiteral("not_a_movie.mp4"))),
         QStringLiteral("OpenFailedNotAMovie"), platform::kMovieErrorNotAMovie},
    };
    for (const Case& c : cases) {
        _panels.clear();
        LogCapture log;
        CNPlaylistController list(_app.get(), &_panels);
        list.addURLs({c.url}, true, false);
        ASSERT_TRUE(waitUntil([&] { return !list.isAddingURLs(); }, 30));
        EXPECT_EQ(_panels.alertMessages().value(0), c.reason) << c.url.toString().toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("QT failed to open movie. (error %1:").arg(c.error)))
            << c.url.toString().toStdString();
    }
}
