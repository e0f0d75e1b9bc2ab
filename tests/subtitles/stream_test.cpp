// The stream base: the cached lookup, loading and unloading, encodings and frame rates, and
// the worker thread of threaded streams.

#include "subtitles_test_support.h"
#include "test_stream.h"

#include "playback/movie.h"
#include "subtitles/string_encodings.h"

#include <QFile>
#include <QTemporaryDir>

#include <thread>

using subtitles_test::Entry;
using subtitles_test::SubtitlesTest;
using subtitles_test::TestEntry;
using subtitles_test::TestStream;
using subtitles_test::waitForCount;

namespace {

// Text of the entry a lookup gives ("-" for none): the test stream's texts are the indexes.
QString at(CNSubtitles& stream, int32_t time) {
    auto subtitle = stream.subtitleForTime(time);
    return subtitle ? subtitle->text() : QStringLiteral("-");
}

// A, B touching at 2000, then C and D with gaps.
std::vector<TestEntry> fourEntries() {
    return {{1000, 2000}, {2000, 3000}, {5000, 6000}, {8000, 9000}};
}

class StreamLookup : public SubtitlesTest {};

TEST_F(StreamLookup, NeverLoadedOrEmptyGivesNothing) {
    TestStream never(fourEntries(), false);
    EXPECT_FALSE(never.subtitleForTime(1500));
    EXPECT_FALSE(never.current());
    TestStream empty({}, false);
    empty.preload();
    EXPECT_TRUE(empty.isLoaded());
    EXPECT_FALSE(empty.subtitleForTime(1500));
}

TEST_F(StreamLookup, WalksTheEntriesBothWays) {
    TestStream stream(fourEntries(), false);
    stream.preload();
    // Before the first entry: nothing, and the cache stays on the first entry.
    EXPECT_EQ(at(stream, 500), "-");
    ASSERT_TRUE(stream.current());
    EXPECT_EQ(stream.current()->text(), "0");
    // The end is included; at the boundary of touching entries the cached one wins.
    EXPECT_EQ(at(stream, 2000), "0");
    EXPECT_EQ(at(stream, 2500), "1");
    EXPECT_EQ(at(stream, 2000), "1");
    // Between entries nothing is shown.
    EXPECT_EQ(at(stream, 4000), "-");
    EXPECT_EQ(at(stream, 5000), "2");
    EXPECT_EQ(at(stream, 8500), "3");
    EXPECT_EQ(at(stream, 20000), "-");
    EXPECT_EQ(stream.current()->text(), "3");
    // A far jump back walks back until the entry before ends at or before the time.
    EXPECT_EQ(at(stream, 1500), "0");
    EXPECT_EQ(at(stream, 5500), "2");
    EXPECT_EQ(at(stream, 2999), "1");
    // A jump back that lands on the boundary of touching entries gives the later one.
    EXPECT_EQ(at(stream, 8500), "3");
    EXPECT_EQ(at(stream, 2000), "1");
}

TEST_F(StreamLookup, OnlyForcedShowsForcedEntries) {
    TestStream stream({{1000, 2000, false}, {3000, 4000, true}}, false, true);
    stream.preload();
    EXPECT_EQ(at(stream, 1500), "-");
    EXPECT_EQ(at(stream, 3500), "1");
}

TEST_F(StreamLookup, SequentialPlaybackFindsEveryEntry) {
    auto stream = load("srt_overlap.srt", 0);
    ASSERT_TRUE(stream);
    // After the cut-backs: First 1000-3000, Second 3000-2000 (never shown), Earlier 2000-7000.
    EXPECT_EQ(at(*stream, 1500), "First");
    EXPECT_EQ(at(*stream, 3000), "First");
    // Moving on passes the entry that is never shown.
    EXPECT_EQ(at(*stream, 3001), "Earlier");
    EXPECT_EQ(at(*stream, 6000), "Earlier");
}

class StreamLoading : public SubtitlesTest {
  protected:
    QString copyFixture(const char* name, const QString& as) {
        const QString path = _dir.filePath(as);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(subtitles_test::fixture(name), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    std::shared_ptr<CNSubtitles> streamFor(const QString& path) {
        auto streams = CNSubtitles::subtitlesWithFilePath(path, CNSubtitlesOwner(1000, 25.0f));
        return streams.empty() ? nullptr : streams.front();
    }
    QTemporaryDir _dir;
};

TEST_F(StreamLoading, PreloadOnceUnloadThenReloadWithCurrentSettings) {
    const QString path = copyFixture("cp1251.srt", QStringLiteral("movie.srt"));
    auto stream = streamFor(path);
    ASSERT_TRUE(stream);
    EXPECT_FALSE(stream->isLoaded());
    defaults()->setInteger(kCNWindowsCP1252StringEncoding, CNSubtitlesDefaultEncoding);
    stream->preload();
    ASSERT_EQ(stream->count(), 3u);
    const QString latin = stream->subtitles()[0]->text();
    EXPECT_EQ(stream->encoding(), kCNWindowsCP1252StringEncoding);

    // A second preload changes nothing, even with a changed file and settings.
    QFile::remove(path);
    QFile::copy(subtitles_test::fixture("srt_basic.srt"), path);
    defaults()->setInteger(kCNWindowsCP1251StringEncoding, CNSubtitlesDefaultEncoding);
    stream->preload();
    EXPECT_EQ(stream->count(), 3u);
    EXPECT_EQ(stream->subtitles()[0]->text(), latin);

    stream->unload();
    EXPECT_FALSE(stream->isLoaded());
    EXPECT_EQ(stream->count(), 0u);
    EXPECT_FALSE(stream->subtitleForTime(1500));
    stream->preload();
    EXPECT_EQ(subtitles_test::entriesOf(*stream),
              (std::vector<Entry>{{1000, 2500, "Hello\nworld"}, {3000, 4000, "Bye"}}));
    EXPECT_EQ(stream->encoding(), kCNWindowsCP1251StringEncoding);
}

TEST_F(StreamLoading, UnreadableFileLoadsEmptyWithOneError) {
    const QString path = copyFixture("srt_basic.srt", QStringLiteral("gone.srt"));
    auto stream = streamFor(path);
    ASSERT_TRUE(stream);
    QFile::remove(path);
    testing_support::LogCapture log;
    stream->preload();
    EXPECT_TRUE(stream->isLoaded());
    EXPECT_TRUE(stream->loadFailed());
    EXPECT_EQ(stream->count(), 0u);
    EXPECT_EQ(
        log.count(QStringLiteral("ERROR: CNSubRipSubtitles: Unable to open subtitles file \"gone.srt\" for "
                                 "reading.")),
        1);
    EXPECT_FALSE(stream->subtitleForTime(1500));
}

TEST_F(StreamLoading, SetEncodingBeforeTheLoadChangesNothing) {
    auto stream = streamFor(subtitles_test::fixture("cp1251.srt"));
    ASSERT_TRUE(stream);
    stream->setEncoding(kCNWindowsCP1251StringEncoding);
    EXPECT_EQ(stream->encoding(), kCNInvalidStringEncoding);
    EXPECT_FALSE(stream->isLoaded());
}

TEST_F(StreamLoading, SetFrameRateRescalesFrameBasedStreamsOnly) {
    auto sub = load("sub_basic.sub", 3);
    ASSERT_TRUE(sub);
    sub->setFrameRate(5);  // 25 -> 30 fps: every time times 25/30, truncated
    EXPECT_EQ(sub->fps(), 5);
    EXPECT_EQ(subtitles_test::entriesOf(*sub),
              (std::vector<Entry>{{0, 333, "Hello"}, {333, 1166, "Hi"}, {41133, 43333, "Frame accurate"}}));
    // A lookup after the change finds the entries at their new times, wherever the last one
    // stopped: from the last entry back to one that now ends later than it did.
    auto slower = load("sub_basic.sub", 5);
    ASSERT_TRUE(slower);
    ASSERT_TRUE(slower->subtitleForTime(42000));
    slower->setFrameRate(3);  // 30 -> 25 fps: "Hi" now ends at 1399 instead of 1166
    auto found = slower->subtitleForTime(1300);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->text(), "Hi");
    auto srt = load("srt_basic.srt", 3);
    ASSERT_TRUE(srt);
    srt->setFrameRate(5);
    EXPECT_EQ(srt->fps(), 3);
    EXPECT_EQ(srt->subtitles()[0]->start(), 1000);
}

TEST_F(StreamLoading, MovieModelFindsStreamsBesideTheMovie) {
    ASSERT_TRUE(
        QFile::copy(testing_support::mediaPath(QStringLiteral("clip25.mp4")), _dir.filePath("Movie.mp4")));
    copyFixture("srt_basic.srt", QStringLiteral("movie.SRT"));
    copyFixture("sub_undefined_end.sub", QStringLiteral("Movie.en.sub"));
    copyFixture("not_subtitles.txt", QStringLiteral("Movie.txt"));
    auto movie = CNMovie::movieWithFilePath(_dir.filePath("Movie.mp4"), false);
    ASSERT_TRUE(movie);
    ASSERT_TRUE(movie->subtitles());
    const auto& streams = *movie->subtitles();
    ASSERT_EQ(streams.size(), 2u);
    std::shared_ptr<CNSubtitles> sub =
        streams[0]->type() == kCNMicroDVDSubtitlesType ? streams[0] : streams[1];
    EXPECT_EQ(sub->title(), "Movie.en.sub");
    // The movie's 25 fps: frame 100 is 4 s. The stream keeps what it needs of the movie.
    defaults()->setInteger(0, CNSubtitlesDefaultFPS);
    movie.reset();
    sub->preload();
    ASSERT_EQ(sub->count(), 2u);
    EXPECT_EQ(sub->subtitles()[0]->start(), 4000);
}

TEST_F(StreamLoading, DescriptionNamesClassTitleAndCount) {
    auto stream = load("srt_basic.srt");
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->description().startsWith("<CNSubRipSubtitles: 0x"));
    EXPECT_TRUE(stream->description().endsWith(">: srt_basic.srt, count = 2"));
}

class ThreadedStream : public SubtitlesTest {};

TEST_F(ThreadedStream, LookupsSeeTheEntriesLoadedSoFar) {
    TestStream stream(fourEntries(), true);
    stream.gated = true;
    stream.preload();
    EXPECT_TRUE(stream.isLoaded());
    EXPECT_FALSE(stream.subtitleForTime(1500));
    stream.gate.release();
    ASSERT_TRUE(waitForCount(stream, 1));
    EXPECT_EQ(at(stream, 1500), "0");
    EXPECT_EQ(at(stream, 5500), "-");  // not loaded yet
    stream.gate.release(3);
    stream.waitUntilLoaded();
    EXPECT_EQ(stream.count(), 4u);
    EXPECT_EQ(at(stream, 5500), "2");
    EXPECT_EQ(stream.loads, 1);
}

TEST_F(ThreadedStream, UnloadStopsTheLoadAndPreloadStartsOver) {
    TestStream stream(fourEntries(), true);
    stream.gated = true;
    stream.preload();
    stream.gate.release(2);
    ASSERT_TRUE(waitForCount(stream, 2));
    stream.unload();
    EXPECT_FALSE(stream.isLoaded());
    EXPECT_EQ(stream.count(), 0u);
    EXPECT_FALSE(stream.subtitleForTime(1500));
    stream.gated = false;
    stream.preload();
    stream.waitUntilLoaded();
    EXPECT_EQ(stream.loads, 2);
    EXPECT_EQ(stream.count(), 4u);
    EXPECT_EQ(at(stream, 1500), "0");
}

TEST_F(ThreadedStream, DestroyedWhileLoading) {
    auto stream = std::make_unique<TestStream>(fourEntries(), true);
    const std::shared_ptr<TestStream::Shared> shared = stream->shared();
    stream->gated = true;
    stream->preload();
    stream->gate.release();
    ASSERT_TRUE(waitForCount(*stream, 1));
    stream.reset();  // stops the load after its entry and waits for it
    // The load ended before the stream was gone, after the one entry it was let through.
    EXPECT_EQ(shared->ended, 1);
    shared->gate.release(3);
    EXPECT_EQ(shared->appended, 1);
    EXPECT_EQ(shared->loads, 1);
}

TEST_F(ThreadedStream, SetFrameRateWaitsForTheLoad) {
    TestStream stream({{2500, 5000}, {5000, 7500}, {10000, 12500}}, true, false, true);
    stream.gated = true;
    stream.preloadWithEncoding(kCNUTF8StringEncoding, 3);
    std::thread releaser([&stream] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        stream.gate.release(3);
    });
    stream.setFrameRate(5);
    releaser.join();
    ASSERT_EQ(stream.count(), 3u);
    const auto entries = stream.subtitles();
    EXPECT_EQ(entries[0]->start(), 2083);  // 2500 * 25 / 30
    EXPECT_EQ(entries[2]->end(), 10416);
}

}  // namespace
