#pragma once
// The application controller with its main window on the first of three screens, a headless
// movie view, private settings and the manual clock; the movie controller under test is the
// application controller's. Feedback is read from the shared feedback overlay.

#include "app/app_controller.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "control/movie_controller.h"
#include "overlays/feedback_overlay.h"
#include "platform/core/application.h"
#include "platform/movie/movie_view_base.h"
#include "platform/core/run_loop.h"
#include "platform/window/window_layer.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"

#include "support/fake_panels.h"
#include "support/test_support.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Readable strings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace control_testing {

class ControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CNUserDefaults::resetForTesting(&_store);
        defaults()->setBool(false, CNAutoloadSubtitles);
        defaults()->setBool(false, CNPlaylistAutoQuit);
        defaults()->setBool(false, CNPlaylistAutoPlay);
        // A player that has run before: launching asks no first-start questions.
        testing_support::settleAsAPlayerThatHasRun(defaults());
        platform::RunLoop::setManualClock(true);
        app = std::make_unique<CNAppController>(CNAppController::PlaylistMaker(), &panels);
        app->loadMainInterface(testing_support::headless(), screens);
        window = app->window();
        window->setFadingInInterval(0);
        window->show();
        view = app->movieView();
        controller = app->controller();
        platform::Application::shared()->setDelegate(&quits);
    }
    void TearDown() override {
        platform::Application::shared()->setDelegate(nullptr);
        app.reset();
        movies.clear();
        platform::RunLoop::setManualClock(false);
        gTracingEnabled = false;
        CNUserDefaults::resetForTesting(nullptr);
    }
    platform::UserDefaults* defaults() { return CNUserDefaults::standardUserDefaults(); }
    // Shows `clip` in the movie view.
    CNMovie* show(const char* clip = "clip25.mp4") {
        movies.push_back(
            CNMovie::movieWithFilePath(testing_support::mediaPath(QString::fromLatin1(clip)), true));
        EXPECT_TRUE(movies.back()) << clip;
        view->setMovie(movies.back().get());
        return movies.back().get();
    }
    CNFeedbackOverlay* feedbackOverlay() const { return CNFeedbackOverlay::sharedFeedbackOverlay(); }
    QString feedback() const { return feedbackOverlay()->text(); }
    // The time between a quit, sleep or screen change and its effect, with feedback.
    double feedbackTime() const {
        return feedbackOverlay()->fadingInInterval() + feedbackOverlay()->fadingDelayInterval();
    }

    platform::UserDefaults _store{QString()};
    // Three displays side by side.
    testing_support::FakeScreens screens{{platform::Screen{nullptr, QRectF(0, 0, 1440, 900), true},
                                          platform::Screen{nullptr, QRectF(1440, 0, 1280, 1024), true},
                                          platform::Screen{nullptr, QRectF(2720, 0, 1024, 768), true}}};
    // Alerts and the Open panel answer at once (OK; Cancel).
    testing_support::FakePanels panels;
    std::unique_ptr<CNAppController> app;
    CNFullScreenWindow* window = nullptr;
    CNMovieView* view = nullptr;
    CNMovieController* controller = nullptr;
    testing_support::RefusingDelegate quits;
    std::vector<std::unique_ptr<CNMovie>> movies;
};

}  // namespace control_testing
