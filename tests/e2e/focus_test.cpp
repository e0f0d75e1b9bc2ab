// The keyboard after a window of the player closed, on a screen without a window manager: the
// alert about a file that cannot be opened, closed with Return, then the preferences window,
// closed with Escape; the menu keys (Ctrl+U: Open URL) work at once afterwards, without a
// click on the picture.

#include "e2e/e2e_test.h"

#include "support/test_support.h"

namespace e2e {
namespace {

using FocusTest = PlayerTest;

TEST_F(FocusTest, MenuKeysWorkRightAfterAnAlertAndThePreferencesClosed) {
    const QString blue = colourClip(kBlue, 60);
    ASSERT_FALSE(blue.isEmpty());
    ASSERT_TRUE(player->start({blue}));

    // A second invocation with a file that is not there: the alert.
    EXPECT_EQ(player->send({player->folder() + QStringLiteral("/missing.mp4")}), 0);
    const QString alert = QStringLiteral("cannot be opened");
    ASSERT_TRUE(player->waitForWindow(alert, 30));
    ASSERT_TRUE(player->typeInto(alert, QStringLiteral("Return"), 30));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !PlayerProcess::windowShown(alert); }, 30));

    player->key(QStringLiteral("ctrl+u"));
    EXPECT_TRUE(player->waitForWindow(QStringLiteral("Open URL"), 30)) << "Ctrl+U after the alert";
    ASSERT_TRUE(player->typeInto(QStringLiteral("Open URL"), QStringLiteral("Escape"), 30));
    ASSERT_TRUE(testing_support::waitUntil([&] { return !PlayerProcess::windowShown(QStringLiteral("Open URL")); }, 30));

    // The preferences window (not modal), closed again.
    player->key(QStringLiteral("ctrl+shift+p"));
    ASSERT_TRUE(player->waitForWindow(QStringLiteral("Cinelle Preferences"), 30));
    ASSERT_TRUE(player->typeInto(QStringLiteral("Cinelle Preferences"), QStringLiteral("Escape"), 30));
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return !PlayerProcess::windowShown(QStringLiteral("Cinelle Preferences")); }, 30));
    player->key(QStringLiteral("ctrl+u"));
    EXPECT_TRUE(player->waitForWindow(QStringLiteral("Open URL"), 30)) << "Ctrl+U after the preferences";
}

}  // namespace
}  // namespace e2e
