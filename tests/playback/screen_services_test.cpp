// Screen brightness: a made-up sysfs backlight, and a stand-in login manager on a private bus.

#include "playback/screen_services.h"
#include "platform/system/system_services.h"

#include "support/fake_logind.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testing_support::FakeLogind;
using testing_support::LogCapture;
using testing_support::PrivateBus;

namespace {

// A system root with backlight devices: name, type, brightness, maximum.
class Backlights {
  public:
    // `previousRoot` is initialised before this body runs, so it still holds the root that was in
    // force until now. The destructor puts that one back, which lets two of these objects nest as
    // long as they end in reverse order.
    Backlights() { platform::setSystemRootForTesting(root.path()); }
    ~Backlights() { platform::setSystemRootForTesting(previousRoot); }
    void add(const QString& name, const QString& type, int brightness, int max) {
        const QString dir = folder(name);
        QDir().mkpath(dir);
        write(dir + QStringLiteral("/type"), type);
        write(dir + QStringLiteral("/brightness"), QString::number(brightness));
        write(dir + QStringLiteral("/max_brightness"), QString::number(max));
    }
    // Gives an empty string when the file cannot be opened, which differs from any number a test
    // expects. Trimming removes the newline that `write` appends.
    QString brightnessFile(const QString& name) const {
        QFile f(folder(name) + QStringLiteral("/brightness"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }
    const QString previousRoot = platform::systemPath(QString());
    QTemporaryDir root;

  private:
    QString folder(const QString& name) const {
        return root.path() + QStringLiteral("/sys/class/backlight/") + name;
    }
    static void write(const QString& path, const QString& text) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(text.toUtf8() + '\n');
    }
};

QScreen* onlyScreen() {
    return QGuiApplication::primaryScreen();
}

class ScreenServices : public ::testing::Test {
  protected:
    // The tests address the primary screen as a built-in panel, so a platform with several screens
    // or another kind of screen stops each test here instead of giving misleading brightness
    // results.
    void SetUp() override {
        gTracingEnabled = true;
        ASSERT_EQ(QGuiApplication::screens().size(), 1);
        ASSERT_TRUE(CNScreen::isBuiltInPanel(onlyScreen())) << onlyScreen()->name().toStdString();
    }
    void TearDown() override { gTracingEnabled = false; }
};

}  // namespace

TEST_F(ScreenServices, ScreensAndTheirIdentifiers) {
    EXPECT_TRUE(CNScreen::isScreen(onlyScreen()));
    EXPECT_EQ(CNScreen::displayID(onlyScreen()), 1u);
    EXPECT_FALSE(CNScreen::isScreen(nullptr));
    EXPECT_EQ(CNScreen::displayID(nullptr), 0u);
    // Infinity marks a failed reading, since 0 is a brightness that can really be set.
    EXPECT_TRUE(std::isinf(CNScreen::brightness(nullptr)));
}

TEST_F(ScreenServices, OnlyTheBuiltInPanelHasABacklight) {
    struct Case {
        const char* name;
        qsizetype screens;
        bool panel;
    };
    // The name `screen` counts as the panel when it is the single screen and not when there are
    // two, while eDP-1 and DSI-1 count beside others as well. DP-2 and DPI-1 guard the matching of
    // names: the first is contained in an eDP name but is external, and the second begins with DP
    // but is a panel.
    const Case cases[] = {
        {"eDP-1", 2, true},      {"LVDS1", 1, true},          {"DSI-1", 3, true},    {"HDMI-A-1", 1, false},
        {"DP-2", 1, false},      {"DisplayPort-0", 1, false}, {"DVI-D-1", 1, false}, {"VGA-1", 1, false},
        {"Virtual-1", 1, false}, {"screen", 1, true},         {"screen", 2, false},  {"DPI-1", 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CNScreen::isBuiltInPanelName(QString::fromLatin1(c.name), c.screens), c.panel)
            << c.name << " of " << c.screens;
}

TEST_F(ScreenServices, BrightnessIsReadFromTheBacklight) {
    Backlights sys;
    // The firmware's device is taken before the platform's and a raw one, whatever their names.
    sys.add(QStringLiteral("acpi_video0"), QStringLiteral("platform"), 3, 10);
    // The three devices would read 0.3, 1.0 and 240 / 960 = 0.25, so the value alone tells which
    // one was chosen. The firmware device is added last and also sorts last by name, so neither
    // order can select it by chance.
    sys.add(QStringLiteral("amdgpu_bl0"), QStringLiteral("raw"), 10, 10);
    sys.add(QStringLiteral("dell_backlight"), QStringLiteral("firmware"), 240, 960);
    EXPECT_FLOAT_EQ(CNScreen::brightness(onlyScreen()), 0.25f);

    // Without a backlight: positive infinity, with the failure in the log.
    Backlights none;
    // `none` has now replaced the root set by `sys`, so the lookup finds no device although `sys`
    // is still alive.
    LogCapture log;
    const float value = CNScreen::brightness(onlyScreen());
    EXPECT_TRUE(std::isinf(value) && value > 0) << value;
    EXPECT_TRUE(
        log.contains(QStringLiteral("CNScreen: ERROR: Retrieving brightness for current screen: -1")));
}

TEST_F(ScreenServices, BrightnessIsSetThroughTheLoginManagerOrTheBacklightFile) {
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon";
    Backlights sys;
    sys.add(QStringLiteral("intel_backlight"), QStringLiteral("raw"), 400, 1200);
    {
        FakeLogind logind(bus.address());
        ASSERT_TRUE(logind.isRunning());
        CNScreen::setBrightness(onlyScreen(), 0.5f);
        CNScreen::setBrightness(onlyScreen(), 1.0f);
        CNScreen::setBrightness(onlyScreen(), 0.0f);
        // The login manager is asked without waiting for it.
        EXPECT_TRUE(testing_support::waitUntil([&] { return logind.calls().size() == 3; }, 30));
        EXPECT_EQ(logind.calls(),
                  (QStringList{QStringLiteral("SetBrightness(backlight, intel_backlight, 600)"),
                               QStringLiteral("SetBrightness(backlight, intel_backlight, 1200)"),
                               QStringLiteral("SetBrightness(backlight, intel_backlight, 0)")}));
        EXPECT_EQ(sys.brightnessFile(QStringLiteral("intel_backlight")), QStringLiteral("400"))
            << "the login manager sets it, not the file";
    }
    // Without the login manager, the file is written where that is allowed.
    CNScreen::setBrightness(onlyScreen(), 0.75f);
    EXPECT_EQ(sys.brightnessFile(QStringLiteral("intel_backlight")), QStringLiteral("900"));
    EXPECT_FLOAT_EQ(CNScreen::brightness(onlyScreen()), 0.75f);
}

TEST_F(ScreenServices, InvalidBrightnessIsRefused) {
    PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon";
    // Both ways of setting the brightness are available here, so a value that got past the check
    // would leave a trace in the call list or in the file.
    FakeLogind logind(bus.address());
    ASSERT_TRUE(logind.isRunning());
    Backlights sys;
    sys.add(QStringLiteral("intel_backlight"), QStringLiteral("raw"), 400, 1200);
    struct Case {
        float value;
        const char* logged;
    };
    // NaN compares false with everything, so a check for values below 0 or above 1 would let it
    // through; it needs its own row.
    const Case cases[] = {
        {1.01f, "1.010000"},
        {-0.1f, "-0.100000"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const Case& c : cases) {
        // A new capture for each value keeps an earlier message from satisfying a later row.
        LogCapture log;
        CNScreen::setBrightness(onlyScreen(), c.value);
        EXPECT_TRUE(log.contains(QStringLiteral("CNScreen: ERROR: Attempt to set invalid brightness: ") +
                                 QString::fromLatin1(c.logged)))
            << c.logged << ": " << log.lines().join('\n').toStdString();
    }
    EXPECT_TRUE(logind.calls().isEmpty());
    EXPECT_EQ(sys.brightnessFile(QStringLiteral("intel_backlight")), QStringLiteral("400"));
}
