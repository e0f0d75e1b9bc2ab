#include "control/power_actions.h"

void CNPowerActions::sendPowerRequest(platform::PowerRequest request, Answer answer) {
    platform::requestPower(request, [answer = std::move(answer)](int code, const QString& reason) {
        if (answer) answer(code == 0, reason);
    });
}

void CNPowerActions::sleep(Answer answer) {
    sendPowerRequest(platform::PowerRequest::Suspend, std::move(answer));
}

void CNPowerActions::restart(Answer answer) {
    sendPowerRequest(platform::PowerRequest::Reboot, std::move(answer));
}

void CNPowerActions::shutDown(Answer answer) {
    sendPowerRequest(platform::PowerRequest::PowerOff, std::move(answer));
}

void CNPowerActions::logOut(Answer answer) {
    sendPowerRequest(platform::PowerRequest::TerminateSession, std::move(answer));
}
