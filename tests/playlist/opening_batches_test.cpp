// Files handed to the application controller on their way into the playlist: batches that
// arrive while an alert is open wait and are added once each, in arrival order; a path where
// nothing exists is reported like a file that cannot be opened; the Open panel starts in the
// folder of the movie opened last.

#include "platform/core/file_names.h"
#include "playlist_test_support.h"

#include "platform/core/localization.h"
#include "platform/core/run_loop.h"
#include "playback/full_screen_window.h"

#include "support/native_files.h"
#include "support/test_support.h"

#include <QDir>

using namespace playlist_testing;
using platform::RunLoop;
using testing_support::mediaPath;

namespace {

using OpeningBatchesTest = PlaylistFixture;

}  // namespace

TEST_F(OpeningBatchesTest, BatchesArrivingDuringAnAlertWaitAndAreAddedOnceInOrder) {
    defaults()->setInteger(0, CNPlaylistDefaultArrangement);
    const QString bad = mediaPath("not_a_movie.mp4");
    const QString playing = clip("playing.mp4").toLocalFile();
    const QString good = clip("good.mp4").toLocalFile();
    const QString later = clip("later.mp4").toLocalFile();
    struct Case {
        const char* name;
        QStringList launch;
        QStringList first;  // handed over after launch (none: the launch batch has the alert)
        QStringList alertTitles;
        QStringList announced;
    } cases[] = {
        // The batch waiting may bring movies: no other files are asked for.
        {"during the launch alert", {bad}, {}, {"QTUnableToOpenFileError"}, {"later.mp4"}},
        {"during the alert of a batch while a movie plays",
         {playing},
         {bad, good},
         {"QTUnableToOpenFileError"},
         {"playing.mp4", "good.mp4", "later.mp4"}},
    };
    QStringList announced;  // by name: a movie replaced by a later batch is gone afterwards
    platform::Observers observers;
    observers.add(CNPlaylistMovieChangedNotification,
                  [&](const platform::Notification& n) { announced << relativeName(n.objectAs<CNMovie>()); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        announced.clear();
        _app = std::make_unique<CNAppController>(CNAppController::PlaylistMaker(), &_panels);
        _app->loadMainInterface(testing_support::headless());
        platform::Application::shared()->setDelegate(&_quitWatcher);
        clearRecords();
        _panels.alertAnswer = 0;  // "Cancel" where there is a choice
        int arrivals = 0;
        _panels.whileAlertIsOpen = [&](int alert) {
            if (alert != 1) return;
            // Another invocation hands its file over; the event loop runs under the alert.
            ++arrivals;
            _app->applicationOpenFiles({later});
            RunLoop::runPending();
            EXPECT_FALSE(_app->isAddingFiles());
            EXPECT_TRUE(_app->playlist()->isAddingURLs());  // it waits
        };
        _app->applicationWillFinishLaunching();
        for (const QString& path : c.launch) _app->applicationOpenFile(path);
        _app->applicationDidFinishLaunching();
        RunLoop::advance(_app->window()->fadingInInterval());
        if (!c.first.isEmpty()) {
            _app->applicationOpenFiles(c.first);
            RunLoop::runPending();
        }
        RunLoop::runPending();
        EXPECT_EQ(arrivals, 1);
        EXPECT_EQ(_panels.alertTitles(), c.alertTitles);
        EXPECT_EQ(announced, c.announced);
        EXPECT_EQ(names(*_app->playlist()), QStringList{"later.mp4"});
        EXPECT_FALSE(_app->playlist()->isAddingURLs());
        EXPECT_EQ(_panels.openPanels(), 0);
        _panels.whileAlertIsOpen = nullptr;
        _app.reset();
    }
}

TEST_F(OpeningBatchesTest, AMissingPathIsReportedAndTheGoodFilesPlay) {
    platform::installTranslations();
    const QString missing = _dir.filePath("gone/missing.mp4");
    const QString good = clip("good.mp4").toLocalFile();
    testing_support::LogCapture log;
    _app->applicationWillFinishLaunching();
    _app->applicationOpenFile(missing);
    _app->applicationOpenFile(good);
    _app->applicationDidFinishLaunching();
    RunLoop::advance(_app->window()->fadingInInterval());
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR: CNAppController: No such file or folder: ") + missing));
    ASSERT_EQ(_panels.alerts.size(), 1);
    EXPECT_EQ(_panels.alerts[0].title, QStringLiteral("\u201cmissing.mp4\u201d cannot be opened."));
    // Why, in the viewer's words; the error number only in the log.
    EXPECT_TRUE(_panels.alerts[0].message.startsWith(QStringLiteral("The file is not there")));
    EXPECT_FALSE(_panels.alerts[0].message.contains(QString::number(platform::kMovieErrorFileNotFound)));
    EXPECT_TRUE(
        log.contains(QStringLiteral("error %1: file not found").arg(platform::kMovieErrorFileNotFound)));
    EXPECT_EQ(names(*_app->playlist()), QStringList{"good.mp4"});
    ASSERT_EQ(_announced.size(), 1u);
    EXPECT_EQ(relativeName(_announced[0]), "good.mp4");
    EXPECT_EQ(_panels.openPanels(), 0);
}

// A file named by bytes that are not UTF-8 that is no movie: the alert names it readably and
// says why, not that it is missing.
TEST_F(OpeningBatchesTest, AFileWhoseNameIsNotUTF8IsNamedReadablyInItsAlert) {
    platform::installTranslations();
    testing_support::NativeFiles files;
    const QByteArray native = QFile::encodeName(_dir.path()) + "/odd-\351\377.mp4";
    ASSERT_TRUE(files.write(native, "not a movie\n"));
    _app->applicationWillFinishLaunching();
    _app->applicationOpenFile(platform::FileNames::decode(native));
    _app->applicationDidFinishLaunching();
    RunLoop::advance(_app->window()->fadingInInterval());
    // Then the empty list's own alert.
    ASSERT_GE(_panels.alerts.size(), 1);
    EXPECT_EQ(_panels.alerts[0].title, QStringLiteral("\u201codd-\ufffd\ufffd.mp4\u201d cannot be opened."));
    EXPECT_FALSE(_panels.alerts[0].message.startsWith(QStringLiteral("The file is not there")))
        << _panels.alerts[0].message.toStdString();
}

TEST_F(OpeningBatchesTest, TheOpenPanelStartsInTheFolderOfTheLastMovie) {
    // The folder the playlist remembers, in the form it keeps it ("~" for the home folder).
    ASSERT_TRUE(_app->playlist()->addURLs({clip("first/a.mp4"), clip("second/b.mp4")}, true, false));
    _app->doOpen();
    ASSERT_EQ(_panels.openPanels(), 1);
    EXPECT_EQ(QDir(_panels.openPanelDirectories[0]).canonicalPath(),
              QDir(_dir.filePath("second")).canonicalPath());
    EXPECT_TRUE(_panels.openPanelExtensions.contains(QStringLiteral("mp4")));

    struct Case {
        QString stored;
        QString shown;
    } cases[] = {{QStringLiteral("~"), QDir::homePath()},
                 {QStringLiteral("~/Movies"), QDir::homePath() + QStringLiteral("/Movies")},
                 {QStringLiteral("/srv/films"), QStringLiteral("/srv/films")},
                 {QString(), QString()}};
    for (const Case& c : cases) {
        defaults()->setObject(c.stored, QStringLiteral("NSNavLastRootDirectory"));
        _panels.openPanelDirectories.clear();
        _app->doOpen();
        EXPECT_EQ(_panels.openPanelDirectories, QStringList{c.shown}) << c.stored.toStdString();
    }
}
