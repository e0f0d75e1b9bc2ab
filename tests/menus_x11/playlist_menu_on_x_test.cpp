// The Playlist menu open on a real X server while a large folder joins the list: it keeps its
// items (each still plays the movie it names) and shows the movies that joined when it next
// opens.

#include "app/app_controller.h"
#include "playback/movie.h"
#include "playlist/playlist_controller.h"
#include "playlist/url_lists.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include "support/on_screen_player.h"
#include "support/probe_gate.h"
#include "support/test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using testing_support::kEventDeadline;
using testing_support::waitUntil;

namespace {

QStringList titles(const QMenu* menu) {
    QStringList list;
    for (const QAction* item : menu->actions()) list << item->text();
    return list;
}

// The share of light pixels (the menu's background) in `rect` of the screen.
double lightShare(const QRect& rect) {
    const QImage shot = testing_support::OnScreenPlayer::screenshot();
    int light = 0, all = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200) ++light;
            ++all;
        }
    }
    return all ? double(light) / all : 0.0;
}

// Pops `menu` up and waits until the X server shows it.
bool popUp(QMenu* menu) {
    menu->popup(QPoint(100, 100));
    return waitUntil(
        [&] { return menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed(); },
        kEventDeadline);
}

}  // namespace

TEST(PlaylistMenuOnX, AnOpenMenuKeepsItsItemsWhileAFolderJoinsAndShowsItNextTime) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    testing_support::OnScreenPlayer player;
    player.defaults()->setBool(true, CNSortNumerically);
    player.defaults()->setInteger(CNPlaylistController::kArrangementSort, CNPlaylistDefaultArrangement);
    player.load(testing_support::headless());
    ASSERT_TRUE(player.show());
    CNPlaylistController& list = *player.app()->playlist();
    testing_support::ProbeGate gate;
    list.setProbeFunction(gate.probeFunction());

    // "Clip 7b" playing; a folder of "Clip 1" ... "Clip 20" to be sorted in around it.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder"))));
    const QString blue = testing_support::mediaPath(QStringLiteral("blue.mp4"));
    QStringList sorted;
    for (int i = 1; i <= 20; ++i) {
        const QString name = QStringLiteral("Clip %1.mp4").arg(i);
        ASSERT_TRUE(QFile::copy(blue, dir.filePath(QStringLiteral("folder/") + name)));
        sorted << name;
        if (i == 7) sorted << QStringLiteral("Clip 7b.mp4");
    }
    ASSERT_TRUE(QFile::copy(blue, dir.filePath(QStringLiteral("Clip 7b.mp4"))));
    ASSERT_TRUE(list.addURLs({QUrl::fromLocalFile(dir.filePath(QStringLiteral("Clip 7b.mp4")))}, true, true));

    QMenu* menu = player.app()->playlistMenu();
    ASSERT_TRUE(popUp(menu));
    ASSERT_EQ(titles(menu), QStringList{QStringLiteral("Clip 7b.mp4")});
    QAction* item = menu->actions().first();
    const QRect itemOnScreen(menu->mapToGlobal(menu->actionGeometry(item).topLeft()),
                             menu->actionGeometry(item).size());
    ASSERT_TRUE(waitUntil([&] { return lightShare(itemOnScreen) > 0.5; }, kEventDeadline));

    // The folder joins while the menu is open: its first movie at once, the others as probed.
    list.addURLs(CNURLLists::urlsWithPathStrings({dir.filePath(QStringLiteral("folder"))}, {}), false, true);
    ASSERT_TRUE(waitUntil([&] { return gate.waiting() > 0; }, kEventDeadline));
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return !list.isAddingURLs(); }, kEventDeadline));
    ASSERT_EQ(list.count(), 21u);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(titles(menu), QStringList{QStringLiteral("Clip 7b.mp4")});
    EXPECT_GT(lightShare(itemOnScreen), 0.5);

    // Its item still plays the movie it names, which the folder has moved to the eighth place.
    list.play(0);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    EXPECT_EQ(list.index(), 7u);
    ASSERT_TRUE(list.movie());
    EXPECT_EQ(QFileInfo(list.movie()->URL().path()).fileName(), QStringLiteral("Clip 7b.mp4"));

    // Opened again, it lists every movie, the current one checked.
    menu->hide();
    ASSERT_TRUE(waitUntil([&] { return !menu->isVisible(); }, kEventDeadline));
    ASSERT_TRUE(popUp(menu));
    EXPECT_EQ(titles(menu), sorted);
    ASSERT_EQ(menu->actions().size(), 21);
    EXPECT_TRUE(menu->actions().at(7)->isChecked());
    EXPECT_FALSE(menu->actions().at(0)->isChecked());
    menu->hide();
}
