#pragma once
// The computer's power requests: sleep, restart, shut down and log out. Each asks the login
// manager without waiting for it; the system then acts on its own. The answer (accepted, or
// the reason it was not, in the viewer's words) arrives on the main thread's run loop. Only
// sleep is used by the player (the sleep action, after its feedback has been seen). Main thread.

#include "platform/system/system_services.h"

#include <QString>

#include <functional>

class CNPowerActions {
  public:
    // Whether the login manager accepted the request; the reason when it did not.
    using Answer = std::function<void(bool accepted, const QString& reason)>;

    static void sendPowerRequest(platform::PowerRequest request, Answer answer = {});

    static void sleep(Answer answer = {});
    static void restart(Answer answer = {});
    static void shutDown(Answer answer = {});
    // Ends the user's session without asking.
    static void logOut(Answer answer = {});
};
