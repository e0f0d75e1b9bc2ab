#pragma once
// CNVersionCheck: finds out whether a newer build of the player exists. It downloads the
// version data (an XML property list, described in docs/version-data.md) from the first
// reachable site of the mirror list "com.quillmere.mirrors", follows "RedirectURL" entries,
// compares the build it finds for the player's bundle identifier with the player's own, and
// offers a newer one (download, skip or later). The automatic check at launch speaks only
// about a newer build that was not skipped; a check the user asked for always ends with a
// dialog. Everything lasting is in the settings; the object keeps nothing between checks.
//
// Each check posts "CNVersionCheckNotification" with the object
// "CNVersionCheckBeginNotification" when it starts and "CNVersionCheckEndNotification" when it
// ends, and after a successful check "CNPreferencesChangedNotification" with the object
// "CNNewVersionLastTimeChecked". Main thread only; the check is synchronous for its caller
// while the event loop keeps turning without user input (see CNVersionDataLoader).

#include "app/time_constants.h"
#include "app/web_page_opener.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class CNAlertPresenter;
class CNVersionDataLoader;

class CNVersionCheck {
  public:
    // RedirectURL entries followed in a row before the check moves on to the next mirror.
    static constexpr int kMaxRedirects = 5;
    // The whole check, every mirror and redirect, ends within this many seconds.
    static constexpr double kTimeBudget = 10.0;
    // The longest text taken from the server (a version, an address); longer versions are cut,
    // longer addresses refused.
    static constexpr qsizetype kMaxServerText = 4096;

    struct Services {
        std::shared_ptr<CNAlertPresenter> alerts;
        std::shared_ptr<CNVersionDataLoader> loader;
        CNWebPageOpener opener;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
        // Quits the player (with its feedback) after a download page was opened.
        std::function<void()> quit;
        int ownBuild = 0;          // "CFBundleVersion" as an integer
        QString bundleIdentifier;  // "CFBundleIdentifier"
    };

    // The services of the running program: message boxes, the network, the desktop's browser,
    // the system clock, the information list; `quit` as given.
    static Services standardServices(std::function<void()> quit);

    explicit CNVersionCheck(Services services);
    ~CNVersionCheck();
    CNVersionCheck(const CNVersionCheck&) = delete;
    CNVersionCheck& operator=(const CNVersionCheck&) = delete;

    // Whether the automatic check is due: checking is on and the period has passed since the
    // last successful check (or there was none).
    bool shouldCheckLatestVersion() const;

    // Runs one check. `userInitiated` is false for the automatic check at launch. A check asked
    // for while one runs is ignored.
    void checkLatestVersion(bool userInitiated);

    bool isChecking() const { return _checking; }
    // The services in use; tests replace some of them.
    Services& services() { return _services; }

  private:
    enum class Outcome { Failed, Redirected, Succeeded };
    // One download from `root`, ending by `deadline` (run loop clock): on success `_status`
    // holds the outcome to store; a "RedirectURL" gives the next root in `redirect`; `dataURL`
    // is the version-data URL once it could be made.
    Outcome attempt(const QString& root, bool userInitiated, double deadline, QString* redirect,
                    QUrl* dataURL);
    // The steps of an attempt; each false one has noted why (noteFailure).
    bool makeURLs(const QString& root, QUrl* rootURL, QUrl* dataURL) const;
    bool fetchData(const QUrl& dataURL, double deadline, QVariantMap* data) const;
    bool takeRedirect(const QUrl& rootURL, const QVariantMap& data, QString* redirect) const;
    bool entryForBundle(const QVariantMap& data, QVariantMap* entry) const;
    void takeDonationPage(const QVariantMap& entry) const;
    bool chooseRecord(const QVariantMap& entry, QString* kind, QVariantMap* record) const;
    Outcome judgeBuild(const QUrl& rootURL, const QString& kind, const QVariantMap& record,
                       bool userInitiated);
    void offerNewBuild(const QUrl& rootURL, const QVariantMap& record, const QString& kind, int build);
    void succeeded(const QString& root);
    // Traces why the attempt under way failed; the first reason is the attempt's.
    void noteFailure(const QString& why) const;

    Services _services;
    bool _checking = false;
    QString _status;
    // Why the attempt under way failed (empty until it does).
    mutable QString _failure;
};
