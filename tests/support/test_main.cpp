// The main of every test program: a private settings folder (holding the settings of a player
// that has run before) and runtime folder per process, one QApplication (offscreen unless the
// test run chose a platform), the C numeric locale libmpv needs, and no system-log lines.

#include "platform/bundle.h"
#include "platform/log.h"
#include "platform/property_list.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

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
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::setSystemLogEnabled(false);

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The players the tests start find the settings of a player that has run before: no
    // first-start questions, no donation prompt and no version check at launch. Tests of those
    // use stores of their own.
    QDir().mkpath(QString::fromUtf8(config) + QStringLiteral("/cinelle"));
    platform::writePropertyListFile(
        QString::fromUtf8(config) + QStringLiteral("/cinelle/org.cinelle.player.plist"),
        QVariantMap{{QStringLiteral("CNLastVersionSeen"),
                     platform::Bundle::objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toInt()},
                    {QStringLiteral("CNAskDonation"), false},
                    {QStringLiteral("CNNewVersionShouldCheck"), false}});
    return RUN_ALL_TESTS();
}
