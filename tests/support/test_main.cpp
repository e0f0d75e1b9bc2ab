// The main of every test program: a private settings folder (holding the settings of a player
// that has run before) and runtime folder per process, no message bus, one QApplication
// (offscreen unless the test run chose a platform), the C numeric locale libmpv needs, and no
// system-log lines. A test run that asks for it (CINELLE_TEST_X_SERVER=private, as the window
// tests do) gets an X server of this process's own.

#include "platform/core/log.h"
#include "platform/system/system_services.h"

#include "support/private_x_server.h"
#include "support/test_support.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

int main(int argc, char** argv) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/cinelle-test-XXXXXX"));
    const QByteArray config = (home.path() + QStringLiteral("/config")).toUtf8();
    const QByteArray runtime = (home.path() + QStringLiteral("/runtime")).toUtf8();
    QDir().mkpath(QString::fromUtf8(config));
    QDir().mkpath(QString::fromUtf8(runtime));
    QFile::setPermissions(QString::fromUtf8(runtime),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_CONFIG_HOME", config.constData(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    const QByteArray state = (home.path() + QStringLiteral("/state")).toUtf8();
    setenv("XDG_STATE_HOME", state.constData(), 1);
    // No test reaches the machine's own message buses (its login manager, its desktop): the
    // tests that need one start a private one.
    const QByteArray noBus = "unix:path=" + runtime + "/no-bus";
    setenv("DBUS_SESSION_BUS_ADDRESS", noBus.constData(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", noBus.constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // tesseract reads one small area at a time: on one thread it does not contend with the
    // tests running beside it (its thread pool would take every core, and wait for them).
    setenv("OMP_THREAD_LIMIT", "1", 0);
    // The OpenGL probe program of this build, for the players made in the tests.
    setenv("CINELLE_GL_PROBE", CINELLE_BINARY_DIR "/cinelle-gl-probe", 0);
    platform::setSystemLogEnabled(false);
    // Nor its input devices and backlight: tests that need some make them up.
    const QString system = home.path() + QStringLiteral("/system");
    QDir().mkpath(system);
    platform::setSystemRootForTesting(system);

    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest does, to find them) needs no screen.
    const char* server = std::getenv("CINELLE_TEST_X_SERVER");
    std::optional<testing_support::PrivateXServer> display;
    if (server && std::strcmp(server, "private") == 0 && !::testing::GTEST_FLAG(list_tests)) {
        display.emplace();
        if (!display->isRunning()) {
            std::fprintf(stderr, "no private X server: %s\n", display->error().c_str());
            return 1;
        }
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The players the tests start have run before; tests of the first start use settings of
    // their own.
    testing_support::writeSettingsOfAPlayerThatHasRun(QString::fromUtf8(config));
    return RUN_ALL_TESTS();
}
