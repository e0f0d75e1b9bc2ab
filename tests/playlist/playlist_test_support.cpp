#include "playlist_test_support.h"

#include "overlays/feedback_overlay.h"
#include "platform/movie/movie_view_base.h"
#include "platform/core/run_loop.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>

namespace playlist_testing {

void PlaylistFixture::SetUp() {
    ASSERT_TRUE(_dir.isValid());
    // defaults() works on the shared store, so _store has to be in place before the settings below
    // are written. TearDown passes null to undo this while _store still exists.
    CNUserDefaults::resetForTesting(&_store);
    auto* d = defaults();
    d->setInteger(CNPlaylistController::kArrangementSort, CNPlaylistDefaultArrangement);
    d->setBool(true, CNSortNumerically);
    d->setBool(true, CNSortOnlyFilenames);
    d->setInteger(CNPlaylistController::kLoopingOff, CNPlaylistDefaultLooping);
    d->setBool(true, CNPlaylistAutoPlay);
    d->setBool(true, CNPlaylistAutoNext);
    d->setBool(false, CNPlaylistAutoQuit);
    d->setBool(false, CNAutoloadSubtitles);
    // A player that has run before: launching asks no first-start questions.
    testing_support::settleAsAPlayerThatHasRun(d);

    _panels.clear();
    _panels.alertAnswer = 1;

    platform::RunLoop::setManualClock(true);
    _app = std::make_unique<CNAppController>(CNAppController::PlaylistMaker(), &_panels);
    _app->loadMainInterface(testing_support::headless());
    // From here on quit requests reach _quitWatcher, which counts them, so a test can see that a
    // quit was asked for and still go on.
    platform::Application::shared()->setDelegate(&_quitWatcher);

    _observers.add(CNPlaylistMovieChangedNotification,
                   [this](const platform::Notification& n) { _announced.push_back(n.objectAs<CNMovie>()); });
    // Just the pointer is kept: a record shows that a change was posted, not what the list held at
    // that moment.
    _observers.add(CNPlaylistChangedNotification, [this](const platform::Notification& n) {
        _listChanges.push_back(n.objectAs<const CNPlaylistController::MovieList>());
    });
    _observers.add(CNPlaylistLoopingChangedNotification, [this](const platform::Notification& n) {
        EXPECT_TRUE(n.objectAs<CNPlaylistController>());
        ++_loopingChanges;
    });
}

void PlaylistFixture::TearDown() {
    // The callbacks write into this fixture's records. Removing them first keeps anything posted
    // during the teardown out of them.
    _observers.removeAll();
    platform::Application::shared()->setDelegate(_app.get());
    // Destroyed by hand rather than with the members, so that the controller goes while the
    // settings store is still in place.
    _app.reset();
    _panels.whileAlertIsOpen = nullptr;
    platform::RunLoop::setManualClock(false);
    CNUserDefaults::resetForTesting(nullptr);
    gTracingEnabled = false;
}

QUrl PlaylistFixture::clip(const QString& relative, const QString& source) {
    const QString path = _dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An existing file is left alone, so asking for the same name twice gives the same URL, and a
    // different `source` has no effect the second time.
    if (!QFileInfo::exists(path)) {
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one.
        EXPECT_TRUE(QFile::copy(testing_support::mediaPath(source), path));
    }
    return QUrl::fromLocalFile(path);
}

QList<QUrl> PlaylistFixture::clips(const QStringList& relatives) {
    QList<QUrl> urls;
    for (const QString& r : relatives) urls << clip(r);
    return urls;
}

QString PlaylistFixture::relativeName(const CNMovie* movie) const {
    // A missing movie gets a readable name, so a comparison fails with a message instead of a
    // crash.
    if (!movie) return QStringLiteral("(none)");
    return QDir(_dir.path()).relativeFilePath(movie->URL().toLocalFile());
}

QStringList PlaylistFixture::names(const CNPlaylistController& list) const {
    QStringList out;
    for (uint32_t i = 0; i < list.count(); ++i) out << relativeName(list.movieAtIndex(i));
    return out;
}

// Quit requests counted by _quitWatcher are not reset here.
void PlaylistFixture::clearRecords() {
    _announced.clear();
    _listChanges.clear();
    _loopingChanges = 0;
    _panels.alerts.clear();
}

void PlaylistFixture::letQuitRun() {
    CNFeedbackOverlay* feedback = CNFeedbackOverlay::sharedFeedbackOverlay();
    // Moves the manual clock on by the fade-in time plus the delay. Both are read from the
    // overlay, so the step follows its settings.
    platform::RunLoop::advance(feedback->fadingInInterval() + feedback->fadingDelayInterval());
}

}  // namespace playlist_testing
