#include "app/version_check.h"

#include "app/alert_presenter.h"
#include "app/message_box_alerts.h"
#include "app/version_data_loader.h"
#include "platform/core/application.h"
#include "platform/core/bundle.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/core/notification_center.h"
#include "platform/core/property_list.h"
#include "platform/core/run_loop.h"
#include "playlist/url_lists.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include <QStringList>

namespace {

const QString kRedirectURL = QStringLiteral("RedirectURL");
const QString kBeta = QStringLiteral("Beta");
const QString kRelease = QStringLiteral("Release");
const QString kVersion = QStringLiteral("Version");
const QString kBuild = QStringLiteral("Build");
const QString kPage = QStringLiteral("Page");

// The kind of a build as the user reads it; the version data names it "Beta" or "Release".
QString kindName(const QString& kind) {
    return kind == kBeta ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Beta"))
                         : CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Release"));
}

// Entries of other types are dropped without a message, so a list holding no strings counts as
// empty.
QStringList stringsOf(const QVariantList& list) {
    QStringList strings;
    for (const QVariant& v : list) {
        if (v.typeId() == QMetaType::QString) strings << v.toString();
    }
    return strings;
}

bool isDictionary(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap;
}

}  // namespace

// The clock and the opener are not set here and keep what Services gives them.
CNVersionCheck::Services CNVersionCheck::standardServices(std::function<void()> quit) {
    Services services;
    services.alerts = std::make_shared<CNMessageBoxAlerts>();
    services.loader = std::make_shared<CNVersionDataLoader>();
    services.quit = std::move(quit);
    services.ownBuild =
        platform::Bundle::objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toInt();
    services.bundleIdentifier = platform::Bundle::bundleIdentifier();
    return services;
}

CNVersionCheck::CNVersionCheck(Services services) : _services(std::move(services)) {}

CNVersionCheck::~CNVersionCheck() = default;

bool CNVersionCheck::shouldCheckLatestVersion() const {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    if (!defaults->boolForKey(CNNewVersionShouldCheck)) return false;
    QDateTime due = defaults->dateForKey(CNNewVersionLastTimeChecked);
    // Without a valid time of an earlier check, one is due at once.
    if (!due.isValid()) return true;
    double days = 0;
    switch (defaults->integerForKey(CNNewVersionCheckingPeriod)) {
        case 1:
            days = 1;
            break;
        case 2:
            days = 7.0;
            break;
        case 3:
            days = 30.0;
            break;
        default:
            break;  // at every launch
    }
    due = due.addMSecs(static_cast<qint64>(days * kCNSecondsInDay * 1000.0));
    // The exact due moment already counts. With period 2, a check made on the 1st at 10:00 makes
    // the next one due on the 8th at 10:00.
    return !(due > _services.clock());
}

void CNVersionCheck::checkLatestVersion(bool userInitiated) {
    if (_checking) {
        CN_TRACE(QStringLiteral("CNVersionCheck: A check is running already."));
        return;
    }
    _checking = true;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.postNotificationName(CNVersionCheckNotification, CNVersionCheckBeginNotification);

    const QStringList mirrors = stringsOf(CNUserDefaults::standardUserDefaults()->arrayForKey(CNMirrorsKey));
    qsizetype nextMirror = 0;
    QString root;
    if (nextMirror < mirrors.size()) root = mirrors.at(nextMirror++);
    int attemptNumber = 1;
    int redirectsInRow = 0;
    bool running = !mirrors.isEmpty();
    // One budget for the whole check: mirrors that never answer cannot add up.
    const double deadline = platform::now() + kTimeBudget;
    // Why each mirror failed: traced as it fails, and written in one error line when none
    // answered (a machine without a network would otherwise get lines for every mirror).
    QStringList failures;
    while (running) {
        CN_TRACE(QStringLiteral("Attempt #%1").arg(attemptNumber++));
        QString redirect;
        QUrl dataURL;
        _failure.clear();
        Outcome outcome = attempt(root, userInitiated, deadline, &redirect, &dataURL);
        if (outcome == Outcome::Redirected) {
            if (redirectsInRow < kMaxRedirects) {
                ++redirectsInRow;
                root = redirect;  // the mirror list is not advanced
                continue;
            }
            noteFailure(QStringLiteral("More than %1 redirects in a row, the last to %2.")
                            .arg(kMaxRedirects)
                            .arg(redirect));
            outcome = Outcome::Failed;
        }
        if (outcome == Outcome::Succeeded) {
            succeeded(root);
            break;
        }
        if (dataURL.isValid())
            CN_TRACE(QStringLiteral("Unable to download any data from %1.").arg(dataURL.toString()));
        failures << QStringLiteral("%1: %2").arg(dataURL.isValid() ? dataURL.toString() : root, _failure);
        redirectsInRow = 0;
        // A quit ends the download under way; the other mirrors are not tried then, nor once the
        // check's time is up.
        if (platform::Application::shared()->isQuitting()) break;
        if (platform::now() >= deadline && nextMirror < mirrors.size()) {
            failures << QStringLiteral(
                            "The version check ran out of its %1 seconds; %2 mirrors were not tried.")
                            .arg(kTimeBudget)
                            .arg(mirrors.size() - nextMirror);
            nextMirror = mirrors.size();
        }
        if (nextMirror < mirrors.size()) {
            CN_TRACE(QStringLiteral("Will retry with next mirror from the list."));
            root = mirrors.at(nextMirror++);
            continue;
        }
        CN_ERROR(QStringLiteral("Failed to reach all mirror sites, not connected to internet? %1")
                     .arg(failures.join(QStringLiteral("; "))));
        if (userInitiated && _services.alerts) {
            _services.alerts->runAlert(
                {CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "CheckNewVersionFailedMessage")),
                 CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "CheckNewVersionFailedDetails")),
                 CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "OK")), QString(), QString()});
        }
        running = false;
    }

    center.postNotificationName(CNVersionCheckNotification, CNVersionCheckEndNotification);
    _checking = false;
}

CNVersionCheck::Outcome CNVersionCheck::attempt(const QString& root, bool userInitiated, double deadline,
                                                QString* redirect, QUrl* dataURL) {
    QUrl rootURL;
    QVariantMap data;
    if (!makeURLs(root, &rootURL, dataURL) || !fetchData(*dataURL, deadline, &data)) return Outcome::Failed;
    if (data.contains(kRedirectURL))
        return takeRedirect(rootURL, data, redirect) ? Outcome::Redirected : Outcome::Failed;
    QVariantMap entry;
    if (!entryForBundle(data, &entry)) return Outcome::Failed;
    takeDonationPage(entry);
    QString kind;
    QVariantMap record;
    if (!chooseRecord(entry, &kind, &record)) return Outcome::Failed;
    return judgeBuild(rootURL, kind, record, userInitiated);
}

bool CNVersionCheck::makeURLs(const QString& root, QUrl* rootURL, QUrl* dataURL) const {
    const QString escapedRoot = CNURLLists::stringByAddingPercentEscapes(root);
    *rootURL = QUrl(escapedRoot, QUrl::StrictMode);
    if (escapedRoot.isEmpty() || !rootURL->isValid() || rootURL->isRelative()) {
        noteFailure(QStringLiteral("Unable to construct root URL. Unable to construct version data URL."));
        return false;
    }
    CN_TRACE(QStringLiteral("Trying root: %1").arg(rootURL->toString()));
    const QString dataPath = CNUserDefaults::standardUserDefaults()->stringForKey(CNVersionDataKey);
    *dataURL = rootURL->resolved(QUrl(CNURLLists::stringByAddingPercentEscapes(dataPath), QUrl::StrictMode));
    CN_TRACE(QStringLiteral("Downloading version data from: %1").arg(dataURL->toString(QUrl::FullyEncoded)));
    return true;
}

bool CNVersionCheck::fetchData(const QUrl& dataURL, double deadline, QVariantMap* data) const {
    QByteArray body;
    QString error;
    if (!_services.loader || !_services.loader->download(dataURL, &body, &error, deadline)) {
        noteFailure(error);
        return false;
    }
    const QVariant parsed = platform::parsePropertyList(body, &error);
    if (!isDictionary(parsed)) {
        noteFailure(QStringLiteral("The version data is not a property-list dictionary%1")
                        .arg(error.isEmpty() ? QString() : QStringLiteral(": ") + error));
        return false;
    }
    *data = parsed.toMap();
    return true;
}

bool CNVersionCheck::takeRedirect(const QUrl& rootURL, const QVariantMap& data, QString* redirect) const {
    const QString target = data.value(kRedirectURL).toString();
    // The target becomes a mirror for good: it is checked as an HTTP redirect is.
    if (target.size() > kMaxServerText ||
        !CNVersionDataLoader::isAllowedRedirect(rootURL,
                                                QUrl(CNURLLists::stringByAddingPercentEscapes(target)))) {
        noteFailure(QStringLiteral("Refused the RedirectURL \"%1\" of %2.")
                        .arg(target.left(200), rootURL.toString()));
        return false;
    }
    *redirect = target;
    CN_TRACE(QStringLiteral("Redirecting to: %1").arg(*redirect));
    return true;
}

bool CNVersionCheck::entryForBundle(const QVariantMap& data, QVariantMap* entry) const {
    const QVariant entryValue = data.value(_services.bundleIdentifier);
    if (!isDictionary(entryValue)) {
        noteFailure(QStringLiteral("No version data for bundle: %1").arg(_services.bundleIdentifier));
        return false;
    }
    *entry = entryValue.toMap();
    return true;
}

void CNVersionCheck::takeDonationPage(const QVariantMap& entry) const {
    // A new donation page is taken only when it is a web page the browser may open.
    const QString donation = entry.value(CNDonationPageURL).toString();
    if (donation.isEmpty()) return;
    if (donation.size() <= kMaxServerText && CNWebPageOpener::isWebPage(QUrl(donation, QUrl::StrictMode))) {
        CNUserDefaults::standardUserDefaults()->setObject(donation, CNDonationPageURL);
        return;
    }
    CN_ERROR(
        QStringLiteral("CNVersionCheck: Ignoring the donation page \"%1\": not an http or https address.")
            .arg(donation.left(200)));
}

bool CNVersionCheck::chooseRecord(const QVariantMap& entry, QString* kind, QVariantMap* record) const {
    if (CNUserDefaults::standardUserDefaults()->boolForKey(CNNewVersionShouldCheckBeta)) {
        CN_TRACE(QStringLiteral("Checking for latest Beta."));
        if (isDictionary(entry.value(kBeta))) {
            *kind = kBeta;
            *record = entry.value(kBeta).toMap();
            return true;
        }
        CN_TRACE(QStringLiteral("There is no Beta available."));
    }
    CN_TRACE(QStringLiteral("Checking for latest Release."));
    if (isDictionary(entry.value(kRelease))) {
        *kind = kRelease;
        *record = entry.value(kRelease).toMap();
        return true;
    }
    noteFailure(QStringLiteral("No version data neither for Beta nor for Release, file corrupt?"));
    return false;
}

CNVersionCheck::Outcome CNVersionCheck::judgeBuild(const QUrl& rootURL, const QString& kind,
                                                   const QVariantMap& serverRecord, bool userInitiated) {
    // The server's texts are shown and stored: each is cut to a length a dialog can hold.
    QVariantMap record = serverRecord;
    record.insert(kVersion, record.value(kVersion).toString().left(kMaxServerText));
    record.insert(kPage, record.value(kPage).toString().left(kMaxServerText));
    const QString version = record.value(kVersion).toString();
    const int build = record.value(kBuild).toInt();
    CN_TRACE(QStringLiteral("Found info about latest %1: version %2(v%3), download page: %4")
                 .arg(kind, version, QString::number(build), record.value(kPage).toString()));
    if (build <= _services.ownBuild) {
        CN_TRACE(QStringLiteral("Local version is up to date."));
        _status = CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Up to date"));
        if (userInitiated && _services.alerts) {
            _services.alerts->runAlert(
                {CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "YouHaveLatestVersionMessage")),
                 CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "YouHaveLatestVersionDetails")),
                 CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "OK")), QString(), QString()});
        }
        return Outcome::Succeeded;
    }
    CN_TRACE(QStringLiteral("Local version is outdated."));
    _status = CNStringWithFormat(
        //: Status line. %1 (%@): the kind of build, "Beta" or "Release"; %2 (%@): its version.
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Newer %@ version %@ available")),
        {kindName(kind), version});
    if (build <= CNUserDefaults::standardUserDefaults()->integerForKey(CNNewVersionSkipTo) &&
        !userInitiated) {
        CN_TRACE(QStringLiteral("Skipping version upon request."));
        return Outcome::Succeeded;
    }
    offerNewBuild(rootURL, record, kind, build);
    return Outcome::Succeeded;
}

void CNVersionCheck::offerNewBuild(const QUrl& rootURL, const QVariantMap& record, const QString& kind,
                                   int build) {
    if (!_services.alerts) return;
    // The version text comes from the server: it fills the format, it is never one itself.
    const CNAlert alert{
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "NewVersionAvailableMessage")),
        //: %1: the kind of build, "Beta" or "Release"; %2: its version.
        CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "NewVersionAvailableDetails")),
                           {kindName(kind), record.value(kVersion).toString()}),
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Download Now...")),
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Skip Version")),
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Later"))};
    switch (_services.alerts->runAlert(alert)) {
        case CNAlertPresenter::kAlertDefaultReturn: {
            // A relative page is resolved against the root that answered, not against the URL of
            // the version data.
            const QUrl page = rootURL.resolved(QUrl(record.value(kPage).toString()));
            CN_TRACE(QStringLiteral("Opening in default browser download page: %1").arg(page.toString()));
            // The application quits only if the browser accepted the page; otherwise it keeps
            // running.
            if (_services.opener.openInBrowser(page) && _services.quit) _services.quit();
            break;
        }
        case CNAlertPresenter::kAlertAlternateReturn:
            CN_TRACE(QStringLiteral("Skipping version upon request."));
            // Stores the build number rather than the version text, so that any higher build is
            // offered again.
            CNUserDefaults::standardUserDefaults()->setInteger(build, CNNewVersionSkipTo);
            break;
        // Nothing is stored, so the same build is offered again at the next check that finds it.
        default:
            CN_TRACE(QStringLiteral("Postpone update till last scheduled check."));
            break;
    }
}

void CNVersionCheck::noteFailure(const QString& why) const {
    CN_TRACE(QStringLiteral("CNVersionCheck: %1").arg(why));
    if (_failure.isEmpty()) _failure = why;
}

// Needs _status from the attempt that has just succeeded. Storing the clock's time here starts the
// next checking period, which a failed check never does.
void CNVersionCheck::succeeded(const QString& root) {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    defaults->setObject(_services.clock(), CNNewVersionLastTimeChecked);
    defaults->setObject(_status, CNNewVersionStatus);
    QStringList mirrors = stringsOf(defaults->arrayForKey(CNMirrorsKey));
    // With mirrors A, B, C and B answering, the list becomes B, A, C; a redirect target X gives X,
    // A, B, C. Removing the root before inserting it keeps it from appearing twice, and a root
    // that is already first leaves the setting unwritten.
    if (mirrors.isEmpty() || mirrors.first() != root) {
        // The root that answered goes first: a redirect target becomes the first mirror.
        mirrors.removeAll(root);
        mirrors.insert(0, root);
        QVariantList stored;
        for (const QString& m : mirrors) stored << m;
        defaults->setObject(stored, CNMirrorsKey);
    }
    // Posted after the writes, so an observer that reads the time, the status or the mirrors finds
    // the new values.
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                                       CNNewVersionLastTimeChecked);
}
