// What the whole player writes to the terminal while it plays: its own errors, and none of the
// lines the hardware decoders' libraries write while mpv tries them, unless tracing is on. The
// player's environment names a VDPAU driver no machine has, so that mpv's try of VDPAU fails the
// same way everywhere.

#include "settings/keys.h"

#include "support/player_process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::mediaPath;

TEST(TerminalOutputOnX, HardwareDecoderProbesStayOffTheTerminalUnlessTracing) {
    const QString missing = PlayerProcess::missingForWholePlayerTests();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    const QString probe = QStringLiteral("Failed to open VDPAU backend");
    // Written where CUDA is missing, as the OpenGL picture's render context is made.
    const QString cuda = QStringLiteral("Cannot load libcuda.so");
    // damaged.mkv plays to its end through a damaged cluster, which mpv reports as an error.
    const QString error = QStringLiteral("ERROR: MoviePlayer: mpv[mkv]: Corrupt file detected");
    struct Case {
        const char* renderer;
        bool tracing;
        QString probeLine;  // how the probe's failure reads in the output; empty: not at all
    } cases[] = {
        {"software", false, QString()},
        {"opengl", false, QString()},
        {"opengl", true, QStringLiteral("MoviePlayer: hardware probe: ") + probe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.renderer) + (c.tracing ? ", tracing" : ""));
        PlayerProcess player(QLatin1String(c.renderer));
        player.setSetting(CNEnableTrace, c.tracing);
        player.setSetting(CNPlaylistAutoQuit, true);
        player.setEnvironment(QStringLiteral("VDPAU_DRIVER"), QStringLiteral("cinelle-test-none"));
        ASSERT_TRUE(player.launch({mediaPath(QStringLiteral("damaged.mkv"))}));
        // Everything is written once the player has played the movie and ended.
        ASSERT_EQ(player.waitForExit(60), 0) << qPrintable(player.log());
        const QString output = player.log();
        EXPECT_TRUE(output.contains(error)) << qPrintable(output);
        if (c.probeLine.isEmpty()) {
            EXPECT_FALSE(output.contains(probe)) << qPrintable(output);
            EXPECT_FALSE(output.contains(cuda)) << qPrintable(output);
        } else {
            EXPECT_EQ(output.count(probe), output.count(c.probeLine)) << qPrintable(output);
            EXPECT_TRUE(output.contains(c.probeLine)) << qPrintable(output);
        }
    }
}
