// The application controller's launch-time dialogs and version check: their order at launch,
// the quit after a download page was opened, and the message boxes they are shown in.

#include "app/app_controller.h"
#include "app/first_run.h"
#include "app/message_box_alerts.h"
#include "app/version_check.h"
#include "app/version_data_loader.h"
#include "platform/core/log.h"
#include "platform/core/property_list.h"
#include "platform/core/run_loop.h"
#include "playback/full_screen_window.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/fake_panels.h"
#include "support/http_test_server.h"
#include "support/recording_playlist.h"
#include "support/scripted_alerts.h"
#include "support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using platform::RunLoop;
using testing_support::HttpTestServer;
using testing_support::ScriptedAlerts;

namespace {

// Panels that note in `events` when the Open panel is asked for (and answer Cancel).
struct RecordingPanels : testing_support::FakePanels {
    QStringList* events = nullptr;
    int runOpenPanel(const QString& directory, const QStringList& extensions, QStringList* paths) override {
        if (events) *events << QStringLiteral("open panel");
        return FakePanels::runOpenPanel(directory, extensions, paths);
    }
};

// Nests the release under the player's identifier and the "Release" key. The version text is
// fixed, so the tests steer the outcome through the build alone: an equal build is up to date, one
// higher is offered for download.
QByteArray versionData(int build, const QString& page) {
    const QVariantMap release{{QStringLiteral("Version"), QStringLiteral("9.0")},
                              {QStringLiteral("Build"), QVariant::fromValue<qint64>(build)},
                              {QStringLiteral("Page"), page}};
    return platform::serializePropertyList(QVariantMap{
        {QStringLiteral("org.cinelle.player"), QVariantMap{{QStringLiteral("Release"), release}}}});
}

// A controller without the main window on a private store and the manual clock, its dialogs
// scripted, its version data served from 127.0.0.1.
struct LaunchFixture {
    platform::UserDefaults store{QString()};
    HttpTestServer server;
    RecordingPanels panels;
    std::shared_ptr<ScriptedAlerts> alerts = std::make_shared<ScriptedAlerts>();
    QStringList events;
    QList<QUrl> opened;
    std::unique_ptr<CNAppController> controller;
    const int build = CNAppController::objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toInt();

    LaunchFixture() {
        CNUserDefaults::resetForTesting(&store);
        RunLoop::setManualClock(true);
        panels.events = &events;
        EXPECT_TRUE(server.listen());
        server.onRequest = [this](const QString& path) { events << QStringLiteral("download ") + path; };
        store.setObject(QVariantList{server.url(QStringLiteral("/m1/"))}, CNMirrorsKey);
        alerts->whileShown = [this](const CNAlert& alert) { events << alert.title; };
        // The playlist notes what it is given to play.
        controller = std::make_unique<CNAppController>(
            testing_support::recordingPlaylist([this](const QList<QUrl>& urls, bool, bool) {
                for (const QUrl& url : urls) events << QStringLiteral("play ") + url.fileName();
            }),
            &panels);
        CNFirstRun::Services firstRun;
        firstRun.alerts = alerts;
        firstRun.showHelp = [this] { events << QStringLiteral("help"); };
        firstRun.ownBuild = build;
        controller->setFirstRun(std::make_unique<CNFirstRun>(firstRun));
        // The controller's own version check, with the dialogs and the browser replaced.
        CNVersionCheck::Services& check = controller->versionCheck()->services();
        check.alerts = alerts;
        check.opener = CNWebPageOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    ~LaunchFixture() {
        controller.reset();
        RunLoop::setManualClock(false);
        CNUserDefaults::resetForTesting(nullptr);
    }
};

}  // namespace

TEST(LaunchChecks, AFirstLaunchWithoutFilesAsksThenHelpsThenOpensThenChecks) {
    LaunchFixture f;
    f.store.setBool(true, CNAskDonation);
    f.store.setInteger(2, CNOnLaunchDefaultAction);
    f.server.serve(QStringLiteral("/m1/cinelle/versiondata.plist"),
                   versionData(f.build, QStringLiteral("x")));
    f.alerts->answers = {CNAlertPresenter::kAlertDefaultReturn, CNAlertPresenter::kAlertOtherReturn};
    f.controller->applicationWillFinishLaunching();
    f.controller->applicationDidFinishLaunching();
    EXPECT_TRUE(f.events.isEmpty());  // nothing before the window has faded in
    RunLoop::runPending();
    // No donation prompt on a first launch; the check once the Open panel has gone.
    EXPECT_EQ(f.events, (QStringList{"ConfigureCheckForNewVersionMessage", "help", "open panel",
                                     "download /m1/cinelle/versiondata.plist"}));
    EXPECT_EQ(f.store.integerForKey(CNLastVersionSeen), f.build);
    EXPECT_EQ(f.store.stringForKey(CNNewVersionStatus), QStringLiteral("Up to date"));
    EXPECT_EQ(f.store.integerForKey(CNLaunchCount), 1);
    EXPECT_FALSE(f.controller->isLaunching());

    // The next launch of the same build: no question, no help; the check is not due for a week.
    LaunchFixture again;
    again.store.setBool(true, CNNewVersionShouldCheck);
    again.store.setInteger(again.build, CNLastVersionSeen);
    again.store.setBool(false, CNAskDonation);
    again.store.setObject(QDateTime::currentDateTimeUtc(), CNNewVersionLastTimeChecked);
    again.store.setInteger(0, CNOnLaunchDefaultAction);
    again.controller->applicationWillFinishLaunching();
    again.controller->applicationDidFinishLaunching();
    RunLoop::runPending();
    EXPECT_TRUE(again.events.isEmpty()) << again.events.join(u',').toStdString();
}

TEST(LaunchChecks, AMovieOpenedAtAFirstLaunchPlaysFirstAndTheQuestionWaitsForIdle) {
    LaunchFixture f;
    f.store.setBool(true, CNAskDonation);
    f.alerts->answers = {CNAlertPresenter::kAlertDefaultReturn};
    f.controller->applicationWillFinishLaunching();
    f.controller->applicationOpenFile(testing_support::mediaPath(QStringLiteral("blue.mp4")));
    f.controller->applicationDidFinishLaunching();
    RunLoop::runPending();
    EXPECT_EQ(f.events, QStringList{"play blue.mp4"});
    EXPECT_NE(f.store.integerForKey(CNLastVersionSeen), f.build);  // still due
    // The list played to its end and the player stays: the question, without the help.
    f.controller->playlistDidFinish();
    EXPECT_EQ(f.events, (QStringList{"play blue.mp4", "ConfigureCheckForNewVersionMessage"}));
    EXPECT_EQ(f.store.integerForKey(CNLastVersionSeen), f.build);
    EXPECT_TRUE(f.store.boolForKey(CNNewVersionShouldCheck));
    f.controller->playlistDidFinish();
    EXPECT_EQ(f.events.size(), 2);  // once a run

    // A later launch with checking on: the movie is handed over before the check starts.
    LaunchFixture later;
    later.store.setBool(true, CNNewVersionShouldCheck);
    later.store.setInteger(later.build, CNLastVersionSeen);
    later.server.serve(QStringLiteral("/m1/cinelle/versiondata.plist"),
                       versionData(later.build, QStringLiteral("x")));
    later.controller->applicationWillFinishLaunching();
    later.controller->applicationOpenFile(testing_support::mediaPath(QStringLiteral("blue.mp4")));
    later.controller->applicationDidFinishLaunching();
    RunLoop::runPending();
    EXPECT_EQ(later.events, (QStringList{"play blue.mp4", "download /m1/cinelle/versiondata.plist"}));
}

TEST(LaunchChecks, AQuitDuringTheFadeInStopsTheLaunch) {
    // A delegate that lets the quit wait (as the controller does while its window fades out).
    struct Later : platform::ApplicationDelegate {
        bool applicationOpenFile(const QString&) override { return true; }
        TerminateReply applicationShouldTerminate() override { return TerminateLater; }
    } quits;
    LaunchFixture f;
    f.store.setInteger(2, CNOnLaunchDefaultAction);
    f.controller->applicationWillFinishLaunching();
    f.controller->applicationOpenFile(testing_support::mediaPath(QStringLiteral("blue.mp4")));
    f.controller->applicationDidFinishLaunching();
    platform::Application::shared()->setDelegate(&quits);
    platform::Application::shared()->terminate();
    RunLoop::runPending();
    platform::Application::shared()->replyToApplicationShouldTerminate(false);
    platform::Application::shared()->setDelegate(f.controller.get());
    EXPECT_TRUE(f.events.isEmpty()) << f.events.join(u',').toStdString();
}

// Runs once without a sender and once with one, as at launch and from the menu; the offer, the
// page and the quit must be the same.
TEST(LaunchChecks, DownloadNowQuitsAfterTheFeedbackWhenThePageOpened) {
    for (bool asked : {false, true}) {
        LaunchFixture f;
        testing_support::RefusingDelegate quits;
        f.server.serve(QStringLiteral("/m1/cinelle/versiondata.plist"),
                       versionData(f.build + 1, QStringLiteral("https://cinelle.org/get/")));
        f.alerts->answers = {CNAlertPresenter::kAlertDefaultReturn};
        f.controller->controller();
        // Takes the controller's place as application delegate, so that the quit arrives here as a
        // count.
        platform::Application::shared()->setDelegate(&quits);
        f.controller->checkLatestVersion(asked ? &f : nullptr);
        EXPECT_EQ(f.opened, QList<QUrl>{QUrl(QStringLiteral("https://cinelle.org/get/"))});
        EXPECT_EQ(quits.asked, 0);  // the quit waits for its feedback to be seen
        // Moves the manual clock by ten seconds, no real waiting. The test fixes only that one
        // quit comes within that time, not the exact delay.
        RunLoop::advance(10);
        EXPECT_EQ(quits.asked, 1);
        // quits is destroyed before f at the end of each pass, so the delegate has to point back
        // at the controller before then.
        platform::Application::shared()->setDelegate(f.controller.get());
    }
}

TEST(LaunchChecks, DonateOpensTheDonationPage) {
    LaunchFixture f;
    f.store.setBool(true, CNAskDonation);
    f.store.setObject(QStringLiteral("https://cinelle.org/donate/"), CNDonationPageURL);
    std::vector<QUrl> opened;
    // The fixture gives first run no recording opener, so one is set here, through the reference
    // that services() returns. The local list is separate from f.opened, which belongs to the
    // version check.
    f.controller->firstRun()->services().opener = CNWebPageOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    f.controller->donate(&f);
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QStringLiteral("https://cinelle.org/donate/"))});
    EXPECT_FALSE(f.store.boolForKey(CNAskDonation));
}

TEST(MessageBoxAlerts, ShowTheButtonsAndTextsAsGivenAndAnswerTheChosenOne) {
    // Holds markup, a link and format placeholders. All of it must appear literally, neither
    // rendered nor substituted.
    const QString serverText = QStringLiteral("<b>9.0</b> %@ %1 <a href=\"file:///\">x</a>");
    struct Case {
        QString click;  // button title, or empty: Escape
        int answer;
    } cases[] = {
        {QStringLiteral("Download Now..."), CNAlertPresenter::kAlertDefaultReturn},
        {QStringLiteral("Skip Version"), CNAlertPresenter::kAlertAlternateReturn},
        {QStringLiteral("Later"), CNAlertPresenter::kAlertOtherReturn},
        {QString(), CNAlertPresenter::kAlertOtherReturn},
    };
    for (const Case& c : cases) {
        QStringList buttons;
        QList<Qt::TextFormat> formats;
        QStringList texts;
        // Queued before runAlert, which blocks. The timer fires inside the dialog's own event
        // loop, where the box is the active modal widget and can be read and answered.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            EXPECT_EQ(box->objectName(), QLatin1String(CNMessageBoxAlerts::kObjectName));
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            for (QLabel* label : box->findChildren<QLabel*>()) {
                // Labels without text say nothing about how the texts are shown, so they are left
                // out of both lists.
                if (label->text().isEmpty()) continue;
                texts << label->text();
                formats << label->textFormat();
            }
            if (c.click.isEmpty()) {
                // Rejecting the box is what Escape does; the expected answer is the same as for
                // "Later".
                box->reject();
                return;
            }
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == c.click) b->click();
            }
        });
        CNMessageBoxAlerts alerts;
        const int answer =
            alerts.runAlert({QStringLiteral("A new version"), serverText, QStringLiteral("Download Now..."),
                             QStringLiteral("Skip Version"), QStringLiteral("Later")});
        EXPECT_EQ(answer, c.answer) << c.click.toStdString();
        // Sorted because the order in which the box lists its buttons is not what is tested, only
        // that these three exist with their exact titles.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"Download Now...", "Later", "Skip Version"}));
        EXPECT_TRUE(texts.contains(serverText)) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("A new version")));
        for (Qt::TextFormat format : formats) EXPECT_EQ(format, Qt::PlainText);
    }
    // With one button, Escape answers it.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
    });
    CNMessageBoxAlerts alerts;
    // All three button titles are empty here, yet the box can still be dismissed and gives the
    // default answer.
    EXPECT_EQ(alerts.runAlert({QStringLiteral("Up to date"), QString(), QString(), QString(), QString()}),
              CNAlertPresenter::kAlertDefaultReturn);
}

TEST(LaunchChecks, TheMainWindowFadesInWhileTheCheckWaits) {
    // The server holds the request until the main window has faded in completely: the check
    // can succeed only if the fade went on while it waited.
    LaunchFixture f;
    // Undoes the fixture's manual clock: the fade and the waiting request have to progress
    // together in real time.
    RunLoop::setManualClock(false);
    f.controller->loadMainInterface();
    CNFullScreenWindow* window = f.controller->window();
    ASSERT_TRUE(window);
    const QString path = QStringLiteral("/m1/cinelle/versiondata.plist");
    // The first response keeps the request open until answerHeld() is called, so the check cannot
    // finish early.
    f.server.serve(path, HttpTestServer::Response{200, "", {}, true, true});
    float alphaWhenAsked = -1;
    // Looks every 20 ms whether the window is opaque. Once it is, the timer stops itself, puts the
    // real version data under the path and only then releases the request. If the fade stalled
    // during the check, the data would never be sent.
    auto watch = platform::Timer::scheduledTimer(0.02, true, [&](platform::Timer& timer) {
        if (window->alphaValue() < 1.0f) return;
        timer.invalidate();
        f.server.serve(path, versionData(f.build, QStringLiteral("x")));
        f.server.answerHeld();
    });
    window->show();
    // Sampled just before the check begins. The later test that it is below 1 shows the fade was
    // still under way, so it must have finished during the call.
    alphaWhenAsked = window->alphaValue();
    f.controller->checkLatestVersion(&f);
    // Stops the timer if the check ended without it having fired to the end; its callback refers
    // to locals of this test.
    watch->invalidate();
    EXPECT_LT(alphaWhenAsked, 1.0f);
    EXPECT_EQ(window->alphaValue(), 1.0f);
    // With a sender, an up-to-date result is announced in an alert. The first-launch test gets the
    // same result and shows none.
    EXPECT_EQ(f.alerts->titles(), QStringList{QStringLiteral("YouHaveLatestVersionMessage")});
    EXPECT_EQ(f.store.stringForKey(CNNewVersionStatus), QStringLiteral("Up to date"));
}

TEST(LaunchChecks, AQuitEndsTheCheckAndTriesNoFurtherMirror) {
    // A delegate that lets the quit wait (as the controller does while its window fades out).
    struct Later : platform::ApplicationDelegate {
        bool applicationOpenFile(const QString&) override { return true; }
        TerminateReply applicationShouldTerminate() override { return TerminateLater; }
    } later;
    LaunchFixture f;
    testing_support::LogCapture log;
    f.store.setObject(
        QVariantList{f.server.url(QStringLiteral("/m1/")), f.server.url(QStringLiteral("/m2/"))},
        CNMirrorsKey);
    f.server.serve(QStringLiteral("/m1/cinelle/versiondata.plist"),
                   HttpTestServer::Response{200, "", {}, true, true});
    f.server.serve(QStringLiteral("/m2/cinelle/versiondata.plist"),
                   versionData(f.build, QStringLiteral("x")));
    platform::Application::shared()->setDelegate(&later);
    // The first mirror never answers; a quit comes, then a fifth of a second passes. (Should
    // the quit be missed, the time-out ends the wait ten seconds later.)
    f.server.onRequest = [](const QString&) {
        platform::Application::shared()->terminate();
        QTimer::singleShot(0, [] { RunLoop::advance(0.2); });
        QTimer::singleShot(50, [] { RunLoop::advance(20); });
    };
    // Why the mirror failed is a trace line: a quit is no error.
    const bool tracing = gTracingEnabled.exchange(true);
    f.controller->checkLatestVersion(&f);
    gTracingEnabled = tracing;
    const bool quitting = platform::Application::shared()->isQuitting();
    platform::Application::shared()->replyToApplicationShouldTerminate(false);
    platform::Application::shared()->setDelegate(f.controller.get());
    EXPECT_TRUE(quitting);
    EXPECT_TRUE(log.contains(QStringLiteral("the player is quitting")));
    EXPECT_FALSE(log.contains(QStringLiteral("no answer within")));
    EXPECT_EQ(log.count(QStringLiteral("ERROR: ")), 0);
    EXPECT_EQ(f.server.requests(), QStringList{QStringLiteral("/m1/cinelle/versiondata.plist")});
    EXPECT_TRUE(f.alerts->shown.isEmpty());  // no failure reported: the player is on its way out
    EXPECT_FALSE(f.controller->versionCheck()->isChecking());
}
