// The first-time configuration and the donation prompt, with a fixed clock, scripted answers
// and a recording browser.

#include "app/first_run.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/scripted_alerts.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::ScriptedAlerts;

namespace {

// Exercises the launch questions of CNFirstRun through tables and short scripts. A case builds a
// fresh FirstRunFixture, seeds the defaults store, queues the alert answers and calls the object,
// then reads back the store, the alerts shown and the URLs opened. Alerts, clock, help and browser
// are handed to CNFirstRun in its Services, and the callbacks there write into the fixture.
// Seeding must come before the call, because the stored values decide whether anything is asked.
constexpr int kOwnBuild = 40;

struct FirstRunFixture {
    platform::UserDefaults store{QString()};
    // Shared with the Services, so a test can still script answers and inspect the alerts after
    // CNFirstRun has been built.
    std::shared_ptr<ScriptedAlerts> alerts = std::make_shared<ScriptedAlerts>();
    QStringList events;  // alert titles and "help", in order
    QList<QUrl> opened;
    bool browserOpens = true;
    // The clock callback reads this member at each call, so assigning to it moves time for an
    // existing CNFirstRun.
    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    std::unique_ptr<CNFirstRun> firstRun;
    testing_support::LogCapture log;

    FirstRunFixture() {
        CNUserDefaults::resetForTesting(&store);
        CNUserDefaults::standardUserDefaults();
        alerts->whileShown = [this](const CNAlert& alert) { events << alert.title; };
        CNFirstRun::Services services;
        services.alerts = alerts;
        services.opener = CNWebPageOpener([this](const QUrl& url) {
            opened << url;
            return browserOpens;
        });
        services.clock = [this] { return now; };
        services.showHelp = [this] { events << QStringLiteral("help"); };
        services.ownBuild = kOwnBuild;
        firstRun = std::make_unique<CNFirstRun>(std::move(services));
        // A user of some time: the donation prompt no longer waits for the first launches.
        store.setInteger(CNFirstRun::kLaunchesBeforeDonation, CNLaunchCount);
        store.setObject(daysAhead(-30), CNFirstLaunchDate);
    }
    ~FirstRunFixture() {
        firstRun.reset();
        CNUserDefaults::resetForTesting(nullptr);
    }
    QDateTime daysAhead(double days) const {
        return now.addMSecs(static_cast<qint64>(days * 86400.0 * 1000.0));
    }
};

const QString kConfigure = QStringLiteral("ConfigureCheckForNewVersionMessage");
const QString kDonation = QStringLiteral("AskDonationMessage");

}  // namespace

// The rows pin two thresholds on the last build seen. Up to 13, or with none stored, both the
// question and the help appear; from 14 to 20 only the help; from 21 on neither. The stored build
// rises to the running one but is never lowered, so 45 stays 45 when build 40 runs.
TEST(FirstRun, TheConfigurationRunsOnceAfterEachUpgrade) {
    struct Case {
        int lastSeen;  // -1: never ran
        int answer;
        QStringList events;
        int shouldCheck;  // -1: untouched
        int lastSeenAfter;
    } cases[] = {
        // First launch ever: the question, then the help, then the build is remembered.
        {-1, CNAlertPresenter::kAlertDefaultReturn, {kConfigure, "help"}, 1, kOwnBuild},
        {-1, CNAlertPresenter::kAlertOtherReturn, {kConfigure, "help"}, 0, kOwnBuild},
        {13, CNAlertPresenter::kAlertDefaultReturn, {kConfigure, "help"}, 1, kOwnBuild},
        {14, CNAlertPresenter::kAlertDefaultReturn, {"help"}, -1, kOwnBuild},
        {17, CNAlertPresenter::kAlertDefaultReturn, {"help"}, -1, kOwnBuild},
        {20, CNAlertPresenter::kAlertDefaultReturn, {"help"}, -1, kOwnBuild},
        {21, CNAlertPresenter::kAlertDefaultReturn, {}, -1, kOwnBuild},
        {kOwnBuild - 1, CNAlertPresenter::kAlertDefaultReturn, {}, -1, kOwnBuild},
        // A second launch of the same build, or an older build after a newer one: nothing.
        {kOwnBuild, CNAlertPresenter::kAlertDefaultReturn, {}, -1, kOwnBuild},
        {kOwnBuild + 5, CNAlertPresenter::kAlertDefaultReturn, {}, -1, kOwnBuild + 5},
    };
    for (const Case& c : cases) {
        FirstRunFixture f;
        // For -1 the key is left unwritten, which is how a first launch differs from one that
        // stored a number.
        if (c.lastSeen >= 0) f.store.setInteger(c.lastSeen, CNLastVersionSeen);
        f.store.setBool(true, CNNewVersionShouldCheck);
        // Seeds the opposite of the expected result, so the check below passes only if the answer
        // was really written. Rows with -1 keep the true set above and must still find it
        // afterwards.
        if (c.shouldCheck >= 0) f.store.setBool(!c.shouldCheck, CNNewVersionShouldCheck);
        const bool before = f.store.boolForKey(CNNewVersionShouldCheck);
        f.alerts->answers = {c.answer};
        f.firstRun->runFirstTimeConfig();
        EXPECT_EQ(f.events, c.events) << c.lastSeen;
        if (c.shouldCheck >= 0) {
            EXPECT_EQ(f.store.boolForKey(CNNewVersionShouldCheck), c.shouldCheck == 1) << c.lastSeen;
        } else {
            EXPECT_EQ(f.store.boolForKey(CNNewVersionShouldCheck), before) << c.lastSeen;
        }
        EXPECT_EQ(f.store.integerForKey(CNLastVersionSeen), c.lastSeenAfter) << c.lastSeen;
        // Rows that show only the help, or nothing, have no alert to inspect, and indexing the
        // empty list would be invalid.
        if (!f.alerts->shown.isEmpty()) {
            const CNAlert& a = f.alerts->shown[0];
            EXPECT_EQ(a.message, QStringLiteral("ConfigureCheckForNewVersionDetails"));
            EXPECT_EQ((QStringList{a.defaultButton, a.alternateButton, a.otherButton}),
                      (QStringList{"OK", "", "Cancel"}));
        }
        // Done once: the next launch of the same build asks nothing.
        f.events.clear();
        f.firstRun->runFirstTimeConfig();
        EXPECT_TRUE(f.events.isEmpty()) << c.lastSeen;
    }
}

// The stored date silences the prompt only while it lies ahead of now by no more than seven days.
// Both ends are pinned: 0 days ahead is already due and asks, 7 is still silent, 7.01 asks again.
// With the donation flag off, even a date 30 days past asks nothing.
TEST(FirstRun, TheDonationPromptComesAtMostOnceAWeek) {
    struct Case {
        bool askDonation;
        double afterDays;  // NaN: never answered
        bool asked;
    } cases
        [] =
            {
                {false, NAN, false}, {false, -30, false}, {true, NAN, true}, {true, -1, true},
                {true, 0, true},     {true, 5, false},    {true, 7, false},  {true, 7.01, true},
                {true, 10, true},  // more than a week ahead: the clock was set back, so ask
            };
    for (const Case& c : cases) {
        FirstRunFixture f;
        f.store.setBool(c.askDonation, CNAskDonation);
        // NaN leaves the key unset. It needs isnan because NaN compares unequal to everything,
        // itself included.
        if (!std::isnan(c.afterDays)) f.store.setObject(f.daysAhead(c.afterDays), CNAskDonationAfter);
        f.firstRun->askDonation();
        EXPECT_EQ(f.events, c.asked ? QStringList{kDonation} : QStringList{})
            << c.askDonation << " " << c.afterDays;
        if (c.asked) {
            const CNAlert& a = f.alerts->shown[0];
            EXPECT_EQ(a.message, QStringLiteral("AskDonationDetails"));
            EXPECT_EQ((QStringList{a.defaultButton, a.alternateButton, a.otherButton}),
                      (QStringList{"Donate...", "", "Later"}));
        }
    }
}

TEST(FirstRun, TheDonationPromptWaitsForTenLaunchesAndTwoWeeks) {
    struct Case {
        int launches;  // counted by noteLaunch from none
        double firstDaysAgo;
        bool asked;
    } cases[] = {
        {1, 0, false},  {1, 30, false}, {9, 30, false}, {10, 13.9, false},
        {10, 14, true}, {10, 30, true}, {25, 30, true}, {40, 1, false},
    };
    for (const Case& c : cases) {
        FirstRunFixture f;
        f.store.removeObjectForKey(CNLaunchCount);
        f.store.removeObjectForKey(CNFirstLaunchDate);
        f.store.setBool(true, CNAskDonation);
        const QDateTime now = f.now;
        // The first launch was `firstDaysAgo` days ago; the others came since.
        f.now = f.daysAhead(-c.firstDaysAgo);
        for (int i = 0; i < c.launches; ++i) {
            f.firstRun->noteLaunch();
            f.now = now;
        }
        EXPECT_EQ(f.store.integerForKey(CNLaunchCount), c.launches);
        EXPECT_EQ(f.store.dateForKey(CNFirstLaunchDate),
                  now.addMSecs(static_cast<qint64>(-c.firstDaysAgo * 86400000.0)));
        f.firstRun->askDonation();
        EXPECT_EQ(f.events, c.asked ? QStringList{kDonation} : QStringList{})
            << c.launches << " launches, the first " << c.firstDaysAgo << " days ago";
    }
}

TEST(FirstRun, LaterAsksAgainAWeekAfterTheAnswer) {
    FirstRunFixture f;
    f.store.setBool(true, CNAskDonation);
    f.store.setObject(f.daysAhead(-1), CNAskDonationAfter);
    // A copy of the starting time, needed because the alert callback below moves f.now.
    const QDateTime asked = f.now;
    // The user takes 90 seconds to answer.
    f.alerts->whileShown = [&](const CNAlert&) { f.now = f.now.addSecs(90); };
    f.alerts->answers = {CNAlertPresenter::kAlertOtherReturn};
    f.firstRun->askDonation();
    ASSERT_EQ(f.alerts->shown.size(), 1);
    // The week runs from the answer, not from when the question appeared: 90 + 604800 = 604890
    // seconds after asked. Counting from the start would give 604800 and fail here.
    EXPECT_EQ(f.store.dateForKey(CNAskDonationAfter), asked.addSecs(90 + 7 * 86400));
    EXPECT_TRUE(f.store.boolForKey(CNAskDonation));
    EXPECT_TRUE(f.opened.isEmpty());
    // Not again before the week is over; again once it is.
    f.alerts->whileShown = nullptr;
    // One second short of the stored date, so the number of alerts must stay at one.
    f.now = asked.addSecs(90 + 7 * 86400 - 1);
    f.firstRun->askDonation();
    EXPECT_EQ(f.alerts->shown.size(), 1);
    // Exactly the stored date: the limit itself counts as due.
    f.now = asked.addSecs(90 + 7 * 86400);
    f.firstRun->askDonation();
    EXPECT_EQ(f.alerts->shown.size(), 2);
}

TEST(FirstRun, DonatingOpensTheWebPageAndStopsThePrompt) {
    struct Case {
        QString page;
        bool browserOpens;
        bool handedOver;  // reached the browser
        bool askAfter;    // the prompt stays on
    } cases[] = {
        {QStringLiteral("https://cinelle.org/donate/"), true, true, false},
        {QStringLiteral("http://example.org/give?amount=5"), true, true, false},
        // The browser failing keeps the prompt for next time.
        {QStringLiteral("https://cinelle.org/donate/"), false, true, true},
        // Missing, malformed or not a web page: refused, the prompt stays on.
        {QString(), true, false, true},
        {QStringLiteral("not a url at all"), true, false, true},
        {QStringLiteral("http://[::1"), true, false, true},
        {QStringLiteral("https://"), true, false, true},
        {QStringLiteral("file:///etc/passwd"), true, false, true},
        {QStringLiteral("javascript:alert(1)"), true, false, true},
        {QStringLiteral("/usr/bin/xterm"), true, false, true},
    };
    for (const Case& c : cases) {
        FirstRunFixture f;
        f.browserOpens = c.browserOpens;
        f.store.setBool(true, CNAskDonation);
        f.store.setObject(c.page, CNDonationPageURL);
        f.alerts->answers = {CNAlertPresenter::kAlertDefaultReturn};
        f.firstRun->askDonation();
        const std::string label = c.page.toStdString();
        ASSERT_EQ(f.alerts->shown.size(), 1) << label;
        // The row with the failing browser expects its URL here too, since the opener was called
        // even though it returned false.
        EXPECT_EQ(f.opened, c.handedOver ? QList<QUrl>{QUrl(c.page)} : QList<QUrl>{}) << label;
        EXPECT_EQ(f.store.boolForKey(CNAskDonation), c.askAfter) << label;
        if (!c.handedOver) {
            EXPECT_TRUE(f.log.contains(QStringLiteral("ERROR: CNWebPageOpener: Refusing to open"))) << label;
        }
        // Donating never postpones: "CNAskDonationAfter" is left as it was.
        EXPECT_FALSE(f.store.objectForKey(CNAskDonationAfter).isValid()) << label;
    }
}
