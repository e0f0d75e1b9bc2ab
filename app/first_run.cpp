#include "app/first_run.h"

#include "app/alert_presenter.h"
#include "app/message_box_alerts.h"
#include "platform/core/bundle.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

// The opener and the clock keep the defaults of Services. A build that is not a number becomes 0.
CNFirstRun::Services CNFirstRun::standardServices(std::function<void()> showHelp) {
    Services services;
    services.alerts = std::make_shared<CNMessageBoxAlerts>();
    services.showHelp = std::move(showHelp);
    services.ownBuild =
        platform::Bundle::objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toInt();
    return services;
}

CNFirstRun::CNFirstRun(Services services) : _services(std::move(services)) {}

CNFirstRun::~CNFirstRun() = default;

void CNFirstRun::runFirstTimeConfig() {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    // Settings that cannot be read are not lost: the answers could not be kept, so nothing is asked.
    if (defaults->isFileUnreadable()) return;
    const long long build = _services.ownBuild;
    const long long last = defaults->integerForKey(CNLastVersionSeen);
    if (build <= last) return;
    if (last <= 13 && _services.alerts) {
        const int answer = _services.alerts->runAlert(
            {CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "ConfigureCheckForNewVersionMessage")),
             CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "ConfigureCheckForNewVersionDetails")),
             CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "OK")), QString(),
             CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Cancel"))});
        defaults->setBool(answer == CNAlertPresenter::kAlertDefaultReturn, CNNewVersionShouldCheck);
    }
    if (last <= 20 && _services.showHelp) _services.showHelp();
    defaults->setInteger(build, CNLastVersionSeen);
}

void CNFirstRun::askDonation() {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    if (defaults->isFileUnreadable() || !defaults->boolForKey(CNAskDonation)) return;
    const QDateTime now = _services.clock();
    QDateTime after = defaults->dateForKey(CNAskDonationAfter);
    if (!after.isValid()) after = now;
    // A date more than a week ahead cannot come from "Later": the clock was set back, so ask.
    if (after > now && !(after > now.addMSecs(static_cast<qint64>(kWeek * 1000.0)))) return;
    CN_TRACE(QStringLiteral("CNAppController: Asking for donation ..."));
    if (!_services.alerts) return;
    const int answer =
        _services.alerts->runAlert({CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "AskDonationMessage")),
                                    CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "AskDonationDetails")),
                                    CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Donate...")),
                                    QString(), CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Later"))});
    if (answer == CNAlertPresenter::kAlertDefaultReturn) {
        donate();
        return;
    }
    CN_TRACE(QStringLiteral("CNAppController: ... Choose not donate :-( ..."));
    defaults->setObject(_services.clock().addMSecs(static_cast<qint64>(kWeek * 1000.0)), CNAskDonationAfter);
}

void CNFirstRun::donate() {
    CN_TRACE(QStringLiteral("CNAppController: ... Donating :-)) ..."));
    auto* defaults = CNUserDefaults::standardUserDefaults();
    const QString page = defaults->stringForKey(CNDonationPageURL);
    // If the page does not open, the setting and the date stay as they were, so the prompt can
    // come back at the next call.
    if (_services.opener.openInBrowser(QUrl(page, QUrl::StrictMode))) defaults->setBool(false, CNAskDonation);
}
