// The preferences window, a style editor and the colour panel on a real X server, with both
// renderers: each comes up above the full-screen window and takes the keys typed through the X
// server while the movie goes on playing and the feedback goes on fading behind it; closing each
// gives the keys back, the last one to the movie.

#include "app/app_controller.h"
#include "app/preferences_controller.h"
#include "overlays/color_well.h"
#include "overlays/feedback_overlay.h"
#include "overlays/overlay_style_controller.h"
#include "platform/core/notification_center.h"
#include "platform/movie/movie_render_surface.h"
#include "platform/movie/movie_view_base.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/on_screen_player.h"
#include "support/test_support.h"

#include <QColorDialog>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using testing_support::waitUntil;

namespace {

QImage screenshot() {
    return testing_support::OnScreenPlayer::screenshot();
}

// The share of the pixels of `widget`'s window that the screen shows as the window draws them:
// near 1 when the window lies above everything else there.
double shareOnTop(QWidget* widget) {
    QWidget* w = widget->window();
    const QImage own = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shot = screenshot();
    const QRect rect = w->geometry();
    int same = 0, total = 0;
    for (int y = 0; y < rect.height(); y += 3) {
        for (int x = 0; x < rect.width(); x += 3) {
            const QPoint p = rect.topLeft() + QPoint(x, y);
            if (!shot.rect().contains(p) || x >= own.width() || y >= own.height()) continue;
            ++total;
            const QRgb a = own.pixel(x, y), b = shot.pixel(p);
            if (std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
                std::abs(qBlue(a) - qBlue(b)) <= 8)
                ++same;
        }
    }
    return total ? static_cast<double>(same) / total : 0;
}

class PanelsOnX : public ::testing::Test {
  protected:
    explicit PanelsOnX(platform::MovieViewBase::RenderMode mode) : _mode(mode) {}
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty()) GTEST_SKIP() << "xdotool is not installed";
        player.emplace();
        player->defaults()->setInteger(10, CNJumpInterval);
        player->load(testing_support::onScreen(_mode));
        app = player->app();
        window = player->window();
        view = player->view();
        ASSERT_TRUE(player->show());
        ASSERT_TRUE(player->makeCurrent(testing_support::mediaPath(QStringLiteral("gop1s.mp4"))));
        ASSERT_TRUE(player->play());
        ASSERT_TRUE(player->drawnBy(_mode));
    }
    void TearDown() override {
        CNColorWell::closeSharedColorPanel();
        player.reset();
    }
    int frames() const { return player->frames(); }
    void key(const char* keys) {
        ASSERT_EQ(QProcess::execute(xdotool, {QStringLiteral("key"), QString::fromLatin1(keys)}), 0) << keys;
    }
    void type(const QString& text) {
        ASSERT_EQ(QProcess::execute(xdotool, {QStringLiteral("type"), text}), 0);
    }
    static bool hasKeys(QWidget* w) {
        return w->isVisible() && QGuiApplication::focusWindow() == w->window()->windowHandle();
    }
    // `panel` is up, above the full-screen window and with the keys, while the movie plays.
    void expectInFrontWithTheMoviePlaying(QWidget* panel) {
        ASSERT_TRUE(waitUntil([&] { return hasKeys(panel); }, 30)) << panel->windowTitle().toStdString();
        EXPECT_TRUE(waitUntil([&] { return shareOnTop(panel) > 0.9; }, 30))
            << panel->windowTitle().toStdString();
        const int before = frames();
        EXPECT_TRUE(waitUntil([&] { return frames() > before + 5; }, 30)) << "the movie stopped";
        EXPECT_TRUE(view->isPlaying());
    }
    void WindowsComeUpAboveTheMovieAndTakeTheKeys();

    platform::MovieViewBase::RenderMode _mode;
    std::optional<testing_support::OnScreenPlayer> player;
    CNAppController* app = nullptr;
    CNFullScreenWindow* window = nullptr;
    CNMovieView* view = nullptr;
    QString xdotool;
};

class OpenGLPanels : public PanelsOnX {
  protected:
    OpenGLPanels() : PanelsOnX(platform::MovieViewBase::kRenderOpenGL) {}
};
class SoftwarePanels : public PanelsOnX {
  protected:
    SoftwarePanels() : PanelsOnX(platform::MovieViewBase::kRenderSoftware) {}
};

}  // namespace

void PanelsOnX::WindowsComeUpAboveTheMovieAndTakeTheKeys() {
    app->showPreferences();
    CNPreferencesController* prefs = app->preferences();
    ASSERT_TRUE(prefs);
    QDialog* prefsWindow = prefs->window();
    expectInFrontWithTheMoviePlaying(prefsWindow);
    // Centred on the screen.
    const QPoint offCentre =
        prefsWindow->frameGeometry().center() - QGuiApplication::primaryScreen()->geometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 4);

    // Keys typed through the X server reach the window's field, not the movie's key map.
    prefs->tabs()->setCurrentIndex(0);
    prefs->jumpInterval()->setFocus();
    prefs->jumpInterval()->selectAll();
    type(QStringLiteral("42"));
    EXPECT_TRUE(waitUntil(
        [&] { return CNUserDefaults::standardUserDefaults()->integerForKey(CNJumpInterval) == 42; }, 30));
    key("space");  // in the field: no pause
    // The next key reaches the field after it: the space has been taken by then.
    key("BackSpace");
    EXPECT_TRUE(waitUntil(
        [&] { return CNUserDefaults::standardUserDefaults()->integerForKey(CNJumpInterval) == 4; }, 30));
    EXPECT_TRUE(view->isPlaying());

    // The feedback fades in and out behind the window.
    CNFeedbackOverlay* feedback = CNFeedbackOverlay::sharedFeedbackOverlay();
    feedback->postFeedback(QStringLiteral("Behind"));
    EXPECT_TRUE(waitUntil([&] { return feedback->alphaValue() >= feedback->maxAlpha(); }, 30));
    EXPECT_TRUE(waitUntil([&] { return feedback->alphaValue() <= feedback->minAlpha(); }, 30));
    EXPECT_GT(shareOnTop(prefsWindow), 0.9);

    // A style editor comes up above the preferences, the colour panel above the editor.
    prefs->tabs()->setCurrentIndex(3);
    CNOverlayStyleController* editor = prefs->feedbackStyleController();
    QTest::mouseClick(prefs->styleButton(editor), Qt::LeftButton);
    expectInFrontWithTheMoviePlaying(editor->window());
    QTest::mouseClick(editor->textColorWell(), Qt::LeftButton);
    QColorDialog* panel = CNColorWell::sharedColorPanel();
    expectInFrontWithTheMoviePlaying(panel);

    // Escape closes each in turn and gives the keys back to the one below, the last to the movie.
    key("Escape");
    EXPECT_TRUE(waitUntil([&] { return !panel->isVisible() && hasKeys(editor->window()); }, 30));
    key("Escape");
    EXPECT_TRUE(waitUntil([&] { return !editor->window()->isVisible() && hasKeys(prefsWindow); }, 30));
    key("Escape");
    EXPECT_TRUE(waitUntil([&] { return !prefsWindow->isVisible() && hasKeys(window->widget()); }, 30));
    EXPECT_TRUE(view->isPlaying());
    EXPECT_TRUE(window->isVisible());
    // The movie has the keys again: Space pauses it, with its feedback.
    key("space");
    EXPECT_TRUE(waitUntil([&] { return !view->isPlaying(); }, 30));
}

TEST_F(OpenGLPanels, WindowsComeUpAboveTheMovieAndTakeTheKeys) {
    WindowsComeUpAboveTheMovieAndTakeTheKeys();
}
TEST_F(SoftwarePanels, WindowsComeUpAboveTheMovieAndTakeTheKeys) {
    WindowsComeUpAboveTheMovieAndTakeTheKeys();
}

// The feedback's style edited while the feedback is hidden: moving "Shown Opacity" through the X
// server restyles it where it is, and it stays hidden until the next feedback shows it.
TEST_F(SoftwarePanels, TheShownOpacityRestylesAHiddenFeedbackWithoutShowingIt) {
    CNFeedbackOverlay* feedback = CNFeedbackOverlay::sharedFeedbackOverlay();
    feedback->postFeedback(QStringLiteral("Stale"));
    ASSERT_TRUE(waitUntil([&] { return feedback->alphaValue() >= feedback->maxAlpha(); }, 30));
    ASSERT_TRUE(waitUntil([&] { return !feedback->isVisible() && feedback->fadingState() == 0; }, 30));
    const float hidden = feedback->alphaValue();

    app->showPreferences();
    CNPreferencesController* prefs = app->preferences();
    ASSERT_TRUE(prefs);
    expectInFrontWithTheMoviePlaying(prefs->window());
    prefs->tabs()->setCurrentIndex(3);
    CNOverlayStyleController* editor = prefs->feedbackStyleController();
    QTest::mouseClick(prefs->styleButton(editor), Qt::LeftButton);
    expectInFrontWithTheMoviePlaying(editor->window());
    QSlider* shown = editor->maxAlphaSlider();
    shown->setFocus();
    ASSERT_TRUE(waitUntil([&] { return shown->hasFocus(); }, 30));
    for (const char* keys : {"Home", "Prior", "End"}) {
        const int before = shown->value();
        key(keys);
        ASSERT_TRUE(waitUntil([&] { return shown->value() != before; }, 30)) << keys;
        EXPECT_FLOAT_EQ(feedback->maxAlpha(), shown->value() / 1000.0f) << keys;
        EXPECT_EQ(feedback->alphaValue(), hidden) << keys;
        EXPECT_FALSE(feedback->isVisible()) << keys;
    }
    // Frames later, still hidden; the next feedback comes up at the new bound.
    const int before = frames();
    ASSERT_TRUE(waitUntil([&] { return frames() > before + 5; }, 30));
    EXPECT_EQ(feedback->alphaValue(), hidden);
    feedback->postFeedback(QStringLiteral("Fresh"));
    EXPECT_TRUE(waitUntil([&] { return feedback->alphaValue() >= 1.0f; }, 30));
    key("Escape");
    EXPECT_TRUE(waitUntil([&] { return !editor->window()->isVisible(); }, 30));
}

// A full-screen window kept above ordinary windows keeps the preferences above it too.
TEST_F(SoftwarePanels, AboveAWindowThatStaysOnTopThePreferencesStayOnTopToo) {
    window->setLevel(1000);
    ASSERT_TRUE(window->widget()->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    app->showPreferences();
    QDialog* prefsWindow = app->preferences()->window();
    EXPECT_TRUE(prefsWindow->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(prefsWindow->windowHandle()->transientParent(), window->widget()->windowHandle());
    expectInFrontWithTheMoviePlaying(prefsWindow);
    key("Escape");
    EXPECT_TRUE(waitUntil([&] { return !prefsWindow->isVisible() && hasKeys(window->widget()); }, 30));
}
