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

// The middle of the feedback's place, clear of the on-screen display at the top left.
const QRect kFeedbackMiddle(440, 0, 400, 110);

// Types Escape and follows the screen until the player ends: "Quit" is read at the top while
// the picture (grey) still shows, then the middle of the screen darkens through shades between
// the grey and black. Whether all of that was seen; the exit code in `exitCode`.
bool quitsAfterTheFade(PlayerProcess& player, int& exitCode) {
    // An earlier feedback gone first: the white text in the middle is then the quit's own.
    auto whiteInTheMiddle = [](const QImage& s) {
        return PlayerProcess::pixelsNear(s, kFeedbackMiddle, qRgb(255, 255, 255), 12);
    };
    EXPECT_TRUE(PlayerProcess::waitForScreen([&](const QImage& s) { return whiteInTheMiddle(s) == 0; }, 30));
    player.key(QStringLiteral("Escape"));
    const bool quitSaid = player.waitForLog(QStringLiteral("Set Text: Quit"), 30);
    // The feedback has faded in (its text white, not a blend with the picture); the picture is
    // still whole.
    QImage shot;
    PlayerProcess::waitForScreen(
        [&](const QImage& s) {
            shot = s;
            return whiteInTheMiddle(s) > 50;
        },
        30);
    const bool running = player.running();
    const bool greyAfterQuit = running && middleShows(shot, kGrey);
    bool darker = false;
    testing_support::waitUntil(
        [&] {
            const QRgb p = PlayerProcess::screenshot().pixel(kScreen.center());
            if (qRed(p) > 6 && qRed(p) < 0x40 - 10) darker = true;
            return !player.running();
        },
        30);
    exitCode = player.waitForExit(30);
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
        PlayerProcess::waitForScreen([](const QImage& shot) { return middleShows(shot, kGrey); }, 30));
    // Five seconds on, the time on the screen, the volume down a step.
    player->key(QStringLiteral("period"));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("Char: \".\""), 30));
    player->key(QStringLiteral("d"));
    EXPECT_GE(osdSeconds(player->waitForText(kOSD, QStringLiteral("/0:00:20"), 30)), 5);
    player->key(QStringLiteral("Down"));
    ASSERT_TRUE(player->waitForLog(QStringLiteral("Set Text: Volume"), 30));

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
    ASSERT_TRUE(player->waitForLog(QStringLiteral("Start Playing movie"), 30));
    EXPECT_TRUE(
        PlayerProcess::waitForScreen([](const QImage& shot) { return middleShows(shot, kGrey); }, 30));
    // The list is the saved one, and the first movie to play is the second of it.
    const QString log = player->log();
    const qsizetype secondChosen =
        log.indexOf(QStringLiteral("Next movie: ") + QUrl::fromLocalFile(second).toString());
    EXPECT_GE(secondChosen, 0);
    EXPECT_GT(log.indexOf(QStringLiteral("Start Playing movie")), secondChosen);
    EXPECT_EQ(log.count(QStringLiteral("Adding to playlist movie file: ")), 2);
    const int shownAt = osdSeconds(player->waitForText(kOSD, QStringLiteral("/0:00:20"), 30));
    EXPECT_GE(shownAt, static_cast<int>(savedAt)) << player->log().toStdString();
    EXPECT_LE(shownAt, static_cast<int>(savedAt) + 5);
    EXPECT_TRUE(quitsAfterTheFade(*player, exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(
        player->savedSettings().value(CNSavedState).toMap().value(QStringLiteral("CNSavedIndex")).toInt(), 1);
}

}  // namespace
}  // namespace e2e
