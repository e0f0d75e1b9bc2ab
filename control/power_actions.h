#pragma once
// The computer's power requests: sleep, restart, shut down and log out. Each asks the login
// manager at once and answers whether the request was accepted; the system then acts on its
// own. Only sleep is used by the player (the sleep action, after its feedback has been seen).
// Main thread; each call waits for the login manager's answer (a few seconds at most).

#include "platform/system/system_services.h"

class CNPowerActions {
  public:
    // The login manager's answer to one request: 0 when accepted, else the failure's code.
    static int sendPowerRequest(platform::PowerRequest request);

    static bool sleep();
    static bool restart();
    static bool shutDown();
    // Ends the user's session without asking.
    static bool logOut();
};
