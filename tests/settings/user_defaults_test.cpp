#include "settings/user_defaults.h"
#include "platform/core/defaults_store.h"
#include "platform/core/property_list.h"
#include "settings/keys.h"
#include "settings/overlay_style.h"

#include "support/small_file_system.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>

using platform::UserDefaults;

namespace {

// When this program is started with CINELLE_SETTINGS_WRITER=<path>, it only rewrites that
// settings file as fast as it can, until it is killed (see AtomicWriteSurvivesAKill).
const bool gWriterMode = [] {
    const char* path = std::getenv("CINELLE_SETTINGS_WRITER");
    if (!path) return false;
    UserDefaults store(QString::fromUtf8(path));
    QVariantList big;
    for (int i = 0; i < 20000; ++i) big.append(QStringLiteral("entry %1 with some text").arg(i));
    for (long n = 0;; ++n) {
        store.setInteger(n, QStringLiteral("Counter"));
        store.setObject(big, QStringLiteral("Big"));
        store.synchronize();
    }
    return true;
}();

// A store on its own file with the registered defaults and the migration run for `build`.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> store;

    explicit Fixture(const QVariantMap& stored = {}) {
        const QString path = dir.filePath(QStringLiteral("settings.plist"));
        if (!stored.isEmpty()) platform::writePropertyListFile(path, stored);
        store = std::make_unique<UserDefaults>(path);
        CNUserDefaults::resetForTesting(store.get());
    }
    ~Fixture() { CNUserDefaults::resetForTesting(nullptr); }
    // The first call registers and migrates for the running build (40).
    UserDefaults* migrate() { return CNUserDefaults::standardUserDefaults(); }
};

}  // namespace

TEST(UserDefaults, TypedGettersGiveZeroValuesForAbsentAndWrongTypes) {
    UserDefaults d{QString()};
    EXPECT_FALSE(d.objectForKey(QStringLiteral("missing")).isValid());
    EXPECT_FALSE(d.boolForKey(QStringLiteral("missing")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("missing")), 0);
    EXPECT_EQ(d.floatForKey(QStringLiteral("missing")), 0.0f);
    EXPECT_TRUE(d.stringForKey(QStringLiteral("missing")).isNull());
    EXPECT_TRUE(d.arrayForKey(QStringLiteral("missing")).isEmpty());
    d.setObject(QVariantList{1, 2}, QStringLiteral("list"));
    EXPECT_EQ(d.integerForKey(QStringLiteral("list")), 0);
    EXPECT_TRUE(d.dictionaryForKey(QStringLiteral("list")).isEmpty());
    // Numbers and strings convert the usual way.
    d.setObject(QStringLiteral(" 12abc"), QStringLiteral("s"));
    EXPECT_EQ(d.integerForKey(QStringLiteral("s")), 12);
    d.setObject(QStringLiteral("YES"), QStringLiteral("y"));
    EXPECT_TRUE(d.boolForKey(QStringLiteral("y")));
    d.setFloat(2.75f, QStringLiteral("f"));
    EXPECT_EQ(d.integerForKey(QStringLiteral("f")), 2);
    EXPECT_EQ(d.stringForKey(QStringLiteral("f")), QStringLiteral("2.75"));
    d.setInteger(0x80000A02LL, QStringLiteral("encoding"));
    EXPECT_EQ(d.integerForKey(QStringLiteral("encoding")), 0x80000A02LL);
}

TEST(UserDefaults, UserValuesLayerAboveRegisteredDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.plist"));
    {
        UserDefaults d(path);
        d.registerDefaults({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
        d.setInteger(10, QStringLiteral("a"));
        EXPECT_EQ(d.integerForKey(QStringLiteral("a")), 10);
        EXPECT_EQ(d.integerForKey(QStringLiteral("b")), 2);
        d.removeObjectForKey(QStringLiteral("a"));
        EXPECT_EQ(d.integerForKey(QStringLiteral("a")), 1);
        d.setBool(true, QStringLiteral("c"));
        ASSERT_TRUE(d.synchronize());
    }
    // Only the user's values are written; the registered ones are not.
    const QVariantMap onDisk = platform::readPropertyListFile(path).toMap();
    EXPECT_EQ(onDisk, (QVariantMap{{QStringLiteral("c"), true}}));
    UserDefaults again(path);
    EXPECT_TRUE(again.boolForKey(QStringLiteral("c")));
}

TEST(UserDefaults, RegisteredResourceHasADefaultForEveryKey) {
    Fixture f;
    UserDefaults* d = f.migrate();
    const QStringList keys = {CNEnableTrace,
                              CNOnLaunchDefaultAction,
                              CNOSDStateSave,
                              CNOSDStateSavedType,
                              CNVolumeSave,
                              CNVolumeSavedLevel,
                              CNHideOnDeactivate,
                              CNPauseOnDeactivate,
                              CNCursorAutohideDelay,
                              CNMainWindowLayer,
                              CNMainWindowScreen,
                              CNScreenBrightness,
                              CNForceScreenBrightness,
                              CNRemoteReceiverName,
                              CNDefaultMovieSize,
                              CNDefaultMovieSizeScale,
                              CNControllerVisible,
                              CNJumpInterval,
                              CNAutoloadSubtitles,
                              CNPlaylistAutoPlay,
                              CNPlaylistAutoNext,
                              CNPlaylistAutoQuit,
                              CNPlaylistDefaultLooping,
                              CNPlaylistDefaultArrangement,
                              CNSortNumerically,
                              CNSortOnlyFilenames,
                              CNOpenURLRecentListS,
                              CNOpenURLRecentListSSize,
                              CNDisplaySubtitles,
                              CNSubtitlesDefaultEncoding,
                              CNSubtitlesDefaultFPS,
                              CNSubtitlesEncodingsList,
                              CNSubtitlesEncodingsListSize,
                              CNDisplayFeedback,
                              CNOverlayTextFontSizeMin,
                              CNOverlayDefaultPadding,
                              CNOverlayDefaultStyles,
                              CNDefaultOverlayStyle,
                              CNFeedbackOverlayStyle,
                              CNOSDOverlayStyle,
                              CNSubtitlesOverlayStyle,
                              CNVobSubOverlayStyle,
                              CNFullscreenOverlayStyle,
                              CNNewVersionShouldCheck,
                              CNNewVersionCheckingPeriod,
                              CNMirrorsKey,
                              CNVersionDataKey};
    for (const QString& key : keys) EXPECT_TRUE(d->registeredDefaults().contains(key)) << key.toStdString();
    // The obsolete keys are never registered: the migration would otherwise see them.
    for (const QString& key :
         {CNOpenSavedPlaylist, CNSortPlaylist, CNSubtitlesColor, CNSubtitlesFontName, CNSubtitlesSizeMin,
          CNSubtitlesSizeMax, CNRunFirstTimeConfig, CNObsoleteMirrorsKey})
        EXPECT_FALSE(d->registeredDefaults().contains(key)) << key.toStdString();
}

// The migration table: which steps run for which last-seen build.
TEST(UserDefaults, MigrationStepsFollowTheLastVersionSeen) {
    const QVariantMap oldSettings{
        {CNRunFirstTimeConfig, true},
        {CNOpenSavedPlaylist, false},
        {CNSortPlaylist, false},
        {CNSubtitlesColor, QStringLiteral("1 1 0")},
        {CNSubtitlesFontName, QStringLiteral("Liberation Serif")},
        {CNSubtitlesSizeMin, 12},
        {CNSubtitlesSizeMax, 40},
        {CNObsoleteMirrorsKey, QVariantList{QStringLiteral("http://old.example/")}},
    };
    struct Case {
        int last;  // -1: absent
        bool removesFirstRun, stepA, stepB, stepC;
    } cases[] = {
        {-1, true, true, true, true},     {15, true, true, true, true},     {16, false, true, true, true},
        {22, false, true, true, true},    {23, false, false, true, true},   {24, false, false, true, true},
        {25, false, false, false, true},  {37, false, false, false, true},  {38, false, false, false, false},
        {40, false, false, false, false}, {99, false, false, false, false},
    };
    for (const Case& c : cases) {
        QVariantMap stored = oldSettings;
        if (c.last >= 0) stored.insert(CNLastVersionSeen, c.last);
        Fixture f(stored);
        UserDefaults* d = f.migrate();
        const std::string at = "last seen " + std::to_string(c.last);
        EXPECT_EQ(!d->objectForKey(CNRunFirstTimeConfig).isValid(), c.removesFirstRun) << at;
        EXPECT_EQ(!d->objectForKey(CNOpenSavedPlaylist).isValid(), c.stepA) << at;
        EXPECT_EQ(d->integerForKey(CNOnLaunchDefaultAction) == 2 && c.stepA, c.stepA) << at;
        EXPECT_EQ(d->persistentDomainForName({}).contains(CNPlaylistDefaultArrangement), c.stepA) << at;
        EXPECT_EQ(!d->objectForKey(CNSubtitlesColor).isValid(), c.stepB) << at;
        EXPECT_EQ(!d->objectForKey(CNSubtitlesSizeMin).isValid(), c.stepB) << at;
        EXPECT_EQ(!d->objectForKey(CNObsoleteMirrorsKey).isValid(), c.stepC) << at;
        if (c.stepB) {
            auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNSubtitlesOverlayStyle);
            ASSERT_TRUE(style);
            EXPECT_EQ(style->textColor(), QColor::fromRgbF(1, 1, 0, 1)) << at;
            EXPECT_EQ(style->textFontName(), QStringLiteral("Liberation Serif")) << at;
            EXPECT_EQ(style->textFontSize(), 40) << at;
            EXPECT_EQ(d->integerForKey(CNOverlayTextFontSizeMin), 12) << at;
        }
        // "CNLastVersionSeen" is never written by the migration.
        EXPECT_EQ(d->integerForKey(CNLastVersionSeen), c.last < 0 ? 0 : c.last) << at;
    }
}

TEST(UserDefaults, OldBooleansBecomeEnumerationsOnlyWhenOff) {
    struct Case {
        bool openSaved, sort;
        long long launchAction, arrangement;
    } cases[] = {{true, true, 2, 2}, {false, false, 2, 0}, {true, false, 2, 0}};
    // With YES stored the registered values stay (2 = Open panel and 2 = sorted are the defaults).
    for (const Case& c : cases) {
        Fixture f({{CNOpenSavedPlaylist, c.openSaved}, {CNSortPlaylist, c.sort}});
        UserDefaults* d = f.migrate();
        EXPECT_EQ(d->integerForKey(CNOnLaunchDefaultAction), c.launchAction);
        EXPECT_EQ(d->integerForKey(CNPlaylistDefaultArrangement), c.arrangement);
        EXPECT_EQ(d->persistentDomainForName({}).contains(CNOnLaunchDefaultAction), !c.openSaved);
        EXPECT_FALSE(d->objectForKey(CNOpenSavedPlaylist).isValid());
        EXPECT_FALSE(d->objectForKey(CNSortPlaylist).isValid());
    }
}

TEST(UserDefaults, SecondCallReturnsTheSameStoreAndRepeatsNothing) {
    Fixture f({{CNSubtitlesSizeMin, 9}});
    UserDefaults* first = CNUserDefaults::standardUserDefaults();
    EXPECT_EQ(first->integerForKey(CNOverlayTextFontSizeMin), 9);
    first->setInteger(14, CNOverlayTextFontSizeMin);
    first->setInteger(7, CNSubtitlesSizeMin);  // would be migrated again by a second run
    EXPECT_EQ(CNUserDefaults::standardUserDefaults(), first);
    EXPECT_EQ(first->integerForKey(CNOverlayTextFontSizeMin), 14);
}

TEST(UserDefaults, BrokenFileIsKeptAsideAndDefaultsUsed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("org.cinelle.player.plist"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><plist><dict><key>CNJumpInterval</key><integer>3");
    }
    testing_support::LogCapture log;
    UserDefaults d(path);
    d.registerDefaults({{CNJumpInterval, 10}});
    EXPECT_EQ(d.integerForKey(CNJumpInterval), 10);
    EXPECT_EQ(log.count(QStringLiteral("ERROR: ")), 1);
    ASSERT_FALSE(d.corruptFileMovedTo().isEmpty());
    QFile aside(d.corruptFileMovedTo());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_TRUE(aside.readAll().contains("CNJumpInterval"));  // the user's file is kept, not deleted
    EXPECT_FALSE(QFile::exists(path));
    // Writing again makes a good file in its place.
    d.setInteger(30, CNJumpInterval);
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(UserDefaults(path).integerForKey(CNJumpInterval), 30);
}

TEST(UserDefaults, ChangesReachTheFileShortlyAfterEachChange) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.plist"));
    UserDefaults d(path);
    // No synchronize: the store writes by itself soon after each change.
    for (int volume : {3, 7}) {
        d.setInteger(volume, CNVolumeSavedLevel);
        EXPECT_TRUE(testing_support::waitUntil(
            [&] {
                return platform::readPropertyListFile(path).toMap().value(CNVolumeSavedLevel).toInt() ==
                       volume;
            },
            30))
            << volume;
    }
}

TEST(UserDefaults, EveryKindOfChangeReachesTheFileByItself) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.plist"));
    UserDefaults d(path);
    // Each change, then what the file holds for its key once it has been written (no synchronize).
    struct Case {
        const char* what;
        std::function<void()> change;
        QString key;
        QVariant stored;  // invalid: the key is gone from the file
    } cases[] = {
        {"integer", [&] { d.setInteger(30, CNJumpInterval); }, CNJumpInterval, qint64(30)},
        {"boolean", [&] { d.setBool(true, CNPauseOnDeactivate); }, CNPauseOnDeactivate, true},
        {"float", [&] { d.setFloat(0.5f, CNVolumeSavedLevel); }, CNVolumeSavedLevel, 0.5},
        {"double", [&] { d.setDouble(0.25, CNScreenBrightness); }, CNScreenBrightness, 0.25},
        {"string", [&] { d.setObject(QStringLiteral("Helvetica"), QStringLiteral("TestFont")); },
         QStringLiteral("TestFont"), QStringLiteral("Helvetica")},
        {"list", [&] { d.setObject(QVariantList{QStringLiteral("a")}, CNMirrorsKey); }, CNMirrorsKey,
         QVariantList{QStringLiteral("a")}},
        {"removal", [&] { d.removeObjectForKey(CNPauseOnDeactivate); }, CNPauseOnDeactivate, QVariant()},
        {"null value", [&] { d.setObject(QVariant(), CNJumpInterval); }, CNJumpInterval, QVariant()},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_TRUE(testing_support::waitUntil(
            [&] {
                const QVariantMap file = platform::readPropertyListFile(path).toMap();
                if (!c.stored.isValid()) return QFile::exists(path) && !file.contains(c.key);
                return file.value(c.key) == c.stored;
            },
            30))
            << c.what << ": "
            << platform::readPropertyListFile(path).toMap().value(c.key).toString().toStdString();
    }
}

TEST(UserDefaults, AFileThatCannotBeOpenedIsLeftAloneAndNeverWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("org.cinelle.player.plist"));
    const QByteArray stored =
        "<?xml version=\"1.0\"?><plist><dict><key>CNJumpInterval</key><integer>30</integer></dict></plist>";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stored);
    }
    // As the issue is met: root's 0600 file read by the user (after running the player as root),
    // or the user's own file at mode 000.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
        ASSERT_EQ(::seteuid(65534), 0);
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    }
    testing_support::LogCapture log;
    bool synchronized = true;
    long long jump = -1;
    {
        UserDefaults d(path);
        d.registerDefaults({{CNJumpInterval, 10}});
        jump = d.integerForKey(CNJumpInterval);
        EXPECT_TRUE(d.isFileUnreadable());
        EXPECT_TRUE(d.corruptFileMovedTo().isEmpty());
        d.setInteger(5, CNJumpInterval);
        synchronized = d.synchronize();
    }
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    EXPECT_EQ(jump, 10);  // the defaults
    EXPECT_FALSE(synchronized);
    EXPECT_EQ(log.count(QStringLiteral("ERROR: ")), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.count(QStringLiteral("cannot open settings file")), 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), stored);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
}

TEST(UserDefaults, AFullDiskKeepsTheOldFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system for the full disk needs root";
    QTemporaryDir dir;
    testing_support::SmallFileSystem disk(dir.path(), "size=64k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << disk.why().toStdString();
    const QString path = dir.filePath(QStringLiteral("org.cinelle.player.plist"));
    const QString filler = dir.filePath(QStringLiteral("filler"));
    UserDefaults d(path);
    d.setInteger(30, CNJumpInterval);
    ASSERT_TRUE(d.synchronize());
    ASSERT_TRUE(disk.fill());
    testing_support::LogCapture log;
    d.setInteger(5, CNJumpInterval);
    EXPECT_FALSE(d.synchronize());
    d.setInteger(6, CNJumpInterval);
    EXPECT_FALSE(d.synchronize());
    EXPECT_EQ(log.count(QStringLiteral("ERROR: UserDefaults: cannot write settings file \"") + path +
                        QStringLiteral("\" (no space left)")),
              1)
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(log.lines().size(), 1);
    // The old file is whole; once there is room the pending change is written.
    EXPECT_EQ(platform::readPropertyListFile(path).toMap().value(CNJumpInterval).toInt(), 30);
    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_TRUE(d.synchronize());
    EXPECT_EQ(platform::readPropertyListFile(path).toMap().value(CNJumpInterval).toInt(), 6);
}

TEST(UserDefaults, AtomicWriteSurvivesAKill) {
    ASSERT_FALSE(gWriterMode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("org.cinelle.player.plist"));
    for (int round = 0; round < 8; ++round) {
        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CINELLE_SETTINGS_WRITER"), path);
        writer.setProcessEnvironment(env);
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=-*")});
        ASSERT_TRUE(writer.waitForStarted());
        // Let it write a few times, then kill it at an arbitrary moment.
        ASSERT_TRUE(
            testing_support::waitUntil([&] { return QFile::exists(path); }, testing_support::kEventDeadline));
        QThread::msleep(20 + 37 * round % 90);
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        writer.waitForFinished();
        QString error;
        const QVariant root = platform::readPropertyListFile(path, &error);
        ASSERT_TRUE(root.isValid()) << "round " << round << ": " << error.toStdString();
        EXPECT_EQ(root.toMap().value(QStringLiteral("Big")).toList().size(), 20000);
    }
    // No temporary files are left to pile up beside the settings.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_LE(left.size(), 2) << left.join(u' ').toStdString();
}
