// A movie going on where it was left, with the real player and its real history file: left at
// 1:05 and quit, it starts there again from another folder's playlist (the feedback read on the
// screen); one left at 0:10 starts at its beginning.

#include "e2e/e2e_test.h"

#include <QDir>
#include <QFile>

namespace e2e {
namespace {

using ResumeTest = PlayerTest;

TEST_F(ResumeTest, AMovieLeftInTheMiddleGoesOnThereInAnotherPlaylistAndOneLeftNearItsStartDoesNot) {
    const QString grey = colourClip(kGrey, 120);
    const QString blue = colourClip(kBlue, 120);
    ASSERT_FALSE(grey.isEmpty() || blue.isEmpty());
    const QString folder = player->folder() + QStringLiteral("/series");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString film = folder + QStringLiteral("/b film.mp4");
    const QString early = folder + QStringLiteral("/c early.mp4");
    ASSERT_TRUE(QFile::copy(grey, folder + QStringLiteral("/a opening.mp4")));
    ASSERT_TRUE(QFile::copy(grey, film));
    ASSERT_TRUE(QFile::copy(blue, early));

    // Left at 1:05, then another at 0:10, each opened on its own (jumps of 5 s: 13 and 2).
    player->setSetting(QStringLiteral("CNJumpInterval"), 5);
    ASSERT_TRUE(player->start({film}));
    ASSERT_TRUE(player->pauseAt(13));
    ASSERT_EQ(player->quitWithEscape(60), 0);
    ASSERT_TRUE(player->start({early}));
    ASSERT_TRUE(player->pauseAt(2));
    ASSERT_EQ(player->quitWithEscape(60), 0);

    // The folder's playlist: its second movie goes on at 1:05, its third starts at 0.
    ASSERT_TRUE(player->start({folder}));
    player->key(QStringLiteral("ctrl+Right"));
    EXPECT_TRUE(player->waitForText(kFeedback, QStringLiteral("Resumed at 0:01:05"), 30)
                    .contains(QStringLiteral("Resumed at 0:01:05")));
    EXPECT_EQ(player->logCount(QStringLiteral("b film.mp4 resumed at 65 s")), 1);
    player->key(QStringLiteral("ctrl+Right"));
    EXPECT_TRUE(PlayerProcess::waitForScreen([](const QImage& shot) { return middleShows(shot, kBlue); }, 30));
    EXPECT_EQ(player->logCount(QStringLiteral("resumed at")), 1) << "0:10 is too near the start";
    EXPECT_EQ(player->quitWithEscape(60), 0);
}

}  // namespace
}  // namespace e2e
