/*
 * The four wrappers keep only success from sendPowerRequest's code, 0 becoming true; a caller that
 * needs the failure's code has to call sendPowerRequest itself.
 */
#include "control/power_actions.h"

int CNPowerActions::sendPowerRequest(platform::PowerRequest request) {
    return platform::requestPower(request);
}

bool CNPowerActions::sleep() {
    return sendPowerRequest(platform::PowerRequest::Suspend) == 0;
}

bool CNPowerActions::restart() {
    return sendPowerRequest(platform::PowerRequest::Reboot) == 0;
}

bool CNPowerActions::shutDown() {
    return sendPowerRequest(platform::PowerRequest::PowerOff) == 0;
}

bool CNPowerActions::logOut() {
    return sendPowerRequest(platform::PowerRequest::TerminateSession) == 0;
}
