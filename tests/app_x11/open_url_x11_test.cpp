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
    QCoreApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

}  // namespace

namespace {

// With the picture drawn by `mode`.
void panelOverThePlayingMovie(platform::MovieViewBase::RenderMode mode) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    platform::UserDefaults store{QString()};
    CNUserDefaults::resetForTesting(&store);
    auto* defaults = CNUserDefaults::standardUserDefaults();
    defaults->setBool(false, CNAutoloadSubtitles);
    defaults->setInteger(CNMovieView::kSizeFull, CNDefaultMovieSize);
    defaults->setBool(false, CNControllerVisible);
    defaults->setBool(false, CNDisplayFeedback);
    QList<QList<QUrl>> batches;
    {
        CNAppController app(testing_support::recordingPlaylist(
            [&](const QList<QUrl>& urls, bool, bool) { batches.append(urls); }));
        app.loadMainInterface(testing_support::onScreen(mode));
        CNFullScreenWindow* window = app.window();
        CNMovieView* view = app.movieView();
        std::unique_ptr<CNMovie> movie =
            CNMovie::movieWithFilePath(testing_support::mediaPath(QStringLiteral("gop1s.mp4")), true);
        ASSERT_TRUE(movie);
        window->show();
        QWindow* native = window->widget()->windowHandle();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(native, 30000));
        window->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(native, 30000));
        ASSERT_TRUE(waitUntil([&] { return window->alphaValue() == 1.0f; }, 30));
        platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                           movie.get());
        view->start();
        ASSERT_TRUE(waitUntil(
            [&] { return view->renderSurface() && view->renderSurface()->renderedFrames() > 5; }, 30));
        ASSERT_EQ(view->renderSurface()->kind(), mode == platform::MovieViewBase::kRenderOpenGL
                                                     ? platform::RenderSurface::kOpenGL
                                                     : platform::RenderSurface::kSoftware);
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
                5))
                << panel->urlCombo()->currentText().toStdString();
            testing_support::spinFor(0.5);
            EXPECT_TRUE(view->isPlaying());
            EXPECT_GT(movie->time(), before + 300);   // it played on behind the panel
            EXPECT_LT(movie->time(), before + 8000);  // and did not jump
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
        view->setMovie(nullptr);
    }
    CNUserDefaults::resetForTesting(nullptr);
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
