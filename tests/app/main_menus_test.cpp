// The player's menus: their key equivalents stay clear of the key map and reach their commands,
// the menu bar slides in only while the pointer rests at the top edge, the context menu holds
// the same menus, and a player without a movie says how to get one.

#include "control/controller_fixture.h"

#include "app/empty_player_hint.h"
#include "app/main_menus.h"
#include "overlays/text_overlay.h"
#include "platform/window/auto_show_menu_bar.h"
#include "platform/window/menu_extensions.h"
#include "platform/window/panels.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QWidget>

using control_testing::ControllerTest;
using C = CNMovieController;
using platform::AutoShowMenuBar;
using platform::RunLoop;

namespace {

QStringList menuTitles(const QList<QAction*>& actions) {
    QStringList list;
    for (QAction* item : actions) list << item->text();
    return list;
}

}  // namespace

class MainMenusTest : public ControllerTest {
  protected:
    CNMainMenus* menus() { return app->menus(); }
};

TEST_F(MainMenusTest, TheBarAndTheContextMenuHoldTheSameMenus) {
    const QStringList expected{"Cinelle", "File", "Movie", "Playlist", "Subtitles", "Volume", "Help"};
    EXPECT_EQ(menuTitles(menus()->menuBar()->menuBar()->actions()), expected);
    EXPECT_EQ(menuTitles(menus()->contextMenu()->actions()), expected);
    for (QAction* entry : menus()->contextMenu()->actions()) {
        EXPECT_TRUE(menus()->menus().contains(entry->menu())) << entry->text().toStdString();
    }
    EXPECT_EQ(app->movieMenu(), menus()->movieMenu());
    // The size items carry the size modes.
    QList<int32_t> sizes;
    for (QAction* item : menus()->movieMenu()->actions()) {
        if (C::menuCommand(item) == C::kCNMenuChangeSize) sizes << C::menuTag(item);
    }
    EXPECT_EQ(sizes, (QList<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(MainMenusTest, EveryCommandHasAKeyTheKeyMapLeavesAlone) {
    show();
    QList<QKeySequence> seen;
    for (QMenu* menu : {menus()->applicationMenu(), menus()->fileMenu(), menus()->movieMenu(),
                        menus()->subtitlesMenu(), menus()->volumeMenu(), menus()->helpMenu()}) {
        for (QAction* item : menu->actions()) {
            if (item->isSeparator() || item->menu()) continue;  // a submenu is no command
            const QString what = menu->title() + QStringLiteral(" > ") + item->text();
            ASSERT_FALSE(item->shortcut().isEmpty()) << what.toStdString();
            EXPECT_FALSE(seen.contains(item->shortcut())) << what.toStdString() << ": used twice";
            seen << item->shortcut();
            // The main window carries the key, so it works while the bar is hidden.
            EXPECT_TRUE(window->widget()->actions().contains(item)) << what.toStdString();
            // F1 is the help key of both.
            if (item->text() == QLatin1String("Cinelle Help")) continue;
            const QKeyCombination key = item->shortcut()[0];
            QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
            EXPECT_FALSE(controller->processKeyboardEvent(&press))
                << what.toStdString() << " is a key of the map";
        }
    }
    // Typed into the main window, the keys reach their commands.
    window->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->widget()->windowHandle(), 30000));
    QTest::keyClick(window->widget()->windowHandle(), Qt::Key_F4);
    EXPECT_EQ(view->movieSize(), CNMovieView::kSizeDouble);
    const bool playing = view->isPlaying();
    QTest::keyClick(window->widget()->windowHandle(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_NE(view->isPlaying(), playing);
    view->setVolume(0.5f);
    QTest::keyClick(window->widget()->windowHandle(), Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(view->volume(), 1.0f);
    EXPECT_EQ(CNMainMenus::itemWithTitle(menus()->fileMenu(), QStringLiteral("Open..."))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(CNMainMenus::itemWithTitle(menus()->fileMenu(), QStringLiteral("Open URL..."))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_U));
}

TEST_F(MainMenusTest, TheBarSlidesInWhileThePointerRestsAtTheTopEdge) {
    AutoShowMenuBar* bar = menus()->menuBar();
    // The main window covers the first screen (1440 x 900); its top edge in Qt's coordinates.
    const int top = platform::qtRectFromFrame(window->frame()).toRect().top();
    QPoint pointer(700, top + 400);
    bar->setPointerSource([&] { return pointer; });
    auto advance = [](double seconds) { RunLoop::advance(seconds + 1e-6); };

    advance(1.0);
    EXPECT_FALSE(bar->isShown());
    // A pass along the edge shorter than the rest does not bring it.
    pointer = QPoint(700, top + 0);
    advance(AutoShowMenuBar::kRestDelay - 2 * AutoShowMenuBar::kTickInterval);
    pointer = QPoint(700, top + 40);
    advance(0.2);
    EXPECT_FALSE(bar->isShown());
    EXPECT_FALSE(bar->window()->isVisible());

    // Resting at the edge: it slides in from above the screen.
    pointer = QPoint(700, top + 0);
    advance(AutoShowMenuBar::kRestDelay + AutoShowMenuBar::kTickInterval);
    EXPECT_TRUE(bar->isShown());
    EXPECT_LT(bar->slideProgress(), 1.0);
    EXPECT_TRUE(bar->window()->isVisible());
    EXPECT_LT(bar->window()->geometry().top(), top);
    advance(AutoShowMenuBar::kSlideDuration);
    EXPECT_EQ(bar->slideProgress(), 1.0);
    EXPECT_EQ(bar->window()->geometry().top(), top);
    EXPECT_EQ(bar->window()->geometry().width(), 1440);

    // It stays while the pointer is over it, and leaves once the pointer goes down the screen.
    pointer = QPoint(300, top + bar->window()->height() - 2);
    advance(1.0);
    EXPECT_EQ(bar->slideProgress(), 1.0);
    pointer = QPoint(300, top + 500);
    advance(AutoShowMenuBar::kSlideDuration);
    EXPECT_FALSE(bar->isShown());
    EXPECT_FALSE(bar->window()->isVisible());

    // At the top edge of another screen, or with the window hidden, nothing comes.
    pointer = QPoint(2000, top + 0);
    advance(1.0);
    EXPECT_FALSE(bar->isShown());
    window->orderOut();
    pointer = QPoint(700, top + 0);
    advance(1.0);
    EXPECT_FALSE(bar->isShown());
}

TEST_F(MainMenusTest, APlayerWithoutAMovieShowsHowToOpenOne) {
    // Alerts answer at once; the Open panel is cancelled.
    panels.alertAnswer = 1;
    panels.openPanelAnswer = 0;
    CNEmptyPlayerHint* hint = app->emptyPlayerHint();
    ASSERT_TRUE(hint);
    defaults()->setInteger(0, CNOnLaunchDefaultAction);
    app->finishLaunching();  // no file, no launch action
    RunLoop::advance(1.0);
    ASSERT_TRUE(hint->isShown());
    EXPECT_EQ(hint->overlay()->text(), QStringLiteral("Drop movies here, or press Ctrl+O to open them"));
    EXPECT_TRUE(hint->overlay()->isVisible());
    // In the middle of the window.
    EXPECT_NEAR(hint->overlay()->frame().center().x(), window->frame().center().x(), 1.0);
    EXPECT_NEAR(hint->overlay()->frame().center().y(), window->frame().center().y(), 1.0);

    // A batch whose files are all refused leaves it up; a movie takes it away.
    app->applicationOpenFiles({testing_support::mediaPath(QStringLiteral("not_a_movie.mp4"))});
    RunLoop::advance(1.0);
    EXPECT_GE(panels.alerts.size(), 1);
    EXPECT_TRUE(hint->isShown());
    // Ctrl+O opens the Open panel there; cancelled, the hint stays.
    const int panelsBefore = panels.openPanels();
    CNMainMenus::itemWithTitle(menus()->fileMenu(), QStringLiteral("Open..."))->trigger();
    RunLoop::advance(0.1);
    EXPECT_EQ(panels.openPanels(), panelsBefore + 1);
    EXPECT_TRUE(hint->isShown());
    EXPECT_TRUE(hint->overlay()->isVisible());
    // Ctrl+O itself, typed into the main window.
    window->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->widget()->windowHandle(), 30000));
    QTest::keyClick(window->widget()->windowHandle(), Qt::Key_O, Qt::ControlModifier);
    RunLoop::advance(0.1);
    EXPECT_EQ(panels.openPanels(), panelsBefore + 2);

    // A movie dropped on the window is played, and the hint goes.
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(testing_support::mediaPath(QStringLiteral("clip25.mp4")))});
    platform::DraggingInfo info;
    info.data = &drop;
    info.sourceOperationMask = platform::kDragOperationGeneric;
    EXPECT_EQ(window->draggingEntered(info), platform::kDragOperationGeneric);
    EXPECT_TRUE(window->performDragOperation(info));
    RunLoop::advance(1.0);
    ASSERT_TRUE(view->movie());
    EXPECT_FALSE(hint->isShown());
    RunLoop::advance(2.0);
    EXPECT_FALSE(hint->overlay()->isVisible());
}

TEST(MenuExtensions, RemoveAllItemsAndAllItemsBut) {
    struct Case {
        int items;
        int keep;  // -1: removeAllItems
        int left;
    } cases[] = {{3, -1, 0}, {0, -1, 0}, {5, 2, 2}, {2, 2, 2}, {1, 2, 1}, {4, 0, 0}};
    for (const Case& c : cases) {
        QMenu menu;
        for (int i = 0; i < c.items; ++i) menu.addAction(QString::number(i));
        if (c.keep < 0) {
            platform::removeAllItems(&menu);
        } else {
            platform::removeAllItemsBut(&menu, c.keep);
        }
        ASSERT_EQ(menu.actions().size(), c.left) << c.items << " keep " << c.keep;
        // The first items are the ones kept.
        for (int i = 0; i < c.left; ++i) EXPECT_EQ(menu.actions().at(i)->text(), QString::number(i));
    }
}
