// Movies going on where they were left, across quits and playlists, with the real history file
// (SQLite, in the test's own state folder) and real clips played by libmpv (no picture, no
// sound).

#include "app/watch_history.h"
#include "app/app_controller.h"
#include "app/main_menus.h"
#include "overlays/feedback_overlay.h"
#include "platform/core/file_names.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_player.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "playlist/playlist_controller.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/fake_panels.h"
#include "support/native_files.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::RunLoop;
using testing_support::waitUntil;

namespace {

class WatchHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(_dir.isValid());
        CNUserDefaults::resetForTesting(&_store);
        auto* d = CNUserDefaults::standardUserDefaults();
        testing_support::settleAsAPlayerThatHasRun(d);
        d->setInteger(0, CNOnLaunchDefaultAction);
        d->setInteger(0, CNPlaylistDefaultArrangement);
        d->setBool(false, CNPlaylistAutoPlay);
        d->setBool(false, CNPlaylistAutoQuit);
        d->setBool(false, CNAutoloadSubtitles);
        // An 80 s clip, in a folder of its own and in a folder with another movie.
        QDir(_dir.path()).mkpath(QStringLiteral("series"));
        _film = _dir.filePath(QStringLiteral("series/film.mp4"));
        ASSERT_TRUE(QFile::copy(testing_support::mediaPath(QStringLiteral("grey80.mp4")), _film));
        ASSERT_TRUE(QFile::copy(testing_support::mediaPath(QStringLiteral("short.mp4")),
                                _dir.filePath(QStringLiteral("series/another.mp4"))));
        RunLoop::setManualClock(true);
        _quitWatcher.onQuit = [this] {
            if (_app) _app->applicationShouldTerminate();
        };
    }
    void TearDown() override {
        _app.reset();
        RunLoop::setManualClock(false);
        CNUserDefaults::resetForTesting(nullptr);
    }
    void launch(const QStringList& files) {
        _app = std::make_unique<CNAppController>(CNAppController::PlaylistMaker(), &_panels);
        _app->loadMainInterface(testing_support::headless());
        platform::Application::shared()->setDelegate(&_quitWatcher);
        _app->applicationWillFinishLaunching();
        for (const QString& f : files) _app->applicationOpenFile(f);
        _app->applicationDidFinishLaunching();
        RunLoop::advance(_app->window()->fadingInInterval() + 0.01);
        RunLoop::runPending();
        ASSERT_FALSE(_app->isLaunching());
    }
    void quit() {
        _app->applicationShouldTerminate();
        _app.reset();
    }
    CNPlaylistController& list() { return *_app->playlist(); }
    CNMovieView& view() { return *_app->movieView(); }
    double seconds() { return static_cast<double>(view().time()) / list().movie()->timeScale(); }
    // Plays the film to `at` seconds and quits.
    void leaveFilmAt(double at) {
        launch({_film});
        ASSERT_TRUE(waitUntil([&] { return view().player()->isLoaded(); }, 30));
        view().setTime(static_cast<int32_t>(at * list().movie()->timeScale()));
        ASSERT_TRUE(waitUntil([&] { return std::abs(seconds() - at) < 0.5; }, 30));
        quit();
    }
    // Opens the folder and makes the film current.
    void openFilmInTheFolder() {
        launch({_dir.filePath(QStringLiteral("series"))});
        ASSERT_EQ(list().count(), 2u);
        ASSERT_EQ(list().movieAtIndex(1)->URL().fileName(), QStringLiteral("film.mp4"));
        list().setIndex(1);
        RunLoop::runPending();
        ASSERT_TRUE(waitUntil([&] { return view().player()->isLoaded(); }, 30));
    }
    QString feedback() { return CNFeedbackOverlay::sharedFeedbackOverlay()->text(); }

    QTemporaryDir _dir;
    QString _film;
    platform::UserDefaults _store{QString()};
    testing_support::FakePanels _panels;
    std::unique_ptr<CNAppController> _app;
    testing_support::RefusingDelegate _quitWatcher;
};

}  // namespace

TEST_F(WatchHistoryTest, AMovieLeftInTheMiddleGoesOnThereInAnotherPlaylistAndTheBeginningUndoesIt) {
    leaveFilmAt(45);
    openFilmInTheFolder();
    EXPECT_NEAR(seconds(), 45, 0.5);
    EXPECT_EQ(feedback(), QStringLiteral("Resumed at 0:00:45"));
    view().gotoBeginning();
    EXPECT_TRUE(waitUntil([&] { return seconds() < 0.5; }, 30));
    // The movie left there, at the beginning, starts at the beginning next time.
    quit();
    openFilmInTheFolder();
    EXPECT_LT(seconds(), 0.5);
}

TEST_F(WatchHistoryTest, AMovieLeftNearItsStartOrItsEndOrWithResumingOffStartsAtTheBeginning) {
    const struct {
        double leftAt;
        bool resume;
    } cases[] = {{10, true}, {70, true}, {45, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leftAt);
        CNUserDefaults::standardUserDefaults()->setBool(c.resume, CNResumeMovies);
        leaveFilmAt(c.leftAt);
        openFilmInTheFolder();
        EXPECT_LT(seconds(), 0.5);
        EXPECT_NE(feedback().left(10), QStringLiteral("Resumed at"));
        quit();
    }
}

TEST_F(WatchHistoryTest, TheRecentMenuListsTheMoviesPlayedLastAndClearsThem) {
    leaveFilmAt(40);
    launch({_dir.filePath(QStringLiteral("series/another.mp4"))});
    CNMainMenus* menus = _app->menus();
    ASSERT_TRUE(menus);
    menus->fillRecentMenu();
    QStringList titles;
    for (QAction* item : menus->recentMenu()->actions()) titles << item->text();
    // The movie playing now first; the film was left at half of its 80 s.
    ASSERT_GE(titles.size(), 4);
    EXPECT_TRUE(titles[0].startsWith(QStringLiteral("another.mp4 (watched to "))) << titles[0].toStdString();
    EXPECT_EQ(titles[1], QStringLiteral("film.mp4 (watched to 50 %)"));
    EXPECT_EQ(titles.last(), QStringLiteral("Clear Menu"));
    menus->recentMenu()->actions().last()->trigger();
    _app->watchHistory()->recordNow();  // the movie playing now comes back at its next record
    menus->fillRecentMenu();
    EXPECT_EQ(menus->recentMenu()->actions().size(), 3) << "the current movie alone";
}

// A movie named by bytes that are not UTF-8 (or holding a newline), in a folder so named: found
// again in the history when the folder is opened, and listed with U+FFFD for what cannot be read.
TEST_F(WatchHistoryTest, AMovieWhoseNameIsNotUTF8GoesOnWhereItWasAndIsListedReadably) {
    namespace FileNames = platform::FileNames;
    const struct {
        const char* part;
        QString shown;
    } cases[] = {{"\351\377", QStringLiteral("\ufffd\ufffd")}, {"new\nline", QStringLiteral("new\nline")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QByteArray(c.part).toHex().toStdString());
        testing_support::NativeFiles files;
        const QByteArray folder = QFile::encodeName(_dir.path()) + "/odd-" + c.part;
        ASSERT_TRUE(files.makeFolder(folder));
        const QByteArray film = folder + "/film-" + c.part + ".mp4";
        ASSERT_TRUE(files.copy(testing_support::mediaPath(QStringLiteral("grey80.mp4")), film));
        _film = FileNames::decode(film);
        leaveFilmAt(45);

        launch({FileNames::decode(folder)});
        ASSERT_EQ(list().count(), 1u);
        ASSERT_TRUE(waitUntil([&] { return view().player()->isLoaded(); }, 30));
        EXPECT_NEAR(seconds(), 45, 0.5);
        EXPECT_EQ(feedback(), QStringLiteral("Resumed at 0:00:45"));
        CNMainMenus* menus = _app->menus();
        ASSERT_TRUE(menus);
        menus->fillRecentMenu();
        const QString title = menus->recentMenu()->actions().value(0)->text();
        EXPECT_TRUE(title.startsWith(QStringLiteral("film-") + c.shown + QStringLiteral(".mp4 (watched to ")))
            << title.toStdString();
        quit();
    }
}
