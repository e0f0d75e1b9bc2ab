#pragma once
// CNFirstRun: the two small dialogs at launch. The first-time configuration runs once after
// each upgrade: a user coming from a very old build (or none) is asked whether the player may
// check for new versions, and users of older builds get the help. The donation prompt asks at
// most once a week whether to open the donation page; once the page was opened it is not asked
// again, and never in the player's first two weeks or first ten launches. The application
// controller runs them only at a launch that opens no movie (or once the player is idle):
// they never stand between the user and a movie. Main thread only; the dialogs are modal.

#include "app/time_constants.h"
#include "app/web_page_opener.h"

#include <QDateTime>

#include <functional>
#include <memory>

class CNAlertPresenter;

class CNFirstRun {
  public:
    static constexpr double kWeek = 7.0 * kCNSecondsInDay;
    // The donation prompt waits for both.
    static constexpr int kLaunchesBeforeDonation = 10;
    static constexpr double kTimeBeforeDonation = 14.0 * kCNSecondsInDay;

    struct Services {
        std::shared_ptr<CNAlertPresenter> alerts;
        CNWebPageOpener opener;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
        std::function<void()> showHelp;
        int ownBuild = 0;  // "CFBundleVersion" as an integer
    };

    // The services of the running program: message boxes, the desktop's browser, the system
    // clock, the information list; `showHelp` as given.
    static Services standardServices(std::function<void()> showHelp);

    explicit CNFirstRun(Services services);
    ~CNFirstRun();
    CNFirstRun(const CNFirstRun&) = delete;
    CNFirstRun& operator=(const CNFirstRun&) = delete;

    // Counts a launch, and notes the date of the first one.
    void noteLaunch();
    // Whether the first-time configuration is due (its build not yet recorded).
    bool isFirstTimeConfigDue() const;
    // The help comes only with `showHelp` (a launch that opened no movie).
    void runFirstTimeConfig(bool showHelp = true);
    void askDonation();
    // Opens "CNDonationPageURL"; only when the browser took it is the prompt switched off.
    void donate();

    // The services in use; tests replace some of them.
    Services& services() { return _services; }

  private:
    Services _services;
};
