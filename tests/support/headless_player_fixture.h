#pragma once
// What tests of the subtitles controller share: settings of their own (an unsaved store, set by
// the test before makePlayer()), and an application controller with its full-screen window on a
// fake 1280x800 screen, no fade-in, on the manual clock. Each test's TearDown takes the movie off
// the view and resets app and window before the store goes.

#include "app/app_controller.h"
#include "platform/core/defaults_store.h"
#include "platform/core/run_loop.h"
#include "playback/full_screen_window.h"
#include "settings/user_defaults.h"
#include "subtitling/subtitles_controller.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

class HeadlessPlayerFixture : public ::testing::Test {
  protected:
    // The controller and its window, shown.
    void makePlayer() {
        platform::RunLoop::setManualClock(true);
        app = std::make_unique<CNAppController>();
        window = std::make_unique<CNFullScreenWindow>(testing_support::headless(), screens);
        window->setFadingInInterval(0);
        app->setWindow(window.get());
        window->show();
    }
    CNSubtitlesController* controller() { return app->subtitles(); }

    platform::UserDefaults _store{QString()};
    testing_support::FakeScreens screens{{platform::Screen{nullptr, QRectF(0, 0, 1280, 800), true}}};
    std::unique_ptr<CNAppController> app;
    std::unique_ptr<CNFullScreenWindow> window;
};
