// The Open URL panel over the playing full-screen movie on a real X server: it shows above the
// picture and takes the keys typed through the X server while the movie goes on behind it;
// once it is closed the keys reach the movie again.

#include "app/app_controller.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "platform/movie/movie_render_surface.h"
#include "platform/movie/movie_view_base.h"
#include "platform/core/notification_center.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "playlist/open_url_panel.h"

#include "support/on_screen_player.h"
#include "support/recording_playlist.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

bool grey(QRgb p) {
    return std::abs(qRed(p) - 0x40) <= 10 && std::abs(qGreen(p) - 0x40) <= 10 &&
           std::abs(qBlue(p) - 0x40) <= 10;
}

QImage screenshot() {
    return testing_support::OnScreenPlayer::screenshot();
}

}  // namespace

namespace {

// With the picture drawn by `mode`.
void panelOverThePlayingMovie(platform::MovieViewBase::RenderMode mode) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    testing_support::OnScreenPlayer player;
    player.defaults()->setBool(false, CNDisplayFeedback);
    QList<QList<QUrl>> batches;
    {
        player.load(testing_support::onScreen(mode),
                    testing_support::recordingPlaylist(
                        [&](const QList<QUrl>& urls, bool, bool) { batches.append(urls); }));
        CNAppController& app = *player.app();
        CNMovieView* view = player.view();
        ASSERT_TRUE(player.show());
        QWindow* native = player.window()->widget()->windowHandle();
        ASSERT_TRUE(player.makeCurrent(testing_support::mediaPath(QStringLiteral("gop1s.mp4"))));
        CNMovie* movie = player.movie();
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(player.drawnBy(mode));
        ASSERT_TRUE(grey(screenshot().pixel(QGuiApplication::primaryScreen()->geometry().center())));

        CNOpenURLPanel* panel = CNOpenURLPanel::openURLPanel();
        bool checked = false;
        QTimer::singleShot(0, [&] {
            checked = true;
            QDialog* form = panel->panel();
            ASSERT_TRUE(form);
            EXPECT_TRUE(QTest::qWaitForWindowActive(form->windowHandle(), 30000));
            // Above the picture: the panel's middle is the panel, not the grey movie.
            EXPECT_TRUE(waitUntil([&] { return !grey(screenshot().pixel(form->geometry().center())); }, 30));
            // Typed through the X server: the entry takes the keys; the movie's own keys among
            // them (each "." would jump 10 s) do nothing to it.
            const int32_t before = movie->time();
            QProcess::execute(xdotool, {QStringLiteral("type"), QStringLiteral("http://x.invalid/a.mp4")});
            EXPECT_TRUE(waitUntil(
                [&] { return panel->urlCombo()->currentText() == QStringLiteral("http://x.invalid/a.mp4"); },
                30))
                << panel->urlCombo()->currentText().toStdString();
            // It played on behind the panel, and did not jump.
            EXPECT_TRUE(waitUntil([&] { return movie->time() > before + 300; }, 30));
            EXPECT_TRUE(view->isPlaying());
            EXPECT_LT(movie->time(), before + 8000);
            QProcess::execute(xdotool, {QStringLiteral("key"), QStringLiteral("Return")});
            // A run the keys did not end ends here.
            if (!waitUntil([&] { return !form->isVisible(); }, 30)) {
                ADD_FAILURE() << "Return did not end the panel";
                panel->doOpenURL(CNOpenURLPanel::kCancelTag);
            }
        });
        app.doOpenURL(CNOpenURLPanel::kSingleLine);
        EXPECT_TRUE(checked);
        ASSERT_EQ(batches.size(), 1);
        EXPECT_EQ(batches[0], QList<QUrl>{QUrl(QStringLiteral("http://x.invalid/a.mp4"))});

        // The keys are the movie's again: Space pauses it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(native, 30000));
        EXPECT_TRUE(waitUntil(
            [&] {
                QProcess::execute(xdotool, {QStringLiteral("key"), QStringLiteral("space")});
                return waitUntil([&] { return !view->isPlaying(); }, 1);
            },
            30));
    }
}

bool canRun() {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

}  // namespace

TEST(OpenURLOnX, ThePanelTakesTheKeysAboveTheMovieDrawnWithOpenGL) {
    if (!canRun()) GTEST_SKIP() << "needs an X server and xdotool";
    panelOverThePlayingMovie(platform::MovieViewBase::kRenderOpenGL);
}

TEST(OpenURLOnX, ThePanelTakesTheKeysAboveTheMovieDrawnInSoftware) {
    if (!canRun()) GTEST_SKIP() << "needs an X server and xdotool";
    panelOverThePlayingMovie(platform::MovieViewBase::kRenderSoftware);
}
