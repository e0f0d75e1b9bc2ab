// Network URLs in a batch: probed on a worker while the main thread goes on (the window's fade
// runs meanwhile, on the manual clock), added afterwards in the batch's order with the same
// notifications; later batches wait for it; a playlist that goes while a probe is out lets it go.

#include "playlist_test_support.h"

#include "platform/core/run_loop.h"
#include "platform/movie/movie_engine.h"
#include "playback/full_screen_window.h"

#include "support/movie_server.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>

#include <algorithm>
#include <functional>

using namespace playlist_testing;
using platform::RunLoop;
using testing_support::MovieServer;

namespace {

using PlaylistNetworkTest = PlaylistFixture;

// Runs the event loop and moves the manual clock on in fade-tick steps until `done`, calling
// `each` after every step. Gives up after `seconds` of real time.
bool runUntil(const std::function<bool()>& done, const std::function<void()>& each, double seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        RunLoop::advance(0.05);
        each();
    }
    return true;
}

}  // namespace

TEST_F(PlaylistNetworkTest, ASlowServerDoesNotHoldUpTheWindow) {
    defaults()->setInteger(0, CNPlaylistDefaultArrangement);  // keep the opening order
    MovieServer server(testing_support::mediaPath(QStringLiteral("blue.mp4")), 3000);
    ASSERT_TRUE(server.listen());
    platform::setNetworkOpenTimeout(10);  // the server's 3 s are well within it
    CNFullScreenWindow* window = _app->window();
    CNPlaylistController& list = *_app->playlist();
    const QUrl remote = server.url(QStringLiteral("remote.mp4"));

    window->show();  // fades in on the run loop's clock
    EXPECT_FALSE(list.addURLs({clip("a.mp4"), remote, clip("c.mp4")}, true, false));
    // A later batch waits for this one.
    EXPECT_FALSE(list.addURLs({clip("d.mp4")}, false, false));
    EXPECT_FALSE(server.answered);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_TRUE(_listChanges.empty());

    std::vector<float> alphas;
    float alphaWhenAnswered = -1;
    ASSERT_TRUE(runUntil([&] { return list.count() > 0; },
                         [&] {
                             alphas.push_back(window->alphaValue());
                             if (server.answered && alphaWhenAnswered < 0) alphaWhenAnswered = alphas.back();
                         },
                         testing_support::kEventDeadline));
    // The fade ran through while the server kept the probe waiting.
    EXPECT_TRUE(std::any_of(alphas.begin(), alphas.end(), [](float a) { return a > 0.0f && a < 1.0f; }));
    EXPECT_EQ(alphaWhenAnswered, 1.0f);
    EXPECT_GT(server.requests, 0);

    // Added in the batch's order, then the waiting batch, with the usual notifications.
    ASSERT_TRUE(runUntil([&] { return !list.isAddingURLs(); }, [] {}, testing_support::kEventDeadline));
    ASSERT_EQ(list.count(), 4u);
    EXPECT_EQ(list.movieAtIndex(1)->URL(), remote);
    EXPECT_EQ(relativeName(list.movieAtIndex(0)), "a.mp4");
    EXPECT_EQ(relativeName(list.movieAtIndex(2)), "c.mp4");
    EXPECT_EQ(relativeName(list.movieAtIndex(3)), "d.mp4");
    EXPECT_EQ(_listChanges.size(), 2u);
    ASSERT_EQ(_announced.size(), 1u);
    EXPECT_EQ(relativeName(_announced[0]), "a.mp4");
    EXPECT_EQ(list.index(), 0u);
    EXPECT_TRUE(_panels.alerts.isEmpty());
    EXPECT_GT(list.movieAtIndex(1)->duration(), 1900);  // the probe's answer: 2 s
}

TEST_F(PlaylistNetworkTest, APlaylistThatGoesLetsItsProbesGo) {
    // A server that takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    platform::setNetworkOpenTimeout(10);
    auto list = std::make_unique<CNPlaylistController>(_app.get(), &_panels);
    EXPECT_FALSE(list->addURLs({QUrl(QStringLiteral("http://127.0.0.1:%1/x.mp4").arg(silent.serverPort()))},
                               true, false));
    ASSERT_TRUE(testing_support::waitUntil([&] { return silent.hasPendingConnections(); },
                                           testing_support::kEventDeadline));
    EXPECT_TRUE(list->isAddingURLs());
    list.reset();                           // gives the open up and waits for its worker
    testing_support::runEventLoopPasses();  // a result posted before would have come by now
    EXPECT_TRUE(_panels.alerts.isEmpty());  // no result arrives for a playlist that is gone
    EXPECT_TRUE(_listChanges.empty());
}
