// The subtitles controller and the streams inside archives: nothing is extracted until a stream
// is selected, the extraction runs off the main thread and its stream then shows, and a movie
// change releases the archives of the movie before (their folders go).

#include "app/app_controller.h"
#include "platform/core/defaults_store.h"
#include "platform/core/notification_center.h"
#include "platform/core/run_loop.h"
#include "platform/system/archive.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitles/subtitle.h"
#include "subtitles/subtitle_source.h"
#include "subtitles/subtitle_source_archive.h"
#include "subtitles/subtitles.h"
#include "subtitling/subtitle_views.h"
#include "subtitling/subtitles_controller.h"

#include "subtitles/zip_writer.h"
#include "support/headless_player_fixture.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::NotificationCenter;
using platform::RunLoop;

namespace {

// The streams of the wider search around a movie file of a folder of the test's own.
class AroundSource : public CNSubtitleSource {
  public:
    SubtitleList subtitlesWithFilePath(const QString& path, const CNSubtitlesOwner& owner) const override {
        return streamsAroundMovie(path, {}, owner);
    }
};

class SubtitlesControllerArchiveTest : public HeadlessPlayerFixture {
  protected:
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        _store.setBool(false, CNAutoloadSubtitles);
        _store.setBool(false, CNControllerVisible);
        _store.setBool(false, CNDisplaySubtitles);
        _store.setBool(true, CNSubtitlesWiderSearch);
        ASSERT_TRUE(QDir().mkpath(temporary()));
        CNSubtitleArchive::setTemporaryRoot(temporary());
        makePlayer();
        controller();  // made on first use: before the first movie change
    }
    void TearDown() override {
        if (app->movieView()) app->movieView()->setMovie(nullptr);
        app.reset();
        window.reset();
        movies.clear();
        RunLoop::setManualClock(false);
        CNSubtitleArchive::setTemporaryRoot({});
        CNUserDefaults::resetForTesting(nullptr);
    }
    QString temporary() const { return _dir.filePath(QStringLiteral("tmp")); }
    QStringList extractions() const {
        return QDir(temporary())
            .entryList({platform::ExtractedArchive::privateFolderPrefix() + '*'},
                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // A movie whose streams are those around `name` in a folder holding `name`.zip with one
    // SubRip file saying `text` from 1 to 2 s.
    CNMovie* movieWithZip(const QString& name, const QByteArray& text) {
        const QString folder = _dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        const QByteArray srt = "1\n00:00:01,000 --> 00:00:02,000\n" + text + "\n";
        EXPECT_TRUE(testing_support::writeBytes(folder + '/' + name + QStringLiteral(".zip"),
                                                subtitles_test::makeStoredZip({{"English.srt", srt}})));
        movies.push_back(
            CNMovie::movieWithFilePath(testing_support::mediaPath(QStringLiteral("clip25.mp4")), true));
        CNMovie* movie = movies.back().get();
        EXPECT_TRUE(movie);
        if (!movie) return nullptr;
        movie->setSubtitleSource(&_source);
        movie->addSubtitleFile(folder + '/' + name + QStringLiteral(".mkv"));
        return movie;
    }
    void makeCurrent(CNMovie* movie) {
        NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification, movie);
    }
    QString shownText() {
        CNTextSubView* view = controller()->textView();
        return view && view->subtitle() ? view->subtitle()->text() : QString();
    }

    QTemporaryDir _dir;
    std::vector<std::unique_ptr<CNMovie>> movies;
    AroundSource _source;
};

}  // namespace

TEST_F(SubtitlesControllerArchiveTest, ExtractedWhenSelectedShownThenReleasedByAMovieChange) {
    CNMovie* first = movieWithZip(QStringLiteral("First"), "Hello from the zip");
    CNMovie* second = movieWithZip(QStringLiteral("Second"), "Second zip");
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->subtitles() && first->subtitles()->size() == 1u);
    makeCurrent(first);
    ASSERT_EQ(controller()->count(), 1u);
    EXPECT_EQ(controller()->current(), nullptr);
    EXPECT_TRUE(extractions().isEmpty()) << "extracted before the stream was selected";

    controller()->setCurrenWithIndex(0);
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return controller()->current() && controller()->current()->isTextBased(); }, 60));
    EXPECT_EQ(controller()->current()->title(), QStringLiteral("English, in First.zip"));
    EXPECT_EQ(controller()->index(), 0u);
    first->setTime(1500);
    EXPECT_EQ(shownText(), QStringLiteral("Hello from the zip"));
    ASSERT_EQ(extractions().size(), 1);
    const QString firstFolder = extractions().front();

    // Display on: the second movie's stream is selected and extracted; the first one's goes.
    makeCurrent(second);
    EXPECT_FALSE(extractions().contains(firstFolder)) << "the earlier movie's extraction was kept";
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return controller()->current() && controller()->current()->isTextBased(); }, 60));
    second->setTime(1500);
    EXPECT_EQ(shownText(), QStringLiteral("Second zip"));
    EXPECT_EQ(extractions().size(), 1);
}

TEST_F(SubtitlesControllerArchiveTest, FoldersOfAKilledPlayerAreSweptAtTheStart) {
    // A folder as a killed player leaves it: a lock file that no process holds.
    const QString leftover = temporary() + '/' + platform::ExtractedArchive::privateFolderPrefix() + "dead01";
    ASSERT_TRUE(QDir().mkpath(leftover + QStringLiteral("/movie")));
    ASSERT_TRUE(testing_support::writeBytes(leftover + QStringLiteral("/.lock"), {}));
    ASSERT_TRUE(testing_support::writeBytes(leftover + QStringLiteral("/movie/movie.sub"), "pictures"));
    CNSubtitlesController fresh(nullptr);
    EXPECT_FALSE(QFileInfo::exists(leftover));
}

TEST_F(SubtitlesControllerArchiveTest, AMovieListsItsNamePrefixMatchesFirstThenTheWiderSearch) {
    const QString folder = _dir.filePath(QStringLiteral("Film"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Subs")));
    ASSERT_TRUE(QFile::copy(testing_support::mediaPath(QStringLiteral("clip25.mp4")), folder + "/Film.mp4"));
    const QByteArray srt = "1\n00:00:01,000 --> 00:00:02,000\nHello\n";
    for (const char* name : {"Film.srt", "Film.en.srt", "Subs/French.srt"})
        ASSERT_TRUE(testing_support::writeBytes(folder + '/' + QLatin1String(name), srt));
    ASSERT_TRUE(testing_support::writeBytes(folder + QStringLiteral("/Film.zip"),
                                            subtitles_test::makeStoredZip({{"English.srt", srt}})));
    _store.setBool(true, CNAutoloadSubtitles);
    auto movie = CNMovie::movieWithFilePath(folder + QStringLiteral("/Film.mp4"), true);
    ASSERT_TRUE(movie && movie->subtitles());
    QStringList titles;
    for (const auto& stream : *movie->subtitles()) titles << stream->title();
    EXPECT_EQ(titles.mid(0, 4), (QStringList{QStringLiteral("Film.en.srt"), QStringLiteral("Film.srt"),
                                             QStringLiteral("French, Subs/French.srt"),
                                             QStringLiteral("English, in Film.zip")}));
    EXPECT_TRUE(extractions().isEmpty());

    _store.setBool(false, CNSubtitlesWiderSearch);
    auto narrow = CNMovie::movieWithFilePath(folder + QStringLiteral("/Film.mp4"), true);
    ASSERT_TRUE(narrow && narrow->subtitles());
    EXPECT_EQ(narrow->subtitles()->size(), movie->subtitles()->size() - 2);
}
