// The Open URL panel over the playing full-screen movie on a real X server: it shows above the
// picture and takes the keys typed through the X server while the movie goes on behind it;
// once it is closed the keys reach the movie again. Run after run, keys and clicks through the
// X server: after a click on OK the next run starts with the last URL selected, so typing
// replaces it; Alt+Return and Alt+click on OK add to the playlist, in both forms; Ctrl+Return
// confirms the several-line form.

#include "app/app_controller.h"
#include "platform/core/notification_center.h"
#include "platform/movie/movie_render_surface.h"
#include "platform/movie/movie_view_base.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "playlist/open_url_panel.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/on_screen_player.h"
#include "support/recording_playlist.h"
#include "support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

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

int xdotool(const QStringList& arguments) {
    return QProcess::execute(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
}

// Clicks `button` through the X server, with Alt held when `alt`.
void clickThroughX(QPushButton* button, bool alt) {
    const QPoint at = button->mapToGlobal(button->rect().center());
    if (alt) xdotool({QStringLiteral("keydown"), QStringLiteral("alt")});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    if (alt) xdotool({QStringLiteral("keyup"), QStringLiteral("alt")});
}

// Whether `window` has the keyboard, for the X server (its input focus) and for Qt (the active
// window) alike: keys typed now reach it.
bool hasTheKeys(QWidget* window) {
    return waitUntil(
        [&] {
            QProcess focus;
            focus.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
                        {QStringLiteral("getwindowfocus")});
            focus.waitForFinished(10000);
            return focus.readAllStandardOutput().trimmed().toULongLong() == window->winId() &&
                   QApplication::activeWindow() == window;
        },
        30);
}

struct Batch {
    QList<QUrl> urls;
    bool replace;
};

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

TEST(OpenURLOnX, AfterOKTheLastURLIsSelectedForTypingAndAltAdds) {
    if (!canRun()) GTEST_SKIP() << "needs an X server and xdotool";
    const QString a = QStringLiteral("http://movies.invalid/a.mp4");
    const QString b = QStringLiteral("http://movies.invalid/b.mp4");
    const QString c = QStringLiteral("http://movies.invalid/c.mp4");
    testing_support::OnScreenPlayer player;
    player.defaults()->setBool(false, CNDisplayFeedback);
    QList<Batch> batches;
    player.load(testing_support::onScreen(platform::MovieViewBase::kRenderSoftware),
                testing_support::recordingPlaylist([&](const QList<QUrl>& urls, bool replace, bool) {
                    batches.append({urls, replace});
                }));
    CNAppController& app = *player.app();
    ASSERT_TRUE(player.show());
    CNOpenURLPanel* panel = CNOpenURLPanel::openURLPanel();

    // One run of the form `type`: `act` works it once it has the keys; a run it does not end
    // is cancelled, so that a failure cannot hang the test.
    auto run = [&](int32_t type, const std::function<void(QDialog*)>& act) {
        SCOPED_TRACE(batches.size());
        bool acted = false;
        QTimer::singleShot(0, [&] {
            acted = true;
            QDialog* form = panel->panel();
            ASSERT_TRUE(form);
            EXPECT_TRUE(hasTheKeys(form));
            act(form);
            if (!waitUntil([&] { return !form->isVisible(); }, 30)) {
                ADD_FAILURE() << "the panel is still up";
                panel->doOpenURL(CNOpenURLPanel::kCancelTag);
            }
        });
        // The keys the last run gave back to the main window are there before the next run.
        ASSERT_TRUE(hasTheKeys(player.window()->widget()));
        app.doOpenURL(type);
        EXPECT_TRUE(acted);
    };
    auto lineReads = [&](const QString& text) {
        return waitUntil([&] { return panel->urlCombo()->currentText() == text; }, 30);
    };

    // Typed, then a click on OK: the URL replaces the list.
    run(CNOpenURLPanel::kSingleLine, [&](QDialog*) {
        xdotool({QStringLiteral("type"), a});
        EXPECT_TRUE(lineReads(a)) << panel->urlCombo()->currentText().toStdString();
        clickThroughX(panel->btnOkS(), false);
    });
    // The next run shows it selected with the keys in the entry: what is typed replaces it, and
    // Alt+Return adds.
    run(CNOpenURLPanel::kSingleLine, [&](QDialog*) {
        QLineEdit* line = panel->urlCombo()->lineEdit();
        EXPECT_EQ(QApplication::focusWidget(), panel->urlCombo());
        EXPECT_EQ(line->selectedText(), a);
        xdotool({QStringLiteral("type"), b});
        EXPECT_TRUE(lineReads(b)) << panel->urlCombo()->currentText().toStdString();
        xdotool({QStringLiteral("key"), QStringLiteral("alt+Return")});
    });
    // Alt+click on OK adds too; the URL opened last is still the one selected.
    run(CNOpenURLPanel::kSingleLine, [&](QDialog*) {
        EXPECT_EQ(panel->urlCombo()->lineEdit()->selectedText(), b);
        clickThroughX(panel->btnOkS(), true);
    });
    // Several lines: Return makes a new line, Alt+Return adds them all.
    run(CNOpenURLPanel::kMultiLine, [&](QDialog*) {
        EXPECT_EQ(QApplication::focusWidget(), panel->urlText());
        xdotool({QStringLiteral("type"), a});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        xdotool({QStringLiteral("type"), c});
        EXPECT_TRUE(waitUntil([&] { return panel->urlText()->toPlainText().endsWith(c); }, 30));
        xdotool({QStringLiteral("key"), QStringLiteral("alt+Return")});
    });

    // The text is kept; Ctrl+Return confirms it from the keyboard, replacing the list.
    run(CNOpenURLPanel::kMultiLine, [&](QDialog*) {
        EXPECT_EQ(panel->urlText()->toPlainText(), a + QStringLiteral("\n") + c);
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Return")});
    });

    ASSERT_EQ(batches.size(), 5);
    const QList<QUrl> opened[] = {{QUrl(a)}, {QUrl(b)}, {QUrl(b)}, {QUrl(a), QUrl(c)}, {QUrl(a), QUrl(c)}};
    const bool replaced[] = {true, false, false, false, true};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(batches[i].urls, opened[i]) << i;
        EXPECT_EQ(batches[i].replace, replaced[i]) << i;
    }
    EXPECT_EQ(panel->urlText()->toPlainText(), a + QStringLiteral("\n") + c)
        << panel->urlText()->toPlainText().toStdString();
}
