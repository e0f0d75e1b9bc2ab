#include "control/movie_controller.h"

#include "platform/application.h"

CNMovieController::CNMovieController() = default;
CNMovieController::~CNMovieController() = default;

void CNMovieController::performAction(int action, bool) {
    if (action == kActionQuit) platform::Application::shared()->terminate();
}
