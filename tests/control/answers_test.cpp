// Every command answers with its feedback: the size items of the Movie menu (the F keys are
// their shortcuts) by the names the menu and the preferences use, a subtitle stream or a movie
// chosen in its menu, Tab with only one screen; and Bigger stops at the largest scale, saying so.

#include "control/controller_fixture.h"

#include "app/main_menus.h"
#include "playlist/playlist_controller.h"
#include "subtitles/subtitles.h"
#include "subtitling/subtitles_controller.h"

#include <QAction>
#include <QMenu>

using control_testing::ControllerTest;
using C = CNMovieController;

namespace {

class AnswersTest : public ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        app->subtitles();
    }
    QAction* item(QMenu* menu, const char* title) {
        QAction* found = CNMainMenus::itemWithTitle(menu, QString::fromLatin1(title));
        EXPECT_TRUE(found) << title;
        return found;
    }
    bool press(int key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, false);
        return controller->processKeyboardEvent(&event);
    }
};

class OneScreenTest : public AnswersTest {
  protected:
    OneScreenTest() { screens.list = {platform::Screen{nullptr, QRectF(0, 0, 1440, 900), true}}; }
};

}  // namespace

TEST_F(AnswersTest, TheSizeItemsAnswerByTheirNames) {
    show("grey640.mp4");
    struct Case {
        const char* item;
        const char* feedback;
    } cases[] = {
        {"Half Size", "Size: Half"},      {"Normal Size", "Size: Normal"},
        {"Double Size", "Size: Double"},  {"Fit Screen", "Size: Fit Screen"},
        {"Fit Width", "Size: Fit Width"}, {"Fit Height", "Size: Fit Height"},
    };
    for (const Case& c : cases) {
        feedbackOverlay()->setText(QString());
        QAction* chosen = item(app->menus()->movieMenu(), c.item);
        ASSERT_TRUE(chosen);
        chosen->trigger();
        EXPECT_EQ(feedback(), QString::fromLatin1(c.feedback)) << c.item;
    }
}

TEST_F(AnswersTest, ASubtitleStreamOrAMovieChosenInItsMenuAnswers) {
    CNMovie* movie = show("clip25.mp4");
    movie->addSubtitleFile(testing_support::dataPath(QStringLiteral("subtitles/srt_basic.srt")));
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                       movie);
    QMenu* subtitles = app->subtitlesMenu();
    ASSERT_GE(subtitles->actions().size(), 3);
    subtitles->actions().at(2)->trigger();
    EXPECT_EQ(feedback(), app->subtitles()->currentInfoAsString());
    EXPECT_TRUE(feedback().startsWith(QStringLiteral("Subtitles: "))) << feedback().toStdString();
    subtitles->actions().at(0)->trigger();  // Off (F9)
    EXPECT_EQ(feedback(), app->subtitles()->currentInfoAsString());

    ASSERT_TRUE(app->playlist()->addURLs(
        {QUrl::fromLocalFile(testing_support::mediaPath(QStringLiteral("clip25.mp4"))),
         QUrl::fromLocalFile(testing_support::mediaPath(QStringLiteral("short.mp4")))},
        true, false));
    feedbackOverlay()->setText(QString());
    app->menus()->validate(app->playlistMenu());  // its items are made as it opens
    QAction* second = nullptr;
    for (QAction* entry : app->playlistMenu()->actions()) {
        if (C::menuCommand(entry) == C::kCNMenuChangeMovie && C::menuTag(entry) == 1) second = entry;
    }
    ASSERT_TRUE(second);
    second->trigger();
    EXPECT_EQ(feedback(), QStringLiteral("Movie: short.mp4 (2/2)"));
}

TEST_F(AnswersTest, BiggerStopsAtTheLargestScaleAndSaysSo) {
    // 640 x 480 on a 1440 x 900 screen: the larger side stops at 8 x 1440 = 11520 pixels (below
    // the renderers' 16384).
    show("grey640.mp4");
    const double largest = 8 * 1440;
    view->setMovieSize(CNMovieView::kSizeNormal, false);
    int presses = 0;
    while (!view->isAtLargestSize() && presses < 1000) {
        ASSERT_TRUE(press(Qt::Key_Plus, QStringLiteral("+")));
        ++presses;
    }
    EXPECT_LT(presses, 1000);
    EXPECT_EQ(feedback(), QStringLiteral("Size: Largest"));
    EXPECT_NEAR(view->frame().width(), largest, 1.0);
    // Held further, it stays there.
    press(Qt::Key_Plus, QStringLiteral("+"));
    EXPECT_NEAR(view->frame().width(), largest, 1.0);
    EXPECT_TRUE(view->isAtLargestSize());
    // Smaller leaves the largest scale.
    press(Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_FALSE(view->isAtLargestSize());
    EXPECT_EQ(feedback(), QStringLiteral("Size: Smaller"));
    EXPECT_LT(view->frame().width(), largest);
}

TEST_F(AnswersTest, TheMovieMenuSetsEachLoopingModeAndChecksTheCurrentOne) {
    show();
    struct Case {
        const char* item;
        int32_t looping;
        const char* feedback;
    } cases[] = {
        {"Loop the Playlist", CNPlaylistController::kLoopingAll, "Loop: All"},
        {"Loop One Movie", CNPlaylistController::kLoopingOne, "Loop: One"},
        {"No Looping", CNPlaylistController::kLoopingOff, "Loop: Off"},
    };
    QMenu* movieMenu = app->menus()->movieMenu();
    for (const Case& c : cases) {
        QAction* chosen = item(movieMenu, c.item);
        ASSERT_TRUE(chosen);
        chosen->trigger();
        EXPECT_EQ(app->playlist()->looping(), c.looping) << c.item;
        EXPECT_EQ(feedback(), QString::fromLatin1(c.feedback)) << c.item;
        app->menus()->validate(movieMenu);
        for (const Case& other : cases)
            EXPECT_EQ(item(movieMenu, other.item)->isChecked(), other.looping == c.looping) << other.item;
    }
}

TEST_F(OneScreenTest, TabWithOneScreenSaysSo) {
    show();
    EXPECT_TRUE(press(Qt::Key_Tab, QStringLiteral("\t")));
    EXPECT_EQ(feedback(), QStringLiteral("Only one screen"));
    EXPECT_EQ(defaults()->integerForKey(CNMainWindowScreen), 0);
}
