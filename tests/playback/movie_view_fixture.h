#pragma once
// A 1440 x 900 window with a movie view in its content view, headless playback, private
// settings and the application controller the view talks to.

#include "app/app_controller.h"
#include "platform/core/notification_center.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_view_base.h"
#include "platform/window/window_layer.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/recording_playlist.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

class MovieViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        defaults()->setBool(false, CNAutoloadSubtitles);
        app = std::make_unique<CNAppController>(
            testing_support::recordingPlaylist([this](const QList<QUrl>& urls, bool replace, bool start) {
                if (batchReceiver) batchReceiver(urls, replace, start);
            }));
        window = std::make_unique<platform::Window>(QRectF(0, 0, 1440, 900));
        view = new CNMovieView(QRectF(0, 0, 10, 10), window->contentView(), testing_support::headless());
        view->setDelegate(app.get());  // keys and drops go to the application controller
        _observers.add(CNMovieViewSizeChangedNotification, [this](const platform::Notification& n) {
            if (n.objectAs<CNMovieView>() == view) ++sizeChanges;
        });
    }
    void TearDown() override {
        platform::RunLoop::setManualClock(false);
        _observers.removeAll();
        delete view;
        window.reset();
        app.reset();
        movies.clear();
        CNUserDefaults::resetForTesting(nullptr);
    }
    platform::UserDefaults* defaults() { return CNUserDefaults::standardUserDefaults(); }
    CNMovie* open(const char* clip) {
        movies.push_back(
            CNMovie::movieWithFilePath(testing_support::mediaPath(QString::fromLatin1(clip)), true));
        EXPECT_TRUE(movies.back()) << clip;
        return movies.back().get();
    }
    // Shows `clip` in `mode`, the controller bar as given.
    void showClip(const char* clip, int mode, bool bar) {
        defaults()->setInteger(mode, CNDefaultMovieSize);
        defaults()->setBool(bar, CNControllerVisible);
        view->awakeFromNib();
        view->setMovie(open(clip));
    }
    // Shows a 640 x 480 movie in `mode`, the controller bar as given.
    void show640(int mode, bool bar) { showClip("grey640.mp4", mode, bar); }

    platform::UserDefaults _store{QString()};
    std::unique_ptr<CNAppController> app;
    // Receives the batches the application controller hands its playlist.
    testing_support::RecordingPlaylist::Receiver batchReceiver;
    std::unique_ptr<platform::Window> window;
    CNMovieView* view = nullptr;
    std::vector<std::unique_ptr<CNMovie>> movies;
    int sizeChanges = 0;
    platform::Observers _observers;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the global namespace
// like QRectF itself.
inline void PrintTo(const QRectF& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
