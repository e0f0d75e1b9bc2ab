#pragma once
// A player for playlist tests: an in-memory settings store, the application controller with
// its window and a headless movie view, panels answered by hooks, and the playlist's
// notifications recorded. Clips are copies of a tiny movie under a temporary folder.

#include "app/app_controller.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "platform/core/application.h"
#include "platform/core/notification_center.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "playlist/playlist_controller.h"
#include "support/fake_panels.h"
#include "support/test_support.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace playlist_testing {

class PlaylistFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    platform::UserDefaults* defaults() { return CNUserDefaults::standardUserDefaults(); }
    CNMovieView* view() { return _app->movieView(); }

    // A movie file at `relative` under the temporary folder (folders are made), as a file URL.
    QUrl clip(const QString& relative, const QString& source = QStringLiteral("blue.mp4"));
    QList<QUrl> clips(const QStringList& relatives);
    // The movies of `list` as paths relative to the temporary folder, in list order.
    QStringList names(const CNPlaylistController& list) const;
    QString relativeName(const CNMovie* movie) const;

    // Lets a requested quit happen: it waits until its feedback text has been seen.
    void letQuitRun();

    // Recorded notifications since the last clearRecords().
    void clearRecords();
    std::vector<CNMovie*> _announced;
    std::vector<const CNPlaylistController::MovieList*> _listChanges;
    int _loopingChanges = 0;

    platform::UserDefaults _store{QString()};
    // What the panels were asked, and how they answer.
    testing_support::FakePanels _panels;
    QTemporaryDir _dir;
    std::unique_ptr<CNAppController> _app;
    testing_support::RefusingDelegate _quitWatcher;
    platform::Observers _observers;
};

}  // namespace playlist_testing
