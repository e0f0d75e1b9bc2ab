// CNAppController, first run and version: the first-time configuration, the donation prompt
// and the check for a newer version, done by CNFirstRun and CNVersionCheck.

#include "app/app_controller.h"

#include "app/first_run.h"
#include "app/version_check.h"
#include "control/movie_controller.h"
#include "platform/core/log.h"

CNFirstRun* CNAppController::firstRun() {
    if (!_firstRun)
        _firstRun = std::make_unique<CNFirstRun>(CNFirstRun::standardServices([this] { showHelp(); }));
    return _firstRun.get();
}

CNVersionCheck* CNAppController::versionCheck() {
    if (!_versionCheck) {
        // After a download page was opened the player quits, with its feedback.
        _versionCheck = std::make_unique<CNVersionCheck>(CNVersionCheck::standardServices([this] {
            if (auto* movieController = controller())
                movieController->performAction(CNMovieController::kCNActionQuit, true);
        }));
    }
    return _versionCheck.get();
}

void CNAppController::setFirstRun(std::unique_ptr<CNFirstRun> firstRun) {
    _firstRun = std::move(firstRun);
}

void CNAppController::setVersionCheck(std::unique_ptr<CNVersionCheck> versionCheck) {
    _versionCheck = std::move(versionCheck);
}

void CNAppController::runFirstTimeConfig() {
    firstRun()->runFirstTimeConfig();
}

void CNAppController::askDonation() {
    firstRun()->askDonation();
}

void CNAppController::donate(const void* sender) {
    (void)sender;
    firstRun()->donate();
}

bool CNAppController::shouldCheckLatestVersion() {
    return versionCheck()->shouldCheckLatestVersion();
}

void CNAppController::checkLatestVersion(const void* sender) {
    CN_TRACE_SCOPE("-[CNAppController checkLatestVersion:]");
    versionCheck()->checkLatestVersion(sender != nullptr);
}
