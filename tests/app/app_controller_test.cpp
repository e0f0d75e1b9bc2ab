#include "app/app_controller.h"
#include "app/first_run.h"
#include "overlays/osd_overlay.h"
#include "platform/core/file_names.h"
#include "platform/core/run_loop.h"
#include "platform/system/single_instance.h"
#include "platform/system/system_services.h"
#include "platform/window/input.h"
#include "platform/window/window_layer.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/fake_logind.h"
#include "support/fake_panels.h"
#include "support/native_files.h"
#include "support/recording_playlist.h"
#include "support/scripted_alerts.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::RunLoop;

namespace {

struct Batch {
    QList<QUrl> urls;
    bool replace;
    bool start;
};

// A controller without the main window, its batches recorded instead of played, on a private
// settings store and the manual clock.
struct ControllerFixture {
    QTemporaryDir dir;
    platform::UserDefaults store{QString()};
    testing_support::FakePanels panels;  // the Open panel is cancelled
    std::unique_ptr<CNAppController> controller;
    QList<Batch> batches;
    // Runs while the playlist is handed a batch (as under its alert).
    std::function<void()> whileHandedOver;
    // Tests pick these by position: 0 is b.mp4, 1 a.mkv, 2 c.avi and 3 notes.txt. The names are
    // out of alphabetical order, so a batch that had been sorted would show.
    QStringList files;

    ControllerFixture() {
        // The private store goes in before the controller is built, so that settings read from its
        // constructor on come from there and not from the user's own.
        CNUserDefaults::resetForTesting(&store);
        RunLoop::setManualClock(true);
        controller = std::make_unique<CNAppController>(
            testing_support::recordingPlaylist([this](const QList<QUrl>& urls, bool replace, bool start) {
                // Recorded before the hook runs, so a batch handed over from inside the hook lands
                // behind this one in the list.
                batches.append({urls, replace, start});
                if (whileHandedOver) whileHandedOver();
            }),
            &panels);
        // The launch-time dialogs answer from a script (Cancel, Later) and the help stays shut.
        CNFirstRun::Services quiet;
        quiet.alerts = std::make_shared<testing_support::ScriptedAlerts>();
        controller->setFirstRun(std::make_unique<CNFirstRun>(quiet));
        for (const char* name : {"b.mp4", "a.mkv", "c.avi", "notes.txt"}) {
            const QString path = dir.filePath(QLatin1String(name));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            files << path;
        }
    }
    ~ControllerFixture() {
        // The controller goes first, while the private store and the manual clock it was built
        // with are still in place. Left to member destruction, it would be torn down after both
        // were reset.
        controller.reset();
        RunLoop::setManualClock(false);
        CNUserDefaults::resetForTesting(nullptr);
    }
    // Replays a launch in the order the delegate sees it: the files arrive between the will-finish
    // and did-finish calls. What the launch leaves pending needs a RunLoop::runPending() from the
    // test afterwards.
    void launch(const QStringList& launchFiles = {}) {
        controller->applicationWillFinishLaunching();
        for (const QString& f : launchFiles) controller->applicationOpenFile(f);
        controller->applicationDidFinishLaunching();
    }
};

QStringList names(const QList<QUrl>& urls) {
    QStringList out;
    for (const QUrl& u : urls) out << u.fileName();
    return out;
}

}  // namespace

TEST(AppController, FilesGivenAtLaunchArePlayedAfterLaunchFinished) {
    ControllerFixture f;
    f.store.setInteger(2, CNOnLaunchDefaultAction);  // would show the Open panel without files
    f.launch({f.files[0], f.files[1], f.files[3]});
    EXPECT_TRUE(f.controller->isLaunching());
    EXPECT_TRUE(f.batches.isEmpty());  // nothing before the window has faded in
    RunLoop::runPending();
    ASSERT_EQ(f.batches.size(), 1);
    EXPECT_EQ(names(f.batches[0].urls), (QStringList{"b.mp4", "a.mkv"}));  // notes.txt is not a movie
    EXPECT_TRUE(f.batches[0].replace);
    EXPECT_TRUE(f.batches[0].start);
    EXPECT_EQ(f.panels.openPanels(), 0);
    EXPECT_FALSE(f.controller->isLaunching());
}

TEST(AppController, LaunchWithoutFilesActsOnTheLaunchSetting) {
    // Setting 2 opens one panel; 0 and 3 open none. Each value gets a fresh fixture, so that no
    // launch sees the state of an earlier one.
    struct Case {
        int action;
        int panels;
    } cases[] = {{2, 1}, {0, 0}, {3, 0}};
    for (const Case& c : cases) {
        ControllerFixture f;
        f.store.setInteger(c.action, CNOnLaunchDefaultAction);
        f.launch();
        RunLoop::runPending();
        EXPECT_EQ(f.panels.openPanels(), c.panels) << c.action;
        EXPECT_TRUE(f.batches.isEmpty()) << c.action;  // a cancelled panel leaves an empty player
    }
}

TEST(AppController, OneOpenRequestIsOneBatch) {
    ControllerFixture f;
    f.launch();
    RunLoop::runPending();
    // The request is only collected here; its batch comes with the next runPending() and keeps the
    // order of the request: b, a, c.
    f.controller->applicationOpenFiles({f.files[0], f.files[1], f.files[2]});
    EXPECT_TRUE(f.batches.isEmpty());
    // A second request arriving before the first was handed over still makes its own batch.
    f.controller->applicationOpenFiles({f.files[2]});
    RunLoop::runPending();
    ASSERT_EQ(f.batches.size(), 2);
    EXPECT_EQ(names(f.batches[0].urls), (QStringList{"b.mp4", "a.mkv", "c.avi"}));
    EXPECT_EQ(names(f.batches[1].urls), (QStringList{"c.avi"}));
    EXPECT_FALSE(f.controller->isAddingFiles());
}

TEST(AppController, RequestsArrivingWhileABatchIsHandedOverKeepTheirOrder) {
    // The playlist holds the first batch with an alert; meanwhile the event loop runs and a third
    // request arrives while the second is still being collected.
    ControllerFixture f;
    f.launch();
    RunLoop::runPending();
    bool nested = false;
    // Runs inside the hand-over of b.mp4, when a.mkv is already waiting; c.avi is requested and
    // the loop runs again from within. The flag lets the hook act once, or every batch would ask
    // for another. The result must still be b, a, c.
    f.whileHandedOver = [&] {
        if (nested) return;
        nested = true;
        f.controller->applicationOpenFiles({f.files[2]});
        RunLoop::runPending();
    };
    f.controller->applicationOpenFiles({f.files[0]});
    f.controller->applicationOpenFiles({f.files[1]});
    RunLoop::runPending();
    ASSERT_EQ(f.batches.size(), 3);
    EXPECT_EQ(names(f.batches[0].urls), (QStringList{"b.mp4"}));
    EXPECT_EQ(names(f.batches[1].urls), (QStringList{"a.mkv"}));
    EXPECT_EQ(names(f.batches[2].urls), (QStringList{"c.avi"}));
    EXPECT_FALSE(f.controller->isAddingFiles());
}

TEST(AppController, ASecondInvocationHandsItsFilesOverAsOneBatch) {
    ControllerFixture f;
    RunLoop::setManualClock(false);
    f.launch();
    ASSERT_TRUE(testing_support::waitUntil([&] { return !f.controller->isLaunching(); },
                                           testing_support::kEventDeadline));
    platform::SingleInstance server;
    ASSERT_TRUE(server.listen());
    int received = 0, starts = 0;
    QObject::connect(&server, &platform::SingleInstance::filesReceived,
                     [&](const QStringList& p, const QStringList& u) {
                         ++received;
                         platform::Application::shared()->openFiles(p, u);
                     });
    // The real program, started twice while "we" run: each start hands its files over and exits.
    for (const QStringList& args :
         {QStringList{f.files[0], f.files[1], f.files[2]}, QStringList{f.files[1]}}) {
        QProcess second;
        second.start(QStringLiteral(CINELLE_BINARY_DIR "/cinelle"), args);
        ASSERT_TRUE(testing_support::waitUntil([&] { return second.state() == QProcess::NotRunning; },
                                               testing_support::kEventDeadline));
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        // Handed over before the next start, so that the batches keep the starts' order.
        ++starts;
        ASSERT_TRUE(
            testing_support::waitUntil([&] { return received == starts; }, testing_support::kEventDeadline));
    }
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return f.batches.size() == 2; }, testing_support::kEventDeadline));
    EXPECT_EQ(names(f.batches[0].urls), (QStringList{"b.mp4", "a.mkv", "c.avi"}));
    EXPECT_EQ(names(f.batches[1].urls), (QStringList{"a.mkv"}));
}

TEST(AppController, CursorHidesAfterTheSetDelay) {
    // Delay 11 stands for never, 0 hides as soon as the clock moves on, and 3 and 10 are seconds.
    struct Case {
        int delay;
        double hiddenAfter;  // < 0: never
    } cases[] = {{11, -1}, {10, 10}, {0, 0}, {3, 3}};
    for (const Case& c : cases) {
        ControllerFixture f;
        f.store.setInteger(c.delay, CNCursorAutohideDelay);
        f.controller->showCursor();
        f.controller->scheduleCursorHide();
        if (c.hiddenAfter < 0) {
            EXPECT_FALSE(f.controller->hasCursorTimer());
            RunLoop::advance(100);
            EXPECT_FALSE(platform::isCursorHidden());
            continue;
        }
        if (c.hiddenAfter > 0) {
            // With delay 3, 2.5 s pass, the delay restarts and 2.9 s more pass. That is 5.4 s
            // after the first call, so the cursor would be hidden by now had the restart not
            // counted. The 0.2 s below then carry the clock to 3.1 s after the restart.
            RunLoop::advance(c.hiddenAfter - 0.5);
            // A mouse move restarts the delay.
            f.controller->scheduleCursorHide();
            RunLoop::advance(c.hiddenAfter - 0.1);
            EXPECT_FALSE(platform::isCursorHidden()) << c.delay;
        }
        RunLoop::advance(0.2);
        EXPECT_TRUE(platform::isCursorHidden()) << c.delay;
        EXPECT_FALSE(f.controller->hasCursorTimer());
        // The hidden state belongs to the platform, not to the fixture, so it is undone before the
        // next case.
        f.controller->showCursor();
    }
}

TEST(AppController, AFolderWithoutMoviesChosenInTheOpenPanelSaysSo) {
    ControllerFixture f;
    const QString empty = f.dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    testing_support::LogCapture log;
    f.panels.openPanelAnswer = 1;
    f.panels.openPanelPaths = {empty, f.files[0], f.dir.path()};
    f.controller->doOpen();
    // The folder of movies and the movie open; the empty folder is said to be empty.
    ASSERT_EQ(f.batches.size(), 1);
    EXPECT_EQ(names(f.batches[0].urls), (QStringList{"b.mp4", "a.mkv", "b.mp4", "c.avi"}));
    EXPECT_EQ(f.panels.alertMessages(), QStringList{QStringLiteral("OpenFailedNoMoviesInFolder")});
    EXPECT_EQ(log.count(QStringLiteral("ERROR: CNAppController: No movies in folder: ") + empty), 1);
}

TEST(AppController, DragsAnswerAndDropLikeTheirSource) {
    ControllerFixture f;
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(f.files[0]), QUrl(QStringLiteral("http://example.org/x.mp4"))});
    QMimeData url;
    url.setUrls({QUrl(QStringLiteral("http://example.org/x.mp4"))});
    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    namespace C = platform;
    EXPECT_EQ(f.controller->draggingEntered(&text, C::kDragOperationGeneric), C::kDragOperationNone);
    EXPECT_EQ(f.controller->draggingEntered(&files, C::kDragOperationGeneric | C::kDragOperationCopy),
              C::kDragOperationGeneric);
    EXPECT_EQ(f.controller->draggingEntered(&files, C::kDragOperationCopy), C::kDragOperationCopy);
    EXPECT_EQ(f.controller->draggingEntered(&files, 2), C::kDragOperationNone);

    EXPECT_TRUE(f.controller->performDragOperation(&files, C::kDragOperationGeneric));
    EXPECT_TRUE(f.controller->performDragOperation(&url, C::kDragOperationCopy));
    EXPECT_TRUE(f.controller->performDragOperation(&text, C::kDragOperationGeneric));
    ASSERT_EQ(f.batches.size(), 2);
    // Files and URLs dropped together all open, in their order; a plain drag replaces, a
    // copy-only drag appends.
    EXPECT_EQ(names(f.batches[0].urls), (QStringList{"b.mp4", "x.mp4"}));
    EXPECT_TRUE(f.batches[0].replace);
    EXPECT_EQ(f.batches[1].urls, (QList<QUrl>{QUrl(QStringLiteral("http://example.org/x.mp4"))}));
    EXPECT_FALSE(f.batches[1].replace);

    // A drop whose data can no longer be read (the source went at the drop) opens what the
    // drag carried as it passed.
    QMimeData gone;
    gone.setData(QStringLiteral("text/uri-list"), QByteArray());
    ASSERT_TRUE(gone.hasUrls() && gone.urls().isEmpty());
    f.controller->draggingEntered(&files, C::kDragOperationGeneric);
    EXPECT_TRUE(f.controller->performDragOperation(&gone, C::kDragOperationGeneric));
    ASSERT_EQ(f.batches.size(), 3);
    EXPECT_EQ(names(f.batches[2].urls), (QStringList{"b.mp4", "x.mp4"}));
    // Only once: the next unreadable drop has nothing.
    EXPECT_TRUE(f.controller->performDragOperation(&gone, C::kDragOperationGeneric));
    EXPECT_EQ(f.batches.size(), 3);
}

// A file manager's list names a file by its bytes, percent-escaped: a name that is not UTF-8
// arrives whole.
TEST(AppController, ADroppedNameThatIsNotUTF8KeepsItsBytes) {
    ControllerFixture f;
    testing_support::NativeFiles files;
    const QByteArray native = QFile::encodeName(f.dir.path()) + "/odd-\351\377.mp4";
    ASSERT_TRUE(files.write(native, QByteArray()));
    QMimeData list;
    list.setData(QStringLiteral("text/uri-list"),
                 "# a comment\r\nfile://" + native.toPercentEncoding("/") + "\r\n");
    namespace C = platform;
    EXPECT_EQ(f.controller->draggingEntered(&list, C::kDragOperationGeneric), C::kDragOperationGeneric);
    EXPECT_TRUE(f.controller->performDragOperation(&list, C::kDragOperationGeneric));
    ASSERT_EQ(f.batches.size(), 1);
    ASSERT_EQ(f.batches[0].urls.size(), 1);
    EXPECT_EQ(platform::FileNames::encode(f.batches[0].urls[0].toLocalFile()), native);
}

TEST(AppController, SupportedTypesComeFromTheDocumentTypes) {
    const QStringList& types = CNAppController::supportedFileTypes();
    for (const char* t : {"mp4", "mkv", "avi", "mov", "webm", "'video/mp4'", "'video/x-matroska'"})
        EXPECT_TRUE(types.contains(QLatin1String(t))) << t;
    EXPECT_FALSE(types.contains(QStringLiteral("srt")));
    EXPECT_EQ(&types, &CNAppController::supportedFileTypes());  // built once
    EXPECT_EQ(CNAppController::objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier")).toString(),
              QStringLiteral("org.cinelle.player"));
    // toInt() gives 0 for a missing or non-numeric value, so this also proves that the key exists.
    EXPECT_GT(CNAppController::objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toInt(), 0);
    EXPECT_GE(CNSystemVersion(), 0x1040);
}

TEST(AppController, BrightnessIsForcedAtLaunchAndGivenBackAtQuit) {
    // A private bus without a login manager: the backlight file of a made-up sysfs is written.
    testing_support::PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon";
    QTemporaryDir root;
    const QString device = root.path() + QStringLiteral("/sys/class/backlight/intel_backlight");
    QDir().mkpath(device);
    auto write = [&](const char* file, const char* text) {
        QFile f(device + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    auto level = [&] {
        QFile f(device + QStringLiteral("/brightness"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : -1;
    };
    write("max_brightness", "1000\n");
    write("brightness", "800\n");
    const QString previousRoot = platform::systemPath(QString());
    platform::setSystemRootForTesting(root.path());
    {
        ControllerFixture f;
        f.store.setBool(true, CNForceScreenBrightness);
        f.store.setFloat(0.5f, CNScreenBrightness);
        f.launch();
        EXPECT_EQ(level(), 500);
        // Changed meanwhile by the user's keys: the launch value comes back all the same.
        write("brightness", "300\n");
        EXPECT_EQ(f.controller->applicationShouldTerminate(), platform::ApplicationDelegate::TerminateNow);
        EXPECT_EQ(level(), 800);
    }
    // Never forced: the user's own dimming during the run stays at quit.
    {
        write("brightness", "800\n");
        ControllerFixture f;
        f.store.setBool(false, CNForceScreenBrightness);
        f.launch();
        EXPECT_EQ(level(), 800);
        write("brightness", "300\n");
        f.controller->applicationShouldTerminate();
        EXPECT_EQ(level(), 300);
    }
    // Without a backlight both sides are positive infinity: nothing is set at quit.
    QDir(root.path() + QStringLiteral("/sys")).removeRecursively();
    {
        ControllerFixture f;
        f.store.setBool(true, CNForceScreenBrightness);
        f.launch();
        gTracingEnabled = true;
        testing_support::LogCapture log;
        f.controller->applicationShouldTerminate();
        gTracingEnabled = false;
        EXPECT_FALSE(log.contains(QStringLiteral("Setting brightness")))
            << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Retrieving brightness"))) << "the quit looked at the screen";
    }
    platform::setSystemRootForTesting(previousRoot);
}

TEST(AppController, TracingFollowsItsSetting) {
    ControllerFixture f;
    EXPECT_FALSE(gTracingEnabled);
    // Storing the value changes nothing by itself; the flag follows the notification that names
    // this key.
    f.store.setBool(true, CNEnableTrace);
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                                       CNJumpInterval);
    EXPECT_FALSE(gTracingEnabled);  // only its own key counts
    testing_support::LogCapture log;
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPreferencesChangedNotification,
                                                                       CNEnableTrace);
    EXPECT_TRUE(gTracingEnabled);
    f.controller->finishAddingFiles();
    EXPECT_TRUE(log.contains(QStringLiteral("BEGIN: -[CNAppController finishAddingFiles] {")));
    EXPECT_TRUE(log.contains(QStringLiteral("} END: -[CNAppController finishAddingFiles]")));
    // The flag is global and this test begins by expecting it off, so it must not stay on for
    // whatever runs next.
    gTracingEnabled = false;
}

TEST(AppController, TheDisplayFollowsTheControllerMadeLastUntilItGoes) {
    ControllerFixture older;
    EXPECT_EQ(CNOSDOverlay::informationSource(), older.controller.get());
    auto newer = std::make_unique<CNAppController>(CNAppController::PlaylistMaker(), &older.panels);
    EXPECT_EQ(CNOSDOverlay::informationSource(), newer.get());
    // An older controller going leaves the newer one's sources in place.
    older.controller.reset();
    EXPECT_EQ(CNOSDOverlay::informationSource(), newer.get());
    newer.reset();
    EXPECT_EQ(CNOSDOverlay::informationSource(), nullptr);
}

// The command line is answered in the desktop's language, without a display.
TEST(Program, AnswersHelpVersionAndBadOptions) {
    struct Case {
        const char* arg;
        const char* language;  // LANGUAGE
        int exitCode;
        const char* output;
    } cases[] = {{"--help", "en", 0, "Usage: cinelle"},
                 {"-h", "en", 0, "Usage: cinelle"},
                 {"--help", "de", 0, "Aufruf: cinelle [DATEI|ORDNER|URL]"},
                 {"-h", "fr", 0, "Utilisation\u00a0: cinelle [FICHIER|DOSSIER|URL]"},
                 {"--version", "de", 0, "cinelle 0."},
                 {"--frobnicate", "en", 2, "unknown option --frobnicate"},
                 {"--frobnicate", "de", 2, "unbekannte Option --frobnicate"}};
    for (const Case& c : cases) {
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("LANGUAGE"), QLatin1String(c.language));
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(CINELLE_BINARY_DIR "/cinelle"), {QLatin1String(c.arg)});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.arg << " " << c.language;
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.output)))
            << c.arg << " " << c.language << ": " << out.toStdString();
    }
}

TEST(Program, InstallsTheDesktopEntry) {
    QTemporaryDir prefix;
    QProcess install;
    // Installs into a temporary prefix, so the machine's own directories stay untouched. The build
    // has to be complete, as cmake --install copies built files without building them.
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(CINELLE_BINARY_DIR),
                                            QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    QFile entry(prefix.filePath(QStringLiteral("share/applications/org.cinelle.player.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    // %F hands all chosen files to one process, which lets a selection in a file manager open as
    // one request.
    EXPECT_TRUE(text.contains("Exec=cinelle %F"));
    EXPECT_TRUE(text.contains("MimeType=video/mp4;"));
    EXPECT_TRUE(text.contains("video/x-matroska;"));
    EXPECT_TRUE(QFile::exists(prefix.filePath(QStringLiteral("bin/cinelle"))));
}
