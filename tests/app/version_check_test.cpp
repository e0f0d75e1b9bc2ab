// The version check against a real HTTP server on 127.0.0.1: deciding when it is due, the
// mirror list, redirects, build records, the dialogs and the user's choices, and the limits
// that keep a bad server from hanging or fooling the player.

#include "app/version_check.h"
#include "app/version_data_loader.h"
#include "platform/core/log.h"
#include "platform/core/notification_center.h"
#include "platform/core/property_list.h"
#include "platform/core/run_loop.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/http_test_server.h"
#include "support/scripted_alerts.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>

using platform::RunLoop;
using testing_support::HttpTestServer;
using testing_support::ScriptedAlerts;

namespace {

// Passed to the check as the running build. Remote builds are written relative to it, so equal,
// older and newer stay what they are if the number changes.
constexpr int kOwnBuild = 40;
const QString kBundle = QStringLiteral("org.cinelle.player");
// Appended to a mirror's folder, so the mirror "m1" is asked for /m1/cinelle/versiondata.plist.
const QString kDataPath = QStringLiteral("/cinelle/versiondata.plist");

struct Build {
    QString version;
    int build;
    QString page;
};

// The build number is stored as a 64-bit integer, while version and page are plain strings.
QVariantMap record(const Build& b) {
    return {{QStringLiteral("Version"), b.version},
            {QStringLiteral("Build"), QVariant::fromValue<qint64>(b.build)},
            {QStringLiteral("Page"), b.page}};
}

// Version data with a release record and, when given, a beta record.
QByteArray versionData(const Build& release, const Build* beta = nullptr, const QVariantMap& extra = {}) {
    // Extra keys go in first, so a "Release" or "Beta" among them would be replaced by the records
    // below. The result nests as bundle, then record, then fields.
    QVariantMap entry = extra;
    entry.insert(QStringLiteral("Release"), record(release));
    // A null pointer leaves the record out entirely, which is how the tests describe a server
    // without a beta.
    if (beta) entry.insert(QStringLiteral("Beta"), record(*beta));
    return platform::serializePropertyList(QVariantMap{{kBundle, entry}});
}

// The key stands at the top level, not inside the entry of a bundle, so such an answer holds no
// build records at all.
QByteArray redirectData(const QString& root) {
    return platform::serializePropertyList(QVariantMap{{QStringLiteral("RedirectURL"), root}});
}

// The network, but https://secure.test/ reaches the test's server on 127.0.0.1 (which speaks
// plain HTTP): the player asked for an https address, and that is what its checks see.
class SecureTestNetwork : public QNetworkAccessManager {
  public:
    explicit SecureTestNetwork(quint16 port) : _port(port) {}
    static QString root(const QString& name) { return QStringLiteral("https://secure.test/") + name + u'/'; }

  protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override {
        QUrl url = request.url();
        if (url.scheme() != QLatin1String("https") || url.host() != QLatin1String("secure.test"))
            return QNetworkAccessManager::createRequest(op, request, data);
        url.setScheme(QStringLiteral("http"));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(_port);
        QNetworkRequest carried(request);
        carried.setUrl(url);
        return QNetworkAccessManager::createRequest(op, carried, data);
    }

  private:
    quint16 _port;
};

// A check on a private settings store, with scripted dialogs, a recording browser, a fixed
// clock and a real HTTP server whose mirrors are folders /<name>/ (reached over https too, as
// SecureTestNetwork::root(name)).
struct CheckFixture {
    platform::UserDefaults store{QString()};
    HttpTestServer server;
    std::unique_ptr<SecureTestNetwork> network;
    std::shared_ptr<ScriptedAlerts> alerts = std::make_shared<ScriptedAlerts>();
    QList<QUrl> opened;
    bool browserOpens = true;
    int quits = 0;
    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    std::unique_ptr<CNVersionCheck> check;
    QStringList events;  // "begin", "end", "changed:<key>"
    platform::Observers observers;
    testing_support::LogCapture log;

    explicit CheckFixture(CNVersionDataLoader::Limits limits = {}) {
        CNUserDefaults::resetForTesting(&store);
        CNUserDefaults::standardUserDefaults();
        EXPECT_TRUE(server.listen());
        network = std::make_unique<SecureTestNetwork>(server.port());
        CNVersionCheck::Services services;
        services.alerts = alerts;
        services.loader = std::make_shared<CNVersionDataLoader>(network.get(), limits);
        services.opener = CNWebPageOpener([this](const QUrl& url) {
            opened << url;
            return browserOpens;
        });
        services.clock = [this] { return now; };
        services.quit = [this] { ++quits; };
        services.ownBuild = kOwnBuild;
        services.bundleIdentifier = kBundle;
        check = std::make_unique<CNVersionCheck>(std::move(services));
        observers.add(CNVersionCheckNotification, [this](const platform::Notification& n) {
            events << (n.isObject(CNVersionCheckBeginNotification) ? QStringLiteral("begin")
                       : n.isObject(CNVersionCheckEndNotification) ? QStringLiteral("end")
                                                                   : QStringLiteral("?"));
        });
        observers.add(CNPreferencesChangedNotification, [this](const platform::Notification& n) {
            events << QStringLiteral("changed:") + n.stringObject();
        });
    }
    ~CheckFixture() {
        check.reset();
        network.reset();
        CNUserDefaults::resetForTesting(nullptr);
    }
    QString mirror(const QString& name) const {
        return server.url(QLatin1Char('/') + name + QLatin1Char('/'));
    }
    QString dataPath(const QString& name) const { return QLatin1Char('/') + name + kDataPath; }
    void serve(const QString& name, const QByteArray& data) { server.serve(dataPath(name), data); }
    void setMirrors(const QStringList& mirrors) {
        QVariantList list;
        for (const QString& m : mirrors) list << m;
        store.setObject(list, CNMirrorsKey);
    }
    QStringList mirrors() const {
        QStringList out;
        for (const QVariant& v : store.arrayForKey(CNMirrorsKey)) out << v.toString();
        return out;
    }
    // The state a failed check must leave alone.
    void setEarlierOutcome() {
        store.setObject(now.addDays(-3), CNNewVersionLastTimeChecked);
        store.setObject(QStringLiteral("earlier"), CNNewVersionStatus);
    }
    bool earlierOutcomeKept() const {
        return store.dateForKey(CNNewVersionLastTimeChecked) == now.addDays(-3) &&
               store.stringForKey(CNNewVersionStatus) == QStringLiteral("earlier");
    }
    const QStringList succeeded{QStringLiteral("begin"),
                                QStringLiteral("changed:CNNewVersionLastTimeChecked"), QStringLiteral("end")};
    const QStringList failed{QStringLiteral("begin"), QStringLiteral("end")};
};

}  // namespace

TEST(VersionCheck, DecidesWhenTheAutomaticCheckIsDue) {
    // The switch beats everything else: when it is off, even a check 100 days old is not due.
    // Period 1 is a day, period 2 is seven days with the seventh included, and period 3 lies
    // between 29 and 31 days. Period 0 and the unknown 7 are due at once.
    struct Case {
        bool shouldCheck;
        int period;
        double daysAgo;  // NaN: never checked
        bool due;
    } cases[] = {
        {false, 2, NAN, false}, {false, 0, 100, false}, {true, 2, NAN, true},  {true, 2, 6, false},
        {true, 2, 8, true},     {true, 2, 7, true},     {true, 1, 0.9, false}, {true, 1, 1.1, true},
        {true, 3, 29, false},   {true, 3, 31, true},    {true, 0, 0, true},    {true, 7, 0.01, true},
        {true, 2, -1, false},  // a last check "tomorrow" (a clock set back) waits out its period
    };
    for (const Case& c : cases) {
        CheckFixture f;
        f.store.setBool(c.shouldCheck, CNNewVersionShouldCheck);
        f.store.setInteger(c.period, CNNewVersionCheckingPeriod);
        // NaN does not equal even itself, so it needs this test; such a row stores no date.
        // Otherwise the days become seconds: 0.9 days is 77760 seconds back, and -1 lies 86400
        // seconds ahead of the clock.
        if (!std::isnan(c.daysAgo))
            f.store.setObject(f.now.addSecs(static_cast<qint64>(-c.daysAgo * 86400)),
                              CNNewVersionLastTimeChecked);
        EXPECT_EQ(f.check->shouldCheckLatestVersion(), c.due)
            << c.shouldCheck << " period " << c.period << " days ago " << c.daysAgo;
    }
}

TEST(VersionCheck, TheShippedSettingsCheckWeeklyFromTheProjectsSites) {
    CheckFixture f;
    EXPECT_FALSE(f.store.objectForKey(CNNewVersionLastTimeChecked).isValid());  // never checked yet
    EXPECT_EQ(f.store.integerForKey(CNNewVersionCheckingPeriod), 2);
    // Stops the test on an empty list, for which the loop below would pass without checking
    // anything.
    ASSERT_FALSE(f.mirrors().isEmpty());
    for (const QString& m : f.mirrors()) {
        // Paths are resolved against the mirror's root, and resolving drops whatever follows the
        // last slash of the base: "x" against /a gives /x, but against /a/ it gives /a/x.
        EXPECT_TRUE(m.startsWith(QStringLiteral("https://")) && m.endsWith(u'/')) << m.toStdString();
    }
    EXPECT_TRUE(f.store.stringForKey(CNDonationPageURL).startsWith(QStringLiteral("https://")));
    EXPECT_FALSE(f.store.stringForKey(CNVersionDataKey).isEmpty());
}

TEST(VersionCheck, AnUpToDateBuildSpeaksOnlyWhenAsked) {
    // The same build and one three lower, 40 and 37, must both count as up to date, so an older
    // file on a server offers no downgrade.
    for (int remote : {kOwnBuild, kOwnBuild - 3}) {
        for (bool asked : {false, true}) {
            CheckFixture f;
            f.setMirrors({f.mirror(QStringLiteral("m1"))});
            f.serve(QStringLiteral("m1"),
                    versionData({QStringLiteral("1.0"), remote, QStringLiteral("x.html")}));
            f.check->checkLatestVersion(asked);
            // The call returns after the check has ended, so the events and the store can be
            // compared straight away.
            EXPECT_EQ(f.events, f.succeeded) << remote << asked;
            EXPECT_EQ(f.store.stringForKey(CNNewVersionStatus), QStringLiteral("Up to date"));
            EXPECT_EQ(f.store.dateForKey(CNNewVersionLastTimeChecked), f.now);
            // The mirror that answered was already first, so the list stays as it was.
            EXPECT_EQ(f.mirrors(), QStringList{f.mirror(QStringLiteral("m1"))});
            if (asked) {
                ASSERT_EQ(f.alerts->shown.size(), 1);
                // No translator is installed, so the texts appear as their bare keys.
                EXPECT_EQ(f.alerts->shown[0].title, QStringLiteral("YouHaveLatestVersionMessage"));
                EXPECT_EQ(f.alerts->shown[0].message, QStringLiteral("YouHaveLatestVersionDetails"));
                EXPECT_EQ(f.alerts->shown[0].defaultButton, QStringLiteral("OK"));
                EXPECT_TRUE(f.alerts->shown[0].alternateButton.isEmpty() &&
                            f.alerts->shown[0].otherButton.isEmpty());
            } else {
                EXPECT_TRUE(f.alerts->shown.isEmpty());
            }
        }
    }
}

TEST(VersionCheck, ASkippedBuildIsSilentAtLaunchButOfferedWhenAsked) {
    for (bool asked : {false, true}) {
        CheckFixture f;
        // Build 41 is both the skipped one and the one the server offers. The status still reports
        // it in both runs; skipping silences just the dialog, and only when nobody asked.
        f.store.setInteger(kOwnBuild + 1, CNNewVersionSkipTo);
        f.setMirrors({f.mirror(QStringLiteral("m1"))});
        f.serve(QStringLiteral("m1"),
                versionData({QStringLiteral("2.1"), kOwnBuild + 1, QStringLiteral("get.html")}));
        f.check->checkLatestVersion(asked);
        EXPECT_EQ(f.events, f.succeeded);
        EXPECT_EQ(f.store.stringForKey(CNNewVersionStatus),
                  QStringLiteral("Newer Release version 2.1 available"));
        EXPECT_EQ(f.alerts->titles(),
                  asked ? QStringList{QStringLiteral("NewVersionAvailableMessage")} : QStringList{});
    }
    // A build beyond the skipped one is offered at launch again.
    CheckFixture f;
    // Build 41 is skipped and 42 is offered, so skipping must compare build numbers and not act as
    // a general off switch.
    f.store.setInteger(kOwnBuild + 1, CNNewVersionSkipTo);
    f.setMirrors({f.mirror(QStringLiteral("m1"))});
    f.serve(QStringLiteral("m1"),
            versionData({QStringLiteral("2.2"), kOwnBuild + 2, QStringLiteral("get.html")}));
    f.check->checkLatestVersion(false);
    EXPECT_EQ(f.alerts->titles(), QStringList{QStringLiteral("NewVersionAvailableMessage")});
}

TEST(VersionCheck, TheChoiceOnANewerBuild) {
    // A relative page lands below the mirror's folder, while one that starts with a slash replaces
    // the folder. The player quits only after the browser has reported success. Skipping stores
    // the offered build, 41; in the other rows the key stays absent and reads as 0.
    struct Case {
        int answer;
        QString page;
        bool browserOpens;
        QString opened;  // path on the server, or empty: nothing handed to the browser
        int quits;
        long long skipTo;
    } cases[] = {
        {CNAlertPresenter::kAlertDefaultReturn, QStringLiteral("download/2.1.html"), true,
         QStringLiteral("/m1/download/2.1.html"), 1, 0},
        {CNAlertPresenter::kAlertDefaultReturn, QStringLiteral("/releases/"), true,
         QStringLiteral("/releases/"), 1, 0},
        // The browser failing leaves the player running.
        {CNAlertPresenter::kAlertDefaultReturn, QStringLiteral("download/2.1.html"), false,
         QStringLiteral("/m1/download/2.1.html"), 0, 0},
        // Pages that are not web pages are refused and the player goes on.
        {CNAlertPresenter::kAlertDefaultReturn, QStringLiteral("file:///etc/passwd"), true, QString(), 0, 0},
        {CNAlertPresenter::kAlertDefaultReturn, QStringLiteral("javascript:alert(1)"), true, QString(), 0, 0},
        {CNAlertPresenter::kAlertAlternateReturn, QStringLiteral("download/2.1.html"), true, QString(), 0,
         41},
        {CNAlertPresenter::kAlertOtherReturn, QStringLiteral("download/2.1.html"), true, QString(), 0, 0},
    };
    for (const Case& c : cases) {
        CheckFixture f;
        f.browserOpens = c.browserOpens;
        f.alerts->answers = {c.answer};
        f.setMirrors({f.mirror(QStringLiteral("m1"))});
        f.serve(QStringLiteral("m1"), versionData({QStringLiteral("2.1"), kOwnBuild + 1, c.page}));
        f.check->checkLatestVersion(false);
        const std::string label = c.page.toStdString() + " answer " + std::to_string(c.answer);
        // Stops here if no dialog was shown, because the next line refers to the first one.
        ASSERT_EQ(f.alerts->shown.size(), 1) << label;
        const CNAlert& alert = f.alerts->shown[0];
        EXPECT_EQ(alert.title, QStringLiteral("NewVersionAvailableMessage")) << label;
        EXPECT_EQ((QStringList{alert.defaultButton, alert.alternateButton, alert.otherButton}),
                  (QStringList{"Download Now...", "Skip Version", "Later"}))
            << label;
        // An empty path means the opener was not called at all. In the row where the browser fails
        // the URL is still expected, and the quit count of 0 below tells the two apart.
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(f.opened.isEmpty()) << label;
        } else {
            EXPECT_EQ(f.opened, QList<QUrl>{QUrl(f.server.url(c.opened))}) << label;
        }
        EXPECT_EQ(f.quits, c.quits) << label;
        EXPECT_EQ(f.store.integerForKey(CNNewVersionSkipTo), c.skipTo) << label;
        // Pages with these schemes must be refused with a logged error, so they do not look like a
        // plain Later.
        if (c.page.startsWith(QStringLiteral("file:")) || c.page.startsWith(QStringLiteral("javascript:"))) {
            EXPECT_TRUE(f.log.contains(QStringLiteral("ERROR: CNWebPageOpener: Refusing to open"))) << label;
        }
        // Whatever the choice, the check itself succeeded.
        EXPECT_EQ(f.events, f.succeeded) << label;
        EXPECT_EQ(f.store.dateForKey(CNNewVersionLastTimeChecked), f.now) << label;
    }
}

TEST(VersionCheck, ServerTextsAreShownVerbatim) {
    // The real English texts are needed: without a translator the message is a bare key with no
    // place to put the version into.
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/translations/cinelle_en.qm")));
    QCoreApplication::installTranslator(&english);
    CheckFixture f;
    // Each part would change if the version were used as a format or searched for placeholders
    // after it was inserted: %1 is Qt's own marker, the others are printf style, and the tags
    // would vanish if read as markup.
    const QString version = QStringLiteral("9 %@ %1 %d %s %% <b>bold</b>");
    f.setMirrors({f.mirror(QStringLiteral("m1"))});
    f.serve(QStringLiteral("m1"), versionData({version, kOwnBuild + 1, QStringLiteral("x.html")}));
    f.check->checkLatestVersion(true);
    // The texts were produced during the check, so the translator can go before they are compared.
    // Other tests in this program expect the bare keys.
    QCoreApplication::removeTranslator(&english);
    ASSERT_EQ(f.alerts->shown.size(), 1);
    EXPECT_EQ(f.alerts->shown[0].message, QStringLiteral("The latest Release is version ") + version +
                                              QStringLiteral(". Would you like to download it now?"));
    EXPECT_EQ(f.store.stringForKey(CNNewVersionStatus),
              QStringLiteral("Newer Release version ") + version + QStringLiteral(" available"));
}

TEST(VersionCheck, TheBetaRecordDecidesOnlyWhenAskedForAndPresent) {
    // The beta is five builds ahead while the release served below equals the running build, so
    // the status shows which record decided.
    const Build beta{QStringLiteral("3.0b1"), kOwnBuild + 5, QStringLiteral("beta.html")};
    struct Case {
        bool checkBeta;
        bool hasBeta;
        QString status;
    } cases[] = {
        {true, true, QStringLiteral("Newer Beta version 3.0b1 available")},
        {true, false, QStringLiteral("Up to date")},  // no beta: the release record decides
        {false, true, QStringLiteral("Up to date")},
    };
    for (const Case& c : cases) {
        CheckFixture f;
        f.store.setBool(c.checkBeta, CNNewVersionShouldCheckBeta);
        f.setMirrors({f.mirror(QStringLiteral("m1"))});
        f.serve(QStringLiteral("m1"),
                versionData({QStringLiteral("1.0"), kOwnBuild, QStringLiteral("r.html")},
                            c.hasBeta ? &beta : nullptr));
        f.check->checkLatestVersion(false);
        EXPECT_EQ(f.store.stringForKey(CNNewVersionStatus), c.status) << c.checkBeta << c.hasBeta;
        EXPECT_EQ(f.events, f.succeeded);
    }
}

TEST(VersionCheck, TheFirstMirrorRefusingTheSecondServesAndGoesFirst) {
    CheckFixture f;
    const QString refusing = QStringLiteral("http://127.0.0.1:%1/").arg(HttpTestServer::closedPort());
    f.setMirrors({refusing, f.mirror(QStringLiteral("m2")), f.mirror(QStringLiteral("m3"))});
    f.serve(QStringLiteral("m2"), versionData({QStringLiteral("1.0"), kOwnBuild, QStringLiteral("x.html")}));
    const bool tracing = gTracingEnabled.exchange(true);
    f.check->checkLatestVersion(false);
    gTracingEnabled = tracing;
    EXPECT_EQ(f.events, f.succeeded);
    EXPECT_EQ(f.mirrors(),
              (QStringList{f.mirror(QStringLiteral("m2")), refusing, f.mirror(QStringLiteral("m3"))}));
    // The mirror that failed is traced; the check succeeded, so no error is written.
    EXPECT_TRUE(f.log.contains(QStringLiteral("Unable to download any data from ") + refusing +
                               QStringLiteral("cinelle/versiondata.plist.")));
    EXPECT_EQ(f.log.count(QStringLiteral("ERROR: ")), 0) << f.log.lines().join(u'\n').toStdString();
    EXPECT_EQ(f.server.requests(), QStringList{f.dataPath(QStringLiteral("m2"))});
}

TEST(VersionCheck, ARedirectTargetServesAndBecomesTheFirstMirror) {
    CheckFixture f;
    f.setMirrors({f.mirror(QStringLiteral("m1")), f.mirror(QStringLiteral("m2"))});
    // The redirect names a new root, not a file, so the data path is added to it and the next
    // request is for /moved/cinelle/versiondata.plist.
    f.serve(QStringLiteral("m1"), redirectData(f.mirror(QStringLiteral("moved"))));
    f.serve(QStringLiteral("moved"),
            versionData({QStringLiteral("2.0"), kOwnBuild + 1, QStringLiteral("get/")}));
    f.alerts->answers = {CNAlertPresenter::kAlertDefaultReturn};
    f.check->checkLatestVersion(false);
    EXPECT_EQ(f.events, f.succeeded);
    EXPECT_EQ(f.server.requests(),
              (QStringList{f.dataPath(QStringLiteral("m1")), f.dataPath(QStringLiteral("moved"))}));
    // The new root is put in front and the old mirrors stay behind it, including the one that sent
    // the redirect.
    EXPECT_EQ(f.mirrors(), (QStringList{f.mirror(QStringLiteral("moved")), f.mirror(QStringLiteral("m1")),
                                        f.mirror(QStringLiteral("m2"))}));
    // The download page is resolved against the root that served the file.
    EXPECT_EQ(f.opened, QList<QUrl>{QUrl(f.server.url(QStringLiteral("/moved/get/")))});
}

TEST(VersionCheck, AnHTTPRedirectIsFollowedWithinTheSameMirror) {
    CheckFixture f;
    f.setMirrors({f.mirror(QStringLiteral("m1")), f.mirror(QStringLiteral("m2"))});
    // Here the redirect is part of the HTTP answer, so it changes where this one file comes from
    // but not the root; compare the redirect inside the data, which brings in a new mirror.
    f.server.redirect(f.dataPath(QStringLiteral("m1")), QStringLiteral("/elsewhere/data.plist"));
    f.server.serve(QStringLiteral("/elsewhere/data.plist"),
                   versionData({QStringLiteral("1.0"), kOwnBuild, QStringLiteral("x.html")}));
    f.check->checkLatestVersion(false);
    EXPECT_EQ(f.events, f.succeeded);
    EXPECT_EQ(f.server.requests(), (QStringList{f.dataPath(QStringLiteral("m1")), "/elsewhere/data.plist"}));
    // The mirror that answered stays first: nothing to rewrite.
    EXPECT_EQ(f.mirrors(), (QStringList{f.mirror(QStringLiteral("m1")), f.mirror(QStringLiteral("m2"))}));
}

TEST(VersionCheck, RedirectLoopsEndAndTheNextMirrorServes) {
    // The first pass redirects through the data, the second through HTTP. Both must stop at the
    // same limit, so six requests reach the looping mirror in either pass.
    for (bool http : {false, true}) {
        CheckFixture f;
        f.setMirrors({f.mirror(QStringLiteral("loop")), f.mirror(QStringLiteral("m2"))});
        if (http) {
            f.server.redirect(f.dataPath(QStringLiteral("loop")),
                              f.server.url(f.dataPath(QStringLiteral("loop"))));
        } else {
            f.serve(QStringLiteral("loop"), redirectData(f.mirror(QStringLiteral("loop"))));
        }
        f.serve(QStringLiteral("m2"),
                versionData({QStringLiteral("1.0"), kOwnBuild, QStringLiteral("x.html")}));
        f.check->checkLatestVersion(false);
        // The first answer and five redirects followed, then the next mirror.
        EXPECT_EQ(f.server.count(f.dataPath(QStringLiteral("loop"))), 1 + CNVersionCheck::kMaxRedirects)
            << http;
        // The redirects used up by the first mirror do not count against the second, which needs a
        // single request.
        EXPECT_EQ(f.server.count(f.dataPath(QStringLiteral("m2"))), 1) << http;
        EXPECT_EQ(f.events, f.succeeded) << http;
        EXPECT_EQ(f.mirrors().first(), f.mirror(QStringLiteral("m2"))) << http;
    }
}

TEST(VersionCheck, BadAnswersFailTheMirrorAndKeepTheEarlierOutcome) {
    const QByteArray fiveMiB(5 * 1024 * 1024, 'x');
    struct Case {
        const char* name;
        HttpTestServer::Response response;
        const char* logged;
    } cases[] = {
        {"malformed plist",
         {200, "<?xml version=\"1.0\"?><plist><dict><key>x</dict></plist>", {}, true, false},
         "not a property-list dictionary"},
        {"not a dictionary",
         {200, platform::serializePropertyList(QVariantList{1, 2}), {}, true, false},
         "not a property-list dictionary"},
        {"no entry for the bundle",
         {200,
          platform::serializePropertyList(QVariantMap{{QStringLiteral("org.other.app"), QVariantMap{}}}),
          {},
          true,
          false},
         "No version data for bundle: org.cinelle.player"},
        {"no build record",
         {200, platform::serializePropertyList(QVariantMap{{kBundle, QVariantMap{}}}), {}, true, false},
         "No version data neither for Beta nor for Release, file corrupt?"},
        {"not found", {404, "gone", {}, true, false}, "the server answered 404"},
        {"5 MiB announced", {200, fiveMiB, {}, true, false}, "larger than 1048576 bytes"},
        {"5 MiB unannounced", {200, fiveMiB, {}, false, false}, "larger than 1048576 bytes"},
        {"redirect to a file",
         {302, "", {{"Location", "file:///etc/passwd"}}, true, false},
         "refused a redirect to file:///etc/passwd"},
    };
    for (const Case& c : cases) {
        CheckFixture f;
        f.setEarlierOutcome();
        f.setMirrors({f.mirror(QStringLiteral("m1"))});
        f.server.serve(f.dataPath(QStringLiteral("m1")), c.response);
        f.check->checkLatestVersion(true);
        EXPECT_EQ(f.events, f.failed) << c.name;
        EXPECT_TRUE(f.earlierOutcomeKept()) << c.name;
        EXPECT_TRUE(f.log.contains(QLatin1String(c.logged))) << c.name << "\n"
                                                             << f.log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(
            f.log.contains(QStringLiteral("Failed to reach all mirror sites, not connected to internet?")))
            << c.name;
        EXPECT_EQ(f.log.count(QStringLiteral("ERROR: ")), 1) << c.name;
        EXPECT_EQ(f.alerts->titles(), QStringList{QStringLiteral("CheckNewVersionFailedMessage")}) << c.name;
        EXPECT_EQ(f.alerts->shown.value(0).message, QStringLiteral("CheckNewVersionFailedDetails")) << c.name;
    }
}

TEST(VersionCheck, NoMirrorAnsweringAtLaunchWritesOneErrorLineNamingEach) {
    // Offline as a machine meets it: nothing listens, or the server knows no version data.
    CheckFixture f;
    const QString refused1 = QStringLiteral("http://127.0.0.1:%1/").arg(HttpTestServer::closedPort());
    const QString refused2 = QStringLiteral("http://127.0.0.1:%1/b/").arg(HttpTestServer::closedPort());
    f.setEarlierOutcome();
    f.setMirrors({refused1, f.mirror(QStringLiteral("absent")), refused2});
    f.check->checkLatestVersion(false);
    EXPECT_EQ(f.events, f.failed);
    EXPECT_TRUE(f.earlierOutcomeKept());
    EXPECT_TRUE(f.alerts->shown.isEmpty());
    const QStringList lines = f.log.lines().filter(QStringLiteral("ERROR: "));
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("not connected to internet?"))) << lines[0].toStdString();
    for (const QString& mirror : {refused1, f.mirror(QStringLiteral("absent")), refused2}) {
        EXPECT_TRUE(lines[0].contains(mirror + QStringLiteral("cinelle/versiondata.plist: ")))
            << mirror.toStdString() << "\n"
            << lines[0].toStdString();
    }
    EXPECT_TRUE(lines[0].contains(QStringLiteral("the server answered 404"))) << lines[0].toStdString();
}

TEST(VersionCheck, UnusableRootsAndAnEmptyListEndQuietly) {
    struct Case {
        QStringList mirrors;
        bool failedAlert;
        const char* logged;
    } cases[] = {
        {{}, false, nullptr},
        {{QString()}, true, "Unable to construct root URL."},
        {{QStringLiteral("no root at all")}, true, "Unable to construct version data URL."},
        {{QStringLiteral("file:///etc/")}, true, "only http and https addresses are downloaded"},
        {{QStringLiteral("ftp://127.0.0.1/")}, true, "only http and https addresses are downloaded"},
    };
    for (const Case& c : cases) {
        CheckFixture f;
        f.setEarlierOutcome();
        f.setMirrors(c.mirrors);
        f.check->checkLatestVersion(true);
        const std::string label = c.mirrors.join(u',').toStdString();
        EXPECT_EQ(f.events, f.failed) << label;
        EXPECT_TRUE(f.earlierOutcomeKept()) << label;
        EXPECT_EQ(f.alerts->shown.size(), c.failedAlert ? 1 : 0) << label;
        if (c.logged) {
            EXPECT_TRUE(f.log.contains(QLatin1String(c.logged))) << label;
        }
        EXPECT_TRUE(f.server.requests().isEmpty());
    }
    // An automatic check that fails says nothing.
    CheckFixture f;
    f.setMirrors({f.mirror(QStringLiteral("absent"))});
    f.check->checkLatestVersion(false);
    EXPECT_EQ(f.events, f.failed);
    EXPECT_TRUE(f.alerts->shown.isEmpty());
}

TEST(VersionCheck, ADonationPageFromTheDataIsTakenWhenItIsAWebPage) {
    struct Case {
        QString page;
        QString stored;
    } cases[] = {
        {QStringLiteral("https://cinelle.org/give/"), QStringLiteral("https://cinelle.org/give/")},
        {QString(), QStringLiteral("https://before.example/")},
        {QStringLiteral("file:///home/"), QStringLiteral("https://before.example/")},
    };
    for (const Case& c : cases) {
        CheckFixture f;
        // A known earlier page shows the difference between taking the new one and leaving the old
        // one in place.
        f.store.setObject(QStringLiteral("https://before.example/"), CNDonationPageURL);
        f.setMirrors({f.mirror(QStringLiteral("m1"))});
        // The page travels as an extra key in the bundle's entry, beside the release record. An
        // unusable page is passed over without failing the check, as the events below show.
        f.serve(QStringLiteral("m1"), versionData({QStringLiteral("1.0"), kOwnBuild, QStringLiteral("x")},
                                                  nullptr, {{CNDonationPageURL, c.page}}));
        f.check->checkLatestVersion(false);
        EXPECT_EQ(f.store.stringForKey(CNDonationPageURL), c.stored) << c.page.toStdString();
        EXPECT_EQ(f.events, f.succeeded);
    }
}

TEST(VersionCheck, AServerThatNeverAnswersEndsAtTheTimeOut) {
    // The clock is switched before the fixture exists and switched back after its block has ended,
    // so the whole check runs on manual time and ten seconds pass without waiting.
    RunLoop::setManualClock(true);
    {
        CheckFixture f;
        f.setMirrors({f.mirror(QStringLiteral("silent"))});
        // The last field makes the server accept the request and hold back its answer.
        f.server.serve(f.dataPath(QStringLiteral("silent")),
                       HttpTestServer::Response{200, "", {}, true, true});
        bool pendingJustBefore = false;
        // The callback may refer to local variables because the check does not return until the
        // wait is over, and the clock is moved during that wait.
        f.server.onRequest = [&](const QString&) {
            // The request has arrived and will never be answered: move the clock to just
            // before the time-out, look, then past it.
            QTimer::singleShot(0, [&] {
                RunLoop::advance(9.9);
                pendingJustBefore = f.check->isChecking() && f.events == QStringList{QStringLiteral("begin")};
                // A second turn of the loop separates the two steps. The clock then stands at 10.1
                // seconds, just past the limit of 10.
                QTimer::singleShot(0, [] { RunLoop::advance(0.2); });
            });
        };
        f.check->checkLatestVersion(false);
        EXPECT_TRUE(pendingJustBefore);
        EXPECT_EQ(f.events, f.failed);
        EXPECT_TRUE(f.log.contains(QStringLiteral("no answer within 10 seconds")));
    }
    // The clock setting outlives the fixture and would affect later tests. An ASSERT added to the
    // block above could return before this line is reached.
    RunLoop::setManualClock(false);
}

TEST(VersionCheck, TheEventLoopTurnsWhileTheCheckWaits) {
    // The server holds the request until a timer has fired five times during the wait: fades
    // and painting, which run on timers, go on meanwhile. A check asked for during the wait is
    // ignored.
    CheckFixture f;
    const QString path = f.dataPath(QStringLiteral("slow"));
    f.setMirrors({f.mirror(QStringLiteral("slow"))});
    f.server.serve(path, HttpTestServer::Response{200, "", {}, true, true});
    int ticks = 0;
    // The timer fires from the event loop that turns inside the check, so the ticks themselves
    // prove that waiting does not block it.
    auto timer = platform::Timer::scheduledTimer(0.01, true, [&](platform::Timer&) {
        ++ticks;
        if (ticks == 2) f.check->checkLatestVersion(true);
        if (ticks == 5) {
            // The real answer must be in place before the held request is released, or the empty
            // one would go out.
            f.server.serve(path, versionData({QStringLiteral("1.0"), kOwnBuild, QStringLiteral("x")}));
            f.server.answerHeld();
        }
    });
    f.check->checkLatestVersion(false);
    // Stops the repeating timer, whose callback refers to local variables of this test.
    timer->invalidate();
    // More than five ticks are allowed, since the timer can fire again between releasing the
    // answer and the end of the check.
    EXPECT_GE(ticks, 5);
    // A second check that had started would have added another begin and end to this list.
    EXPECT_EQ(f.events, f.succeeded);
    EXPECT_TRUE(f.alerts->shown.isEmpty());  // the check asked for meanwhile did not run
}

TEST(VersionCheck, ThePublishedExampleReadsAsDocumented) {
    // The macro is a string literal that the compiler joins with the path, so the test finds the
    // file whatever folder it is started from.
    QFile file(QStringLiteral(CINELLE_SOURCE_DIR "/docs/versiondata.example.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray example = file.readAll();
    // The release page is a complete address and is opened as it stands, while the beta page is
    // found below the mirror that served the file. Both builds in the example must stay above the
    // running build, or the status would say "Up to date".
    struct Case {
        bool beta;
        QString status;
        QString page;  // path on the test server, or an absolute address
    } cases[] = {
        {false, QStringLiteral("Newer Release version 0.2.0 available"),
         QStringLiteral("https://cinelle.org/download/0.2.0/")},
        {true, QStringLiteral("Newer Beta version 0.3.0 beta 1 available"),
         QStringLiteral("/m1/beta/0.3.0b1/")},
    };
    for (const Case& c : cases) {
        CheckFixture f;
        f.store.setBool(c.beta, CNNewVersionShouldCheckBeta);
        f.setMirrors({f.mirror(QStringLiteral("m1"))});
        f.serve(QStringLiteral("m1"), example);
        f.alerts->answers = {CNAlertPresenter::kAlertDefaultReturn};
        f.check->checkLatestVersion(false);
        EXPECT_EQ(f.store.stringForKey(CNNewVersionStatus), c.status);
        // A leading slash marks a path on the test server, whose address has to be added before
        // comparing; anything else is compared unchanged.
        EXPECT_EQ(f.opened, QList<QUrl>{QUrl(c.page.startsWith(u'/') ? f.server.url(c.page) : c.page)});
        EXPECT_EQ(f.store.stringForKey(CNDonationPageURL), QStringLiteral("https://cinelle.org/donate/"));
    }
}

namespace {

// An HTTP server on 127.0.0.1 whose one answer never ends: chunk after chunk as fast as the
// client reads, counting what it sent until the client goes.
class EndlessServer : public QObject {
  public:
    EndlessServer() {
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n") || socket->property("answering").toBool())
                        return;
                    socket->setProperty("answering", true);
                    socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
                    more(socket);
                });
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { more(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool listen() { return _server.listen(QHostAddress::LocalHost); }
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/endless.plist").arg(_server.serverPort()));
    }
    qint64 sent() const { return _sent; }

  private:
    void more(QTcpSocket* socket) {
        if (!socket->property("answering").toBool() || socket->bytesToWrite() > 256 * 1024) return;
        static const QByteArray chunk =
            QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'x') + "\r\n";
        socket->write(chunk);
        _sent += 64 * 1024;
    }

    QTcpServer _server;
    qint64 _sent = 0;
};

long long peakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

}  // namespace

TEST(VersionCheck, OneTimeBudgetCoversEveryMirror) {
    RunLoop::setManualClock(true);
    {
        // Two mirrors that accept and never answer: the first takes the whole budget.
        CheckFixture f;
        f.setMirrors({f.mirror(QStringLiteral("silent1")), f.mirror(QStringLiteral("silent2"))});
        for (const char* name : {"silent1", "silent2"})
            f.server.serve(f.dataPath(QString::fromLatin1(name)),
                           HttpTestServer::Response{200, "", {}, true, true});
        f.server.onRequest = [&](const QString&) {
            QTimer::singleShot(0, [] { RunLoop::advance(CNVersionCheck::kTimeBudget + 0.1); });
        };
        f.check->checkLatestVersion(false);
        EXPECT_EQ(f.events, f.failed);
        EXPECT_EQ(f.server.requests(), QStringList{f.dataPath(QStringLiteral("silent1"))});
        EXPECT_TRUE(f.log.contains(
            QStringLiteral("The version check ran out of its 10 seconds; 1 mirrors were not tried.")))
            << f.log.lines().join(u'\n').toStdString();
    }
    RunLoop::setManualClock(false);
}

TEST(VersionCheck, AnEndlessAnswerIsCutOffOnceItPassesTheSizeLimit) {
    EndlessServer server;
    ASSERT_TRUE(server.listen());
    CNVersionDataLoader loader;
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    ASSERT_TRUE(refs.open(QIODevice::WriteOnly) && refs.write("5") == 1);  // a new peak from here
    refs.close();
    const long long before = peakResidentBytes();
    QByteArray body;
    QString error;
    EXPECT_FALSE(loader.download(server.url(), &body, &error));
    EXPECT_EQ(error, QStringLiteral("the answer is larger than 1048576 bytes"));
    EXPECT_TRUE(body.isEmpty());
    // What was read stays near the limit; the server was stopped soon after it.
    EXPECT_LE(peakResidentBytes() - before, 32LL * 1024 * 1024);
    EXPECT_LE(server.sent(), 32LL * 1024 * 1024);
}

TEST(VersionCheck, RedirectsNeverGoFromHttpsToHttpNorOffTheWeb) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"https://a.example/", "https://b.example/", true},
        {"http://a.example/", "https://b.example/", true},
        {"http://a.example/", "http://b.example/", true},
        {"https://a.example/", "http://b.example/", false},
        {"HTTPS://a.example/", "Http://b.example/", false},
        {"http://a.example/", "file:///etc/", false},
        {"http://a.example/", "ftp://b.example/", false},
        {"http://a.example/", "relative/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CNVersionDataLoader::isAllowedRedirect(QUrl(QString::fromLatin1(c.from)),
                                                         QUrl(QString::fromLatin1(c.to))),
                  c.allowed)
            << c.from << " -> " << c.to;
    }
    // A RedirectURL entry off the web is refused and never becomes a mirror.
    CheckFixture f;
    f.setMirrors({f.mirror(QStringLiteral("m1"))});
    f.serve(QStringLiteral("m1"), redirectData(QStringLiteral("file:///etc/")));
    f.check->checkLatestVersion(false);
    EXPECT_EQ(f.events, f.failed);
    EXPECT_EQ(f.mirrors(), QStringList{f.mirror(QStringLiteral("m1"))});
    EXPECT_TRUE(f.log.contains(QStringLiteral("Refused the RedirectURL \"file:///etc/\"")))
        << f.log.lines().join(u'\n').toStdString();
}

// An https mirror is left only for another https address, whether an HTTP redirect or the data's
// RedirectURL points elsewhere; the https targets show that the way there works.
TEST(VersionCheck, AnHttpsMirrorIsNeverLeftForHttp) {
    struct Case {
        const char* what;
        bool redirect;  // an HTTP redirect, else a RedirectURL entry
        bool secure;    // to https, else to http
    } cases[] = {
        {"HTTP redirect to http", true, false},
        {"RedirectURL to http", false, false},
        {"HTTP redirect to https", true, true},
        {"RedirectURL to https", false, true},
    };
    for (const Case& c : cases) {
        CheckFixture f;
        const QString from = SecureTestNetwork::root(QStringLiteral("m1"));
        const QString to =
            c.secure ? SecureTestNetwork::root(QStringLiteral("m2")) : f.mirror(QStringLiteral("m2"));
        f.setMirrors({from});
        if (c.redirect) {
            f.server.redirect(f.dataPath(QStringLiteral("m1")), to + kDataPath.mid(1));
        } else {
            f.serve(QStringLiteral("m1"), redirectData(to));
        }
        f.serve(QStringLiteral("m2"),
                versionData({QStringLiteral("1.0"), kOwnBuild, QStringLiteral("x.html")}));
        f.check->checkLatestVersion(false);
        const int m2 = f.server.count(f.dataPath(QStringLiteral("m2")));
        EXPECT_EQ(f.server.count(f.dataPath(QStringLiteral("m1"))), 1) << c.what;
        if (c.secure) {
            EXPECT_EQ(f.events, f.succeeded) << c.what;
            EXPECT_EQ(m2, 1) << c.what;
            continue;
        }
        EXPECT_EQ(f.events, f.failed) << c.what;
        EXPECT_EQ(m2, 0) << c.what << ": never asked";
        EXPECT_EQ(f.mirrors(), QStringList{from}) << c.what;
        EXPECT_TRUE(f.log.contains(c.redirect ? QStringLiteral("refused a redirect to ") + to
                                              : QStringLiteral("Refused the RedirectURL \"") + to))
            << c.what << "\n"
            << f.log.lines().join(u'\n').toStdString();
    }
}

// The limit holds to the byte, with a length announced or with the end of the connection.
TEST(VersionCheck, AnAnswerLargerThanTheLimitIsRefusedToTheByte) {
    HttpTestServer server;
    ASSERT_TRUE(server.listen());
    CNVersionDataLoader::Limits limits;
    limits.maxBytes = 1000;
    CNVersionDataLoader loader(nullptr, limits);
    struct Case {
        int size;
        bool sendLength;
        bool accepted;
    } cases[] = {{1000, true, true}, {1001, true, false}, {1000, false, true}, {1001, false, false}};
    for (const Case& c : cases) {
        const QString path = QStringLiteral("/%1-%2").arg(c.size).arg(c.sendLength);
        server.serve(path, HttpTestServer::Response{200, QByteArray(c.size, 'x'), {}, c.sendLength, false});
        QByteArray body;
        QString error;
        EXPECT_EQ(loader.download(QUrl(server.url(path)), &body, &error), c.accepted) << path.toStdString();
        EXPECT_EQ(body.size(), c.accepted ? c.size : 0) << path.toStdString();
        EXPECT_EQ(error, c.accepted ? QString() : QStringLiteral("the answer is larger than 1000 bytes"))
            << path.toStdString();
    }
}

TEST(VersionCheck, ServerTextsAreCutBeforeTheyAreShownOrStored) {
    CheckFixture f;
    const QString huge(900 * 1024, u'9');
    f.setMirrors({f.mirror(QStringLiteral("m1"))});
    f.serve(QStringLiteral("m1"),
            versionData({huge, kOwnBuild + 1, QStringLiteral("x.html")}, nullptr,
                        {{CNDonationPageURL, QStringLiteral("https://d.example/") + huge.left(5000)}}));
    f.alerts->answers = {CNAlertPresenter::kAlertOtherReturn};
    f.check->checkLatestVersion(false);
    EXPECT_EQ(f.events, f.succeeded);
    ASSERT_EQ(f.alerts->shown.size(), 1);
    EXPECT_LE(f.alerts->shown[0].message.size(), CNVersionCheck::kMaxServerText + 200);
    EXPECT_LE(f.store.stringForKey(CNNewVersionStatus).size(), CNVersionCheck::kMaxServerText + 200);
    EXPECT_TRUE(f.store.stringForKey(CNNewVersionStatus).contains(huge.left(CNVersionCheck::kMaxServerText)));
    EXPECT_FALSE(f.store.stringForKey(CNDonationPageURL).startsWith(QStringLiteral("https://d.example/")));
}
