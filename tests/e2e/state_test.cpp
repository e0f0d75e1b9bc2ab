// Quitting the real player with Escape and starting it again: Escape shows "Quit", the picture
// fades to black and the player ends with exit code 0, having written its settings (the volume,
// the on-screen display and the state of the list); the next launch without files plays the
// same movie from about the same time, with the same on-screen display.

#include "e2e/e2e_test.h"

#include "settings/keys.h"
#include "platform/movie/movie_engine.h"

#include "support/test_support.h"

#include <QFile>
#include <QRegularExpression>

namespace e2e {
namespace {

const QRect kOSD(0, 0, 400, 80);

// The seconds the on-screen display's "Time: 0:00:SS/0:00:20" shows, or -1.
int osdSeconds(const QString& text) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Time: 0:00:(\\d\\d)/0:00:20")).match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Types Escape and follows the screen until the player ends: "Quit" is read at the top while
// the picture (grey) still shows, then the middle of the screen darkens through shades between
// the grey and black. Whether all of that was seen; the exit code in `exitCode`.
bool quitsAfterTheFade(PlayerProcess& player, int& exitCode) {
    player.key(QStringLiteral("Escape"));
    // The feedback has faded in; the picture is still whole.
    const bool quitSaid = player.waitForLog(QStringLiteral("Set Text: Quit"), 5);
    testing_support::spinFor(0.3);
    const QImage shot = PlayerProcess::screenshot();
    const bool running = player.running();
    const bool greyAfterQuit = running && middleShows(shot, kGrey);
    bool darker = false;
    testing_support::waitUntil(
        [&] {
            const QRgb p = PlayerProcess::screenshot().pixel(kScreen.center());
            if (qRed(p) > 6 && qRed(p) < 0x40 - 10) darker = true;
            return !player.running();
        },
        10);
    exitCode = player.waitForExit(5);
    // Read once the fade has been followed (reading takes a while).
    const bool quitShown =
        quitSaid && (PlayerProcess::textIn(shot, kFeedback).contains(QStringLiteral("Quit")) ||
                     PlayerProcess::lightTextIn(shot, kFeedback).contains(QStringLiteral("Quit")));
    EXPECT_TRUE(quitShown);
    EXPECT_TRUE(greyAfterQuit) << "the picture stays while the feedback shows";
    EXPECT_TRUE(darker) << "the picture faded out";
    return quitShown && greyAfterQuit && darker;
}

using StateTest = PlayerTest;

TEST_F(StateTest, EscapeQuitsAfterTheFadeAndTheNextLaunchGoesOnWhereItWas) {
    const QString red = colourClip(kRed, 1);
    ASSERT_FALSE(red.isEmpty());
    const QString first = player->folder() + QStringLiteral("/a red.mp4");
    ASSERT_TRUE(QFile::copy(red, first));
    // 20 s of grey 0x404040.
    const QString second = player->copy(QStringLiteral("media/gop1s.mp4"), QStringLiteral("b grey.mp4"));
    player->setSetting(CNOnLaunchDefaultAction, 1);  // open the saved list at launch
    player->setSetting(CNOSDStateSave, true);
    player->setSetting(CNJumpInterval, 5);

    ASSERT_TRUE(player->launch({first, second}));
    ASSERT_TRUE(
        PlayerProcess::waitForScreen([](const QImage& shot) { return middleShows(shot, kGrey); }, 15));
    // Five seconds on, the time on the screen, the volume down a step.
    player->key(QStringLiteral("period"));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("Char: \".\""), 5));
    player->key(QStringLiteral("d"));
    EXPECT_GE(osdSeconds(player->waitForText(kOSD, QStringLiteral("/0:00:20"), 5)), 5);
    player->key(QStringLiteral("Down"));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("Set Text: Volume"), 5));

    int exitCode = -1;
    quitsAfterTheFade(*player, exitCode);
    EXPECT_EQ(exitCode, 0);
    const QVariantMap settings = player->savedSettings();
    const QVariantMap state = settings.value(CNSavedState).toMap();
    EXPECT_EQ(state.value(QStringLiteral("CNSavedPlaylist")).toList().size(), 2);
    EXPECT_EQ(state.value(QStringLiteral("CNSavedIndex")).toInt(), 1);
    const double savedAt = state.value(QStringLiteral("CNSavedTime")).toDouble() / platform::kMovieTimeScale;
    EXPECT_GE(savedAt, 5.0);
    EXPECT_LT(savedAt, 15.0);
    EXPECT_LT(settings.value(CNVolumeSavedLevel).toDouble(), 1.0);  // from the full volume of a first start
    EXPECT_EQ(settings.value(CNOSDStateSavedType).toInt(), 1);      // the time

    // Again, without files: the grey movie from where it was, the time shown from the start.
    ASSERT_TRUE(player->launch({}));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("Start Playing movie"), 15));
    EXPECT_TRUE(
        PlayerProcess::waitForScreen([](const QImage& shot) { return middleShows(shot, kGrey); }, 15));
    // The list is the saved one, and the first movie to play is the second of it.
    const QString log = player->log();
    const qsizetype secondChosen =
        log.indexOf(QStringLiteral("Next movie: ") + QUrl::fromLocalFile(second).toString());
    EXPECT_GE(secondChosen, 0);
    EXPECT_GT(log.indexOf(QStringLiteral("Start Playing movie")), secondChosen);
    EXPECT_EQ(log.count(QStringLiteral("Adding to playlist movie file: ")), 2);
    const int shownAt = osdSeconds(player->waitForText(kOSD, QStringLiteral("/0:00:20"), 5));
    EXPECT_GE(shownAt, static_cast<int>(savedAt)) << player->log().toStdString();
    EXPECT_LE(shownAt, static_cast<int>(savedAt) + 5);
    EXPECT_TRUE(quitsAfterTheFade(*player, exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(
        player->savedSettings().value(CNSavedState).toMap().value(QStringLiteral("CNSavedIndex")).toInt(), 1);
}

}  // namespace
}  // namespace e2e
