// The playlist: batches, arrangements, navigation, end-of-movie and end-of-list rules, looping,
// information texts and settings changes, over real movies, a real (headless) movie view and
// the run loop's manual clock.

#include "playlist_test_support.h"

#include "platform/core/run_loop.h"
#include "platform/movie/movie_engine.h"
#include "playlist/shuffle.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QTcpServer>
#include <QTranslator>

#include <algorithm>
#include <map>

using namespace playlist_testing;
using testing_support::LogCapture;
using testing_support::mediaPath;

namespace {

using PlaylistTest = PlaylistFixture;

// English texts with placeholders in both forms, to see the alerts filled in.
class AlertTexts : public QTranslator {
  public:
    // A QTranslator without a loaded file counts as empty, and installTranslator() returns false
    // for an empty one. These texts come from the code below, so the class has to say that it has
    // some.
    bool isEmpty() const override { return false; }
    // Answers from the table for the "Localizable" context alone. A null string tells Qt that this
    // translator has no text, so the lookup goes on and ends with the source text itself.
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "Localizable") != 0) return QString();
        // Two entries keep the "%@" form and two texts use "%1", so a caller has to fill in both.
        // The key "Loop: %@" holds its placeholder too: the lookup happens before the mode name is
        // put in.
        static const QHash<QByteArray, QString> texts{
            {"QTUnableToOpenFileError", QStringLiteral("Cannot open \u201c%@\u201d")},
            {"QTUnableToOpenFileDetails", QStringLiteral("Error %1.")},
            {"Loop: %@", QStringLiteral("Looping %1")},
        };
        // A key outside the table gives a null QString, which falls through like a foreign
        // context. That is how "Off" stays "Off" inside "Looping Off".
        return texts.value(QByteArray(source));
    }
};

}  // namespace

// Arrangement 2 sorts; 0 and 7 leave the files in the order they were opened. Numeric sorting puts
// 2 before 10 and 11, plain sorting compares digit by digit and puts "10" and "11" before "2".
// Case is ignored: "Clip 11.mp4" would otherwise lead, as "C" comes before "c". With file names
// alone "b/a.mp4" precedes "a/z.mp4" (a before z); with the folder included the order is reversed.
TEST_F(PlaylistTest, ArrangementOfANewList) {
    struct Case {
        long long arrangement;
        bool numerically;
        bool onlyFilenames;
        QStringList opened;
        QStringList expected;
    } cases[] = {
        {2,
         true,
         true,
         {"clip 10.mp4", "Clip 11.mp4", "clip 2.mp4"},
         {"clip 2.mp4", "clip 10.mp4", "Clip 11.mp4"}},
        {2,
         false,
         true,
         {"clip 10.mp4", "Clip 11.mp4", "clip 2.mp4"},
         {"clip 10.mp4", "Clip 11.mp4", "clip 2.mp4"}},
        {2, true, true, {"b/a.mp4", "a/z.mp4"}, {"b/a.mp4", "a/z.mp4"}},
        {2, true, false, {"b/a.mp4", "a/z.mp4"}, {"a/z.mp4", "b/a.mp4"}},
        {0,
         true,
         true,
         {"clip 10.mp4", "clip 2.mp4", "Clip 11.mp4"},
         {"clip 10.mp4", "clip 2.mp4", "Clip 11.mp4"}},
        {7, true, true, {"z.mp4", "a.mp4"}, {"z.mp4", "a.mp4"}},
    };
    for (const Case& c : cases) {
        // The settings are stored before the list is built, because a list that already exists
        // takes up a change when the preferences notification names its key, see
        // SettingsChangesTakeEffect.
        defaults()->setInteger(c.arrangement, CNPlaylistDefaultArrangement);
        defaults()->setBool(c.numerically, CNSortNumerically);
        defaults()->setBool(c.onlyFilenames, CNSortOnlyFilenames);
        // A list of its own for each case, so no movies or settings carry over from the one
        // before.
        CNPlaylistController list(_app.get(), &_panels);
        ASSERT_TRUE(list.addURLs(clips(c.opened), true, false));
        EXPECT_EQ(names(list), c.expected) << c.opened.join(u',').toStdString();
        // The current movie is the first after sorting, not the first that was opened: in the
        // first case that is "clip 2.mp4", handed over last.
        EXPECT_EQ(list.index(), 0u);
    }
}

// Adding to an empty list acts like a replacement even with replace false: the first movie after
// the sort becomes current and looping is taken from the settings. Playback needs both the start
// argument and the auto play setting; with either one off the movie is shown but stands still.
TEST_F(PlaylistTest, FirstBatchMakesItsFirstMovieCurrent) {
    struct Case {
        bool start;
        bool autoPlay;
        bool playing;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        defaults()->setBool(c.autoPlay, CNPlaylistAutoPlay);
        defaults()->setInteger(CNPlaylistController::kLoopingAll, CNPlaylistDefaultLooping);
        clearRecords();
        CNPlaylistController list(_app.get(), &_panels);
        EXPECT_EQ(list.count(), 0u);
        EXPECT_EQ(list.index(), CNPlaylistController::kNoIndex);
        EXPECT_EQ(list.movie(), nullptr);
        // Moves looping away from the stored All, so that finding All after the batch proves the
        // batch read the setting again.
        list.setLooping(CNPlaylistController::kLoopingOff);
        ASSERT_TRUE(list.addURLs(clips({"b.mp4", "a.mp4"}), false, c.start));
        EXPECT_EQ(names(list), (QStringList{"a.mp4", "b.mp4"}));
        EXPECT_EQ(list.index(), 0u);
        ASSERT_EQ(_announced.size(), 1u);
        EXPECT_EQ(_announced[0], list.movie());
        EXPECT_EQ(view()->movie(), list.movie());
        // One notification for the whole batch, not one per file, and it carries the list's own
        // movies array.
        ASSERT_EQ(_listChanges.size(), 1u);
        EXPECT_EQ(_listChanges[0], list.movies());
        EXPECT_EQ(list.looping(), CNPlaylistController::kLoopingAll);
        EXPECT_EQ(view()->isPlaying(), c.playing) << c.start << c.autoPlay;
        EXPECT_TRUE(_panels.alertTitles().isEmpty());
        // The view is shared by all cases. Left playing, it could make the next case's isPlaying()
        // true without that list having started anything.
        view()->stop();
    }
}

// Adding without replacing must not disturb playback, even with start true: the current movie is
// followed by identity while its index changes, and a looping mode chosen by hand survives.
TEST_F(PlaylistTest, AppendingKeepsTheCurrentMoviePlaying) {
    CNPlaylistController& list = *_app->playlist();
    ASSERT_TRUE(list.addURLs(clips({"d.mp4", "b.mp4"}), true, true));
    list.play(1);
    CNMovie* current = list.movie();
    ASSERT_EQ(relativeName(current), "d.mp4");
    // One differs from the stored default Off, so a reset to the settings would show at the end of
    // the test.
    list.setLooping(CNPlaylistController::kLoopingOne);
    ASSERT_TRUE(view()->isPlaying());
    clearRecords();

    // The sort moves the current movie from index 1 to index 3.
    ASSERT_TRUE(list.addURLs(clips({"c.mp4", "a.mp4"}), false, true));
    EXPECT_EQ(names(list), (QStringList{"a.mp4", "b.mp4", "c.mp4", "d.mp4"}));
    EXPECT_EQ(list.index(), 3u);
    EXPECT_EQ(list.movie(), current);
    EXPECT_EQ(view()->movie(), current);
    EXPECT_TRUE(view()->isPlaying());
    // The index went from 1 to 3 but the movie is the same, so listeners hear of a changed list
    // and not of a changed movie.
    EXPECT_TRUE(_announced.empty());
    EXPECT_EQ(_listChanges.size(), 1u);
    EXPECT_EQ(list.looping(), CNPlaylistController::kLoopingOne);
    EXPECT_EQ(_loopingChanges, 0);
}

// The counterpart of appending: a replacing batch drops the old movies, goes back to index 0 from
// index 1, announces the new movie and discards the looping mode chosen by hand.
TEST_F(PlaylistTest, ReplacingStartsTheNewList) {
    CNPlaylistController& list = *_app->playlist();
    ASSERT_TRUE(list.addURLs(clips({"a.mp4", "b.mp4"}), true, true));
    list.play(1);
    list.setLooping(CNPlaylistController::kLoopingAll);
    clearRecords();

    ASSERT_TRUE(list.addURLs(clips({"y.mp4", "x.mp4"}), true, true));
    EXPECT_EQ(names(list), (QStringList{"x.mp4", "y.mp4"}));
    EXPECT_EQ(list.index(), 0u);
    ASSERT_EQ(_announced.size(), 1u);
    EXPECT_EQ(_announced[0], list.movie());
    EXPECT_EQ(view()->movie(), list.movie());
    EXPECT_TRUE(view()->isPlaying());
    EXPECT_EQ(list.looping(), CNPlaylistController::kLoopingOff);  // from the settings again
    EXPECT_EQ(_listChanges.size(), 1u);
}

// The old list is given up only once a new batch has yielded a movie. Until then the movies, the
// index and the playback stay as they are, for a replacing batch as much as for an appending one.
TEST_F(PlaylistTest, ABatchThatYieldsNothingLeavesAListUntouched) {
    CNPlaylistController& list = *_app->playlist();
    ASSERT_TRUE(list.addURLs(clips({"a.mp4", "b.mp4"}), true, true));
    // Index 1 rather than 0, so that a silent reset to the first movie would be noticed.
    list.play(1);
    clearRecords();

    const QList<QUrl> bad{QUrl::fromLocalFile(_dir.filePath("missing.mp4")),
                          QUrl::fromLocalFile(mediaPath("not_a_movie.mp4"))};
    for (bool replace : {true, false}) {
        EXPECT_FALSE(list.addURLs(bad, replace, true));
        EXPECT_EQ(names(list), (QStringList{"a.mp4", "b.mp4"}));
        EXPECT_EQ(list.index(), 1u);
        EXPECT_TRUE(view()->isPlaying());
        EXPECT_EQ(view()->movie(), list.movie());
    }
    EXPECT_TRUE(_announced.empty());
    EXPECT_TRUE(_listChanges.empty());
    // Two bad files in each of two passes make four alerts. The alert saying that nothing is
    // playable does not appear, since the list still holds movies.
    EXPECT_EQ(_panels.alertTitles(), QStringList(4, QStringLiteral("QTUnableToOpenFileError")));
    EXPECT_EQ(_panels.alertMessages(), QStringList(4, QStringLiteral("QTUnableToOpenFileDetails")));
    // The open panel is shown on a later pass of the run loop, so its absence can be judged only
    // after that pass has run.
    platform::RunLoop::runPending();
    EXPECT_EQ(_panels.openPanels(), 0);
}

// With no files there is nothing to report, so no alert comes up and the user is led straight to
// the open panel. movies() is null here rather than an empty array.
TEST_F(PlaylistTest, AnEmptyBatchOnAnEmptyListShowsTheOpenPanelOnTheNextPass) {
    CNPlaylistController& list = *_app->playlist();
    EXPECT_FALSE(list.addURLs({}, true, true));
    EXPECT_EQ(list.movies(), nullptr);
    EXPECT_TRUE(_panels.alertTitles().isEmpty());
    EXPECT_EQ(_panels.openPanels(), 0);  // deferred
    platform::RunLoop::runPending();
    EXPECT_EQ(_panels.openPanels(), 1);
}

// When every file of a batch fails and the list is empty, a second alert follows the one for the
// file. Its answer decides: 1 leads to the open panel, 0 leaves the list empty with no panel.
TEST_F(PlaylistTest, AFailedBatchOnAnEmptyListOffersTheOpenPanel) {
    struct Case {
        int answer;
        int openPanels;
    } cases[] = {{1, 1}, {0, 0}};
    for (const Case& c : cases) {
        _panels.openPanelDirectories.clear();
        _panels.alertAnswer = c.answer;
        clearRecords();
        CNPlaylistController list(_app.get(), &_panels);
        EXPECT_FALSE(list.addURLs({QUrl::fromLocalFile(mediaPath("not_a_movie.mp4"))}, false, true));
        EXPECT_EQ(list.count(), 0u);
        EXPECT_EQ(list.movies(), nullptr);
        EXPECT_EQ(_panels.alertTitles(),
                  (QStringList{"QTUnableToOpenFileError", "NoPlayableMoviesInListMessage"}));
        EXPECT_EQ(_panels.alertMessages().value(1), "NoPlayableMoviesInListDetails");
        // As with an empty batch, the panel waits for the next pass, so the count is taken after
        // it.
        platform::RunLoop::runPending();
        EXPECT_EQ(_panels.openPanels(), c.openPanels) << c.answer;
    }
}

TEST_F(PlaylistTest, BadInputIsReportedAndTheBatchGoesOn) {
    // A server that takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    platform::setNetworkOpenTimeout(0.5);
    const QList<QUrl> batch{
        QUrl::fromLocalFile(mediaPath("not_a_movie.mp4")),
        clip("b.mp4"),
        QUrl::fromLocalFile(mediaPath("truncated.mp4")),
        QUrl::fromLocalFile(_dir.filePath("missing.mp4")),
        QUrl(QStringLiteral("http://127.0.0.1:%1/movie.mp4").arg(silent.serverPort())),
        clip("a.mp4"),
    };
    AlertTexts texts;
    QCoreApplication::installTranslator(&texts);
    for (bool reports : {true, false}) {
        clearRecords();
        LogCapture log;
        CNPlaylistController list(_app.get(), &_panels);
        list.setReportsError(reports);
        // The network URL is probed on a worker: the batch is added once it has given up.
        EXPECT_FALSE(list.addURLs(batch, true, true));
        EXPECT_EQ(list.count(), 0u);
        ASSERT_TRUE(testing_support::waitUntil([&] { return !list.isAddingURLs(); },
                                               testing_support::kEventDeadline));
        EXPECT_EQ(names(list), (QStringList{"a.mp4", "b.mp4"}));
        EXPECT_EQ(log.count(QStringLiteral("ERROR: CNPlaylistController: QT failed to open movie.")), 4);
        EXPECT_TRUE(
            log.contains(QStringLiteral("QT Sticky Error Code %1").arg(platform::kMovieErrorTimedOut)));
        if (reports) {
            EXPECT_EQ(_panels.alertTitles(),
                      (QStringList{
                          "Cannot open \u201cnot_a_movie.mp4\u201d", "Cannot open \u201ctruncated.mp4\u201d",
                          "Cannot open \u201cmissing.mp4\u201d", "Cannot open \u201cmovie.mp4\u201d"}));
            EXPECT_EQ(_panels.alertMessages().value(0),
                      QStringLiteral("Error %1.").arg(platform::kMovieErrorNotAMovie));
            EXPECT_EQ(_panels.alertMessages().value(2),
                      QStringLiteral("Error %1.").arg(platform::kMovieErrorFileNotFound));
        } else {
            EXPECT_TRUE(_panels.alertTitles().isEmpty());
        }
        EXPECT_EQ(list.loopingInfoAsString(), QStringLiteral("Looping Off"));
    }
    QCoreApplication::removeTranslator(&texts);
}

// A movie can open and still carry an error. The user is asked only when the error is
// kInvalidMediaError and reporting is on; then 1 keeps the movie, while 0 and -1 drop it. In the
// other cases the movie is kept without a question, even though the prepared answer is -1.
TEST_F(PlaylistTest, AMovieWithUnplayableMediaIsOfferedWithContinueOrCancel) {
    struct Case {
        int sticky;
        bool reports;
        int answer;
        bool kept;
        bool asked;
    } cases[] = {
        {CNPlaylistController::kInvalidMediaError, true, 1, true, true},
        {CNPlaylistController::kInvalidMediaError, true, -1, false, true},
        {CNPlaylistController::kInvalidMediaError, true, 0, false, true},
        {CNPlaylistController::kInvalidMediaError, false, -1, true, false},
        {platform::kMovieErrorNetwork, true, -1, true, false},
    };
    for (const Case& c : cases) {
        const QUrl odd = clip("odd.mp4");
        // Stands in for the opening step: the file is a good movie, and just the error code is
        // made up. The codes are captured by value, so the function does not depend on the loop
        // variables.
        auto opener = [odd, c](const QUrl& url, int* sticky) {
            *sticky = url == odd ? c.sticky : 0;
            return CNMovie::movieWithURL(url, true);
        };
        clearRecords();
        _panels.alertAnswer = c.answer;
        LogCapture log;
        CNPlaylistController list(_app.get(), &_panels, opener);
        list.setReportsError(c.reports);
        // "a.mp4" opens without an error, so the batch succeeds even when the odd movie is
        // dropped.
        ASSERT_TRUE(list.addURLs({clip("a.mp4"), odd}, true, false));
        EXPECT_EQ(names(list).contains("odd.mp4"), c.kept) << c.sticky << c.reports << c.answer;
        EXPECT_EQ(_panels.alertTitles(), c.asked ? QStringList{"QTUnableToPlayFileError"} : QStringList());
        // The error is logged in every case, whether the user was asked or not.
        EXPECT_TRUE(
            log.contains(QStringLiteral("ERROR: CNPlaylistController: QT sticky error: %1.").arg(c.sticky)));
        EXPECT_EQ(
            log.contains(QStringLiteral("ERROR: CNPlaylistController: Cancelled effort to open movie.")),
            !c.kept);
    }
}

// Going back from index 0 restarts the first movie unless looping is All, which wraps to the last:
// index 2 of three. Both count as a new start and are announced.
TEST_F(PlaylistTest, PlayPreviousAtTheFirstMovie) {
    struct Case {
        int32_t looping;
        uint32_t expected;
    } cases[] = {
        {CNPlaylistController::kLoopingOff, 0},
        {CNPlaylistController::kLoopingOne, 0},
        {CNPlaylistController::kLoopingAll, 2},
    };
    CNPlaylistController& list = *_app->playlist();
    ASSERT_TRUE(list.addURLs(clips({"a.mp4", "b.mp4", "c.mp4"}), true, true));
    for (const Case& c : cases) {
        list.setLooping(c.looping);
        list.play(0);
        // Stopped first, so that isPlaying() below can only be the work of playPrevious().
        view()->stop();
        clearRecords();
        list.playPrevious();
        EXPECT_EQ(list.index(), c.expected) << c.looping;
        ASSERT_EQ(_announced.size(), 1u) << c.looping;  // restarted or switched: announced again
        EXPECT_EQ(_announced[0], list.movie());
        EXPECT_TRUE(view()->isPlaying());
    }
    // Away from the start it is a plain step back, 2 to 1. Looping is still All from the last
    // case.
    list.play(2);
    list.playPrevious();
    EXPECT_EQ(list.index(), 1u);
}

// isAtEnd() depends on the position alone, while the other two also ask about wrapping. At index 2
// with All the list is at its end and yet will play a next movie; One does not wrap and answers
// like Off.
TEST_F(PlaylistTest, NavigationQueries) {
    struct Case {
        int32_t looping;
        uint32_t index;
        bool atEnd, next, previous;
    } cases[] = {
        {CNPlaylistController::kLoopingOff, 0, false, true, false},
        {CNPlaylistController::kLoopingOff, 1, false, true, true},
        {CNPlaylistController::kLoopingOff, 2, true, false, true},
        {CNPlaylistController::kLoopingOne, 2, true, false, true},
        {CNPlaylistController::kLoopingAll, 0, false, true, true},
        {CNPlaylistController::kLoopingAll, 2, true, true, true},
    };
    CNPlaylistController& list = *_app->playlist();
    // An empty list counts as being at its end, with nowhere to go in either direction.
    EXPECT_TRUE(list.isAtEnd());
    EXPECT_FALSE(list.willPlayNext());
    EXPECT_FALSE(list.willPlayPrevious());
    ASSERT_TRUE(list.addURLs(clips({"a.mp4", "b.mp4", "c.mp4"}), true, false));
    for (const Case& c : cases) {
        list.setLooping(c.looping);
        list.setIndex(c.index);
        EXPECT_EQ(list.isAtEnd(), c.atEnd) << c.looping << " at " << c.index;
        EXPECT_EQ(list.willPlayNext(), c.next) << c.looping << " at " << c.index;
        EXPECT_EQ(list.willPlayPrevious(), c.previous) << c.looping << " at " << c.index;
    }
    // Out of range: nothing happens.
    clearRecords();
    // With three movies 3 is the first index that does not exist. The index stays at 2, where the
    // last case left it.
    list.setIndex(3);
    list.play(CNPlaylistController::kNoIndex);
    EXPECT_EQ(list.index(), 2u);
    EXPECT_TRUE(_announced.empty());
    EXPECT_EQ(list.movieAtIndex(3), nullptr);
}

// The cases pin down which rule wins. One restarts the movie whatever the other settings say. At
// the end of the list All starts over even without auto next, and Off quits if auto quit is on,
// again without regard to auto next. In mid-list auto next decides, and auto quit has no say
// there.
TEST_F(PlaylistTest, WhatHappensWhenAMovieEnds) {
    struct Case {
        const char* what;
        int32_t looping;
        bool autoNext;
        bool autoQuit;
        uint32_t index;
        uint32_t expected;
        bool announced;
        bool quits;
    } cases[] = {
        {"looping One restarts", 1, true, true, 1, 1, true, false},
        {"looping One restarts the last", 1, false, true, 2, 2, true, false},
        {"auto next plays the next", 0, true, false, 0, 1, true, false},
        {"end of list, auto quit", 0, true, true, 2, 2, false, true},
        {"end of list, no auto quit", 0, true, false, 2, 2, false, false},
        {"end of list without auto next, auto quit", 0, false, true, 2, 2, false, true},
        {"no auto next mid-list stops", 0, false, true, 0, 0, false, false},
        {"looping All without auto next mid-list stops", 2, false, false, 1, 1, false, false},
        {"looping All restarts the list", 2, false, true, 2, 0, true, false},
        {"looping All with auto next restarts the list", 2, true, true, 2, 0, true, false},
    };
    for (const Case& c : cases) {
        defaults()->setBool(c.autoNext, CNPlaylistAutoNext);
        defaults()->setBool(c.autoQuit, CNPlaylistAutoQuit);
        CNPlaylistController list(_app.get(), &_panels);
        ASSERT_TRUE(list.addURLs(clips({"a.mp4", "b.mp4", "c.mp4"}), true, true));
        list.setLooping(c.looping);
        list.play(c.index);
        CNMovie* ended = list.movie();
        // A stopped view also makes the isPlaying() checks count: true afterwards means that the
        // rule started a movie.
        view()->stop();  // the movie stopped at its end
        clearRecords();
        _quitWatcher.asked = 0;
        bool finishedAtQuit = false;
        // Samples isFinished() at the moment of the quit request, as code that runs during the
        // quit relies on finding it already set.
        _quitWatcher.onQuit = [&] { finishedAtQuit = list.isFinished(); };

        // Posted by hand in place of playing to the end. The object is the movie that ended, here
        // the current one.
        platform::NotificationCenter::defaultCenter().postNotificationName(CNMovieCompleteNotification,
                                                                           ended);
        EXPECT_TRUE(_announced.empty()) << c.what;  // decided on a later pass
        platform::RunLoop::runPending();
        // The request to quit takes a further step after the decision, so both have to run before
        // the watcher is read.
        letQuitRun();

        EXPECT_EQ(list.index(), c.expected) << c.what;
        EXPECT_EQ(!_announced.empty(), c.announced) << c.what;
        if (c.announced) {
            EXPECT_EQ(_announced.back(), list.movie()) << c.what;
            EXPECT_TRUE(view()->isPlaying()) << c.what;
        } else {
            EXPECT_FALSE(view()->isPlaying()) << c.what;
        }
        EXPECT_EQ(_quitWatcher.asked, c.quits ? 1 : 0) << c.what;
        EXPECT_EQ(list.isFinished(), c.quits) << c.what;
        if (c.quits) {
            EXPECT_TRUE(finishedAtQuit) << c.what;
        }
        // The handler refers to the list and the flag of this round by reference and must be gone
        // before they are.
        _quitWatcher.onQuit = nullptr;
    }
}

// Running past the end with looping Off marks the list as finished and asks to quit. If the
// application lives on, wrapping to the first movie must take the mark away again, without a
// second request.
TEST_F(PlaylistTest, RestartingTheListClearsFinished) {
    defaults()->setBool(true, CNPlaylistAutoQuit);
    CNPlaylistController& list = *_app->playlist();
    ASSERT_TRUE(list.addURLs(clips({"a.mp4", "b.mp4"}), true, true));
    list.play(1);
    list.playNext();  // past the end, looping Off: quit
    letQuitRun();
    EXPECT_TRUE(list.isFinished());
    EXPECT_EQ(_quitWatcher.asked, 1);
    list.setLooping(CNPlaylistController::kLoopingAll);
    list.playNext();
    EXPECT_FALSE(list.isFinished());
    EXPECT_EQ(list.index(), 0u);
    EXPECT_EQ(_quitWatcher.asked, 1);
}

// The modes form a ring of 0, 1 and 2. Forwards it goes Off, One, All, Off; backwards the step
// from 0 wraps to 2, giving All, One, Off. Both rounds end at Off, so the second starts where the
// first did.
TEST_F(PlaylistTest, Looping) {
    CNPlaylistController& list = *_app->playlist();
    ASSERT_EQ(list.looping(), CNPlaylistController::kLoopingOff);
    const QStringList forwards{"One", "All", "Off"};
    const QStringList backwards{"All", "One", "Off"};
    for (int delta : {1, -1}) {
        for (const QString& expected : delta > 0 ? forwards : backwards) {
            const int before = _loopingChanges;
            list.toggleLooping(delta);
            EXPECT_EQ(_loopingChanges, before + 1);
            EXPECT_EQ(list.loopingInfoAsString(), QStringLiteral("Loop: ") + expected);
        }
    }
    clearRecords();
    // Setting the present mode again changes nothing and is not announced. 3 and -1 lie just
    // outside the valid range and are ignored rather than wrapped, unlike a toggle.
    list.setLooping(CNPlaylistController::kLoopingOff);
    list.setLooping(3);
    list.setLooping(-1);
    EXPECT_EQ(_loopingChanges, 0);
    EXPECT_EQ(list.looping(), CNPlaylistController::kLoopingOff);
}

// The files are opened in reverse, so the texts are seen to follow the sorted list. Positions are
// shown from 1: index 2 reads as "3/7".
TEST_F(PlaylistTest, InformationTexts) {
    CNPlaylistController& list = *_app->playlist();
    EXPECT_EQ(list.currentInfoAsString(), QStringLiteral("None"));
    ASSERT_TRUE(list.addURLs(clips({"Clip 7.mp4", "Clip 6.mp4", "Clip 5.mp4", "Clip 4.mp4", "Clip 3.mp4",
                                    "Clip 2.mp4", "Clip 1.mp4"}),
                             true, false));
    list.setIndex(2);
    EXPECT_EQ(list.currentInfoAsString(), QStringLiteral("Clip 3.mp4 (3/7)"));

    const QStringList urls = list.arrayWithURLsAsStrings();
    ASSERT_EQ(urls.size(), 7);
    for (int i = 0; i < urls.size(); ++i) {
        EXPECT_EQ(QUrl(urls[i]), list.movieAtIndex(static_cast<uint32_t>(i))->URL());
        EXPECT_TRUE(urls[i].startsWith(QStringLiteral("file:///")));
    }
    // The strings are encoded URLs and not paths: the space in the name appears as "%20", and
    // parsing the string gives the movie's URL again.
    EXPECT_TRUE(urls[2].endsWith(QStringLiteral("/Clip%203.mp4")));
}

// A list keeps its own copy of the settings and renews a value when a notification names its key.
// The test takes one setting after the other: sorting, looping, auto next and auto play.
TEST_F(PlaylistTest, SettingsChangesTakeEffect) {
    CNPlaylistController& list = *_app->playlist();
    ASSERT_TRUE(list.addURLs(clips({"clip 10.mp4", "clip 2.mp4", "clip 1.mp4"}), true, false));
    list.setIndex(1);
    CNMovie* current = list.movie();
    ASSERT_EQ(relativeName(current), "clip 2.mp4");
    clearRecords();
    auto post = [](const QString& key) {
        platform::NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                                           key);
    };

    // Stored without its notification: nothing yet.
    defaults()->setBool(false, CNSortNumerically);
    // A notification for an unrelated key must not make the list pick up the sort setting that was
    // stored just before.
    post(CNJumpInterval);
    EXPECT_EQ(names(list), (QStringList{"clip 1.mp4", "clip 2.mp4", "clip 10.mp4"}));
    // Plain sorting puts "10" before "2", so the current "clip 2.mp4" moves from index 1 to 2. It
    // stays current and is not announced.
    post(CNSortNumerically);
    EXPECT_EQ(names(list), (QStringList{"clip 1.mp4", "clip 10.mp4", "clip 2.mp4"}));
    EXPECT_EQ(list.movie(), current);
    EXPECT_EQ(list.index(), 2u);
    EXPECT_TRUE(_announced.empty());

    defaults()->setInteger(CNPlaylistController::kLoopingAll, CNPlaylistDefaultLooping);
    post(CNPlaylistDefaultLooping);
    EXPECT_EQ(list.looping(), CNPlaylistController::kLoopingAll);
    EXPECT_EQ(_loopingChanges, 1);

    // Auto next off: the end of a movie in the middle of the list stops there.
    list.setLooping(CNPlaylistController::kLoopingOff);
    list.play(0);
    defaults()->setBool(false, CNPlaylistAutoNext);
    post(CNPlaylistAutoNext);
    clearRecords();
    platform::NotificationCenter::defaultCenter().postNotificationName(CNMovieCompleteNotification,
                                                                       list.movie());
    platform::RunLoop::runPending();
    EXPECT_EQ(list.index(), 0u);
    EXPECT_TRUE(_announced.empty());

    // Auto play off: a new list is shown but not started.
    defaults()->setBool(false, CNPlaylistAutoPlay);
    post(CNPlaylistAutoPlay);
    // Stops the movie of the old list, so that a view found playing afterwards would have been
    // started by the new batch.
    view()->stop();
    ASSERT_TRUE(list.addURLs(clips({"z.mp4"}), true, true));
    EXPECT_FALSE(view()->isPlaying());
}

// A fixed seed makes the order repeatable, which also keeps the inequality checks from failing by
// chance. Later shuffles may move the current movie but must not replace it.
TEST_F(PlaylistTest, ShuffleKeepsTheCurrentMovieAndIsRepeatableWithASeed) {
    defaults()->setInteger(CNPlaylistController::kArrangementShuffle, CNPlaylistDefaultArrangement);
    QStringList opened;
    for (int i = 0; i < 12; ++i) opened << QStringLiteral("m%1.mp4").arg(i);
    const QList<QUrl> urls = clips(opened);
    auto shuffled = [&](uint64_t seed) {
        // Seeded right before the batch, since the shuffle draws its numbers while the batch is
        // being added. Seeding once for all lists would give each a different order.
        CNSeedShuffle(seed);
        CNPlaylistController list(_app.get(), &_panels);
        EXPECT_TRUE(list.addURLs(urls, true, false));
        return names(list);
    };
    const QStringList first = shuffled(42);
    EXPECT_EQ(shuffled(42), first);
    EXPECT_NE(shuffled(43), first);
    EXPECT_NE(first, opened);
    QStringList sorted = first;
    std::sort(sorted.begin(), sorted.end());
    QStringList all = opened;
    std::sort(all.begin(), all.end());
    // Compared after sorting: the shuffle may only reorder the names, with none lost or doubled.
    EXPECT_EQ(sorted, all);

    CNPlaylistController& list = *_app->playlist();
    ASSERT_TRUE(list.addURLs(urls, true, false));
    list.setIndex(5);
    CNMovie* current = list.movie();
    const QStringList before = names(list);
    clearRecords();
    // The index may change with the order, so the movie itself is compared, and no change of movie
    // is announced.
    list.rearrange();
    EXPECT_NE(names(list), before);
    EXPECT_EQ(list.movie(), current);
    EXPECT_TRUE(_announced.empty());
}

TEST(Shuffle, EveryOrderIsEquallyLikely) {
    // Three items have six orders; 60000 shuffles give each 10000 +- a few hundred. A walk that
    // swaps every position with one drawn from the whole list gives three orders 5/27 of the
    // draws (11111) and three 4/27 (8889), far outside this band.
    CNSeedShuffle(7);
    std::map<std::vector<int>, int> counts;
    for (int i = 0; i < 60000; ++i) {
        // Each round starts from the same order; shuffling the previous result again would hide an
        // uneven shuffle.
        std::vector<int> v{0, 1, 2};
        CNShuffle(v);
        ++counts[v];
    }
    ASSERT_EQ(counts.size(), 6u);
    // The standard deviation is about 91, the root of 60000 * 1/6 * 5/6, so 500 leaves more than
    // five of them, while the uneven walk is off by 1111.
    for (const auto& [order, n] : counts) EXPECT_NEAR(n, 10000, 500);

    // With no item or one there is nothing to swap, and the shuffle must leave both as they are.
    std::vector<int> empty;
    CNShuffle(empty);
    EXPECT_TRUE(empty.empty());
    std::vector<int> one{5};
    CNShuffle(one);
    EXPECT_EQ(one, std::vector<int>{5});
    // The bound itself is excluded. For bound 1 this leaves 0 as the sole possible draw.
    for (uint64_t bound : {1u, 2u, 3u, 1000u}) {
        for (int i = 0; i < 100; ++i) EXPECT_LT(CNShuffleDraw(bound), bound);
    }
}

// The last file of the batch decides, so the folder is "second" although "a.mp4" is the current
// movie.
TEST_F(PlaylistTest, OpeningRemembersTheFolderForTheOpenPanel) {
    CNPlaylistController& list = *_app->playlist();
    ASSERT_TRUE(list.addURLs({clip("first/a.mp4"), clip("second/b.mp4")}, true, false));
    QString expected = QFileInfo(_dir.filePath("second/b.mp4")).absolutePath();
    // The slash belongs to the test for the home folder: without it "/home/user2" would pass as
    // being inside "/home/user". mid() keeps the slash after the home part, so "/home/user/x"
    // becomes "~/x".
    if (expected.startsWith(QDir::homePath() + u'/')) expected = u'~' + expected.mid(QDir::homePath().size());
    EXPECT_EQ(defaults()->stringForKey(QStringLiteral("NSNavLastRootDirectory")), expected);
}

// The trace lines are compared word for word, including the method name in brackets and the braces
// that frame a batch, so a change of wording in the controller has to be made here too.
TEST_F(PlaylistTest, TracingFramesTheBatchAndNamesEachMovie) {
    gTracingEnabled = true;
    LogCapture log;
    CNPlaylistController& list = *_app->playlist();
    const QUrl a = clip("a.mp4");
    ASSERT_TRUE(list.addURLs({a}, true, false));
    EXPECT_TRUE(log.contains(QStringLiteral("BEGIN: -[CNPlaylistController addURLs:replace:start:] {")));
    EXPECT_TRUE(log.contains(QStringLiteral("} END: -[CNPlaylistController addURLs:replace:start:]")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("CNPlaylistController: Adding to playlist movie file: ") + a.toString()));
    EXPECT_TRUE(log.contains(QStringLiteral("CNPlaylistController: Next movie: ") + a.toString()));
    EXPECT_TRUE(log.contains(QStringLiteral("CNPlaylistController: Playlist after sort:")));

    // A list without movies has the index kNoIndex, and the message prints that number as it is.
    // playCurrent() logs the error and returns instead of reaching for a movie.
    CNPlaylistController empty(_app.get(), &_panels);
    empty.playCurrent();
    EXPECT_TRUE(log.contains(QStringLiteral(
        "ERROR: CNPlaylistController: Attempt to restart movie with invalid index: 2147483647.")));
}
