// The network prober: results in the batch's order whatever order the workers finish in, a
// batch given up delivers nothing, probes that stop are waited for and one that cannot stop is
// left behind instead of holding up the main thread.

#include "platform/movie/movie_prober.h"

#include "support/test_support.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>

using platform::MovieProber;

namespace {

QList<QUrl> urls(int n) {
    QList<QUrl> out;
    for (int i = 0; i < n; ++i) out << QUrl(QStringLiteral("http://127.0.0.1:9/%1.mp4").arg(i));
    return out;
}

}  // namespace

TEST(MovieProber, ResultsComeInTheBatchsOrder) {
    // The first URL answers last: it waits until every other one has answered.
    const QList<QUrl> batch = urls(6);
    std::latch othersDone(5);
    MovieProber prober([&](const QUrl& url, platform::MovieProbe* probe, std::stop_token) {
        if (url == batch[0]) {
            othersDone.wait();
        } else {
            othersDone.count_down();
        }
        probe->formatName = url.fileName();
        return url == batch[3] ? platform::kMovieErrorNetwork : platform::kMovieNoError;
    });
    int calls = 0;
    std::vector<MovieProber::Result> results;
    prober.probe(batch, [&](std::vector<MovieProber::Result> r) {
        ++calls;
        results = std::move(r);
    });
    EXPECT_TRUE(prober.isBusy());
    EXPECT_EQ(calls, 0);  // never from inside the call
    ASSERT_TRUE(testing_support::waitUntil([&] { return calls > 0; }, testing_support::kEventDeadline));
    testing_support::runEventLoopPasses();  // a second delivery would have been posted by now
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(prober.isBusy());
    ASSERT_EQ(results.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(results[static_cast<size_t>(i)].probe.formatName, batch[i].fileName());
        EXPECT_EQ(results[static_cast<size_t>(i)].error, i == 3 ? platform::kMovieErrorNetwork : 0);
    }
}

TEST(MovieProber, ABatchGivenUpDeliversNothing) {
    struct Case {
        const char* name;
        bool stops;  // the probe gives up when asked (a network open); else it cannot (a lookup)
    } cases[] = {{"a probe that stops", true}, {"a probe that cannot stop", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> started{false};
        std::atomic<bool> ended{false};
        std::latch release(1);
        int calls = 0;
        // Every copy of the probe function holds the token: once it has gone, the worker left
        // behind has ended, and whatever it posted is on its way.
        auto token = std::make_shared<int>(0);
        const std::weak_ptr<int> workersGone = token;
        {
            MovieProber prober([&, token](const QUrl&, platform::MovieProbe*, std::stop_token stop) {
                (void)token;
                started = true;
                if (c.stops) {
                    while (!stop.stop_requested()) std::this_thread::yield();
                } else {
                    release.wait();
                }
                ended = true;
                return platform::kMovieErrorTimedOut;
            });
            token.reset();
            prober.probe(urls(1), [&](std::vector<MovieProber::Result>) { ++calls; });
            ASSERT_TRUE(
                testing_support::waitUntil([&] { return started.load(); }, testing_support::kEventDeadline));
            prober.cancel();
            EXPECT_FALSE(prober.isBusy());
            // A probe that stops has been waited for; one that cannot is still out.
            EXPECT_EQ(ended.load(), c.stops);
        }
        release.count_down();
        ASSERT_TRUE(testing_support::waitUntil([&] { return ended.load() && workersGone.expired(); },
                                               testing_support::kEventDeadline));
        testing_support::runEventLoopPasses();
        EXPECT_EQ(calls, 0);
    }
}

TEST(MovieProber, InOrderTheFirstResultsComeWhileTheOthersAreProbed) {
    // Only the first URL answers until it has been delivered; the others answer while that
    // delivery runs its own event loop (an alert), which must not deliver again inside it.
    const QList<QUrl> batch = urls(9);
    std::latch firstDelivered(1);
    std::atomic<int> answered{0};
    MovieProber prober([&](const QUrl& url, platform::MovieProbe* probe, std::stop_token) {
        if (url != batch[0]) firstDelivered.wait();
        probe->formatName = url.fileName();
        ++answered;
        return platform::kMovieNoError;
    });
    std::vector<std::vector<QString>> runs;
    int depth = 0;
    int deepest = 0;
    bool lastSeen = false;
    prober.probeInOrder(batch, [&](std::vector<MovieProber::Result> results, bool last) {
        deepest = std::max(deepest, ++depth);
        std::vector<QString> run;
        for (const auto& r : results) run.push_back(r.probe.formatName);
        runs.push_back(run);
        lastSeen = last;
        if (runs.size() == 1) {
            EXPECT_FALSE(last);
            firstDelivered.count_down();
            EXPECT_TRUE(testing_support::waitUntil([&] { return answered.load() == 9; },
                                                   testing_support::kEventDeadline));
            testing_support::runEventLoopPasses();
        }
        --depth;
    });
    ASSERT_TRUE(testing_support::waitUntil([&] { return lastSeen; }, testing_support::kEventDeadline));
    EXPECT_FALSE(prober.isBusy());
    EXPECT_EQ(deepest, 1);
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0], std::vector<QString>{batch[0].fileName()});
    std::vector<QString> all;
    for (const auto& run : runs) {
        EXPECT_FALSE(run.empty());
        all.insert(all.end(), run.begin(), run.end());
    }
    ASSERT_EQ(all.size(), 9u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(all[static_cast<size_t>(i)], batch[i].fileName());
}
