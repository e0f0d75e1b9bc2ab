// The menu side of the movie controller: the Playlist and Subtitles menus rebuilt from the
// playlist's notifications, the commands and their validation, and the main window's resize
// handler refitting the movie and laying out the edge zones for the new size.

#include "control/controller_fixture.h"

#include "app/main_menus.h"
#include "playback/movie_chapters.h"
#include "playlist/playlist_controller.h"
#include "subtitles/subtitles.h"
#include "subtitling/subtitles_controller.h"

#include <QAction>
#include <QMenu>

using control_testing::ControllerTest;
using C = CNMovieController;

namespace {

// The items of `menu` that are not separators.
QList<QAction*> items(QMenu* menu) {
    QList<QAction*> list;
    for (QAction* item : menu->actions()) {
        if (!item->isSeparator()) list << item;
    }
    return list;
}

QList<int32_t> tags(QMenu* menu) {
    QList<int32_t> list;
    for (QAction* item : items(menu)) list << C::menuTag(item);
    return list;
}

QStringList titles(QMenu* menu) {
    QStringList list;
    for (QAction* item : menu->actions())
        list << (item->isSeparator() ? QStringLiteral("---") : item->text());
    return list;
}

QList<bool> checks(QMenu* menu) {
    QList<bool> list;
    for (QAction* item : items(menu)) list << item->isChecked();
    return list;
}

void expectFrame(const QRectF& actual, const QRectF& expected, const QString& what) {
    EXPECT_NEAR(actual.x(), expected.x(), 0.01) << what.toStdString();
    EXPECT_NEAR(actual.y(), expected.y(), 0.01) << what.toStdString();
    EXPECT_NEAR(actual.width(), expected.width(), 0.01) << what.toStdString();
    EXPECT_NEAR(actual.height(), expected.height(), 0.01) << what.toStdString();
}

}  // namespace

class MenusTest : public ControllerTest {
  protected:
    void SetUp() override {
        ControllerTest::SetUp();
        defaults()->setBool(false, CNControllerVisible);
        app->subtitles();  // made at launch, before any movie
    }
    QMenu* movieMenu() { return app->menus()->movieMenu(); }
    QAction* item(QMenu* menu, const char* title) {
        QAction* found = CNMainMenus::itemWithTitle(menu, QString::fromLatin1(title));
        EXPECT_TRUE(found) << title;
        return found;
    }
    QUrl clip(const char* name) {
        return QUrl::fromLocalFile(testing_support::mediaPath(QString::fromLatin1(name)));
    }
};

TEST_F(MenusTest, ThePlaylistMenuFollowsTheBatchesAndChecksTheCurrentMovie) {
    QMenu* menu = app->playlistMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(
        app->playlist()->addURLs({clip("clip25.mp4"), clip("gop1s.mp4"), clip("short.mp4")}, true, true));
    // The items are made when the menu opens (validated first), not for every change of the list.
    EXPECT_TRUE(menu->actions().isEmpty());
    app->menus()->validate(menu);
    EXPECT_EQ(titles(menu), (QStringList{"clip25.mp4", "gop1s.mp4", "short.mp4"}));
    EXPECT_EQ(tags(menu), (QList<int32_t>{0, 1, 2}));
    EXPECT_EQ(checks(menu), (QList<bool>{true, false, false}));

    // Choosing an item plays that movie; the check mark follows.
    items(menu).at(2)->trigger();
    EXPECT_EQ(app->playlist()->index(), 2u);
    EXPECT_EQ(view->movie(), app->playlist()->movie());
    app->menus()->validate(menu);
    EXPECT_EQ(checks(menu), (QList<bool>{false, false, true}));

    // A batch that replaces the list rebuilds the menu whole; one that appends adds to it.
    ASSERT_TRUE(app->playlist()->addURLs({clip("blue.mp4")}, true, true));
    app->menus()->validate(menu);
    EXPECT_EQ(titles(menu), QStringList{"blue.mp4"});
    ASSERT_TRUE(app->playlist()->addURLs({clip("clip25.mp4")}, false, false));
    app->menus()->validate(menu);
    EXPECT_EQ(titles(menu), (QStringList{"blue.mp4", "clip25.mp4"}));
    EXPECT_EQ(tags(menu), (QList<int32_t>{0, 1}));
}

TEST_F(MenusTest, TheSubtitlesMenuListsTheStreamsOfTheCurrentMovie) {
    QMenu* menu = app->subtitlesMenu();
    ASSERT_TRUE(menu);
    auto post = [](CNMovie* movie) {
        platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                           movie);
    };
    CNMovie* none = show("clip25.mp4");
    CNMovie* two = show("clip25.mp4");
    two->addSubtitleFile(testing_support::dataPath(QStringLiteral("subtitles/srt_basic.srt")));
    two->addSubtitleFile(testing_support::dataPath(QStringLiteral("subtitles/srt_tags.srt")));
    ASSERT_EQ(two->subtitles()->size(), 2u);
    const QString first = two->subtitles()->at(0)->title();
    const QString second = two->subtitles()->at(1)->title();

    // No stream: "None", disabled, and nothing after it.
    post(none);
    EXPECT_EQ(titles(menu), QStringList{"None"});
    app->menus()->validate(menu);
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    EXPECT_FALSE(menu->actions().at(0)->isChecked());

    // Two streams: "Off", a separator, the two streams tagged by their position, then the
    // synchronisation to speech. Twice in a row gives the same menu, not four streams.
    const QString sync = QStringLiteral("Synchronise to Speech\tCtrl+Z");
    for (int round = 0; round < 2; ++round) {
        post(two);
        EXPECT_EQ(titles(menu), (QStringList{"Off", "---", first, second, "---", sync})) << round;
        EXPECT_EQ(tags(menu), (QList<int32_t>{-1, 0, 1, 0})) << round;
        EXPECT_EQ(C::menuCommand(items(menu).back()), C::kCNMenuSyncToSpeech);
    }
    // Choosing the second stream selects it; the check marks follow, and "Off" turns them off.
    items(menu).at(2)->trigger();
    EXPECT_EQ(app->subtitles()->index(), 1u);
    EXPECT_TRUE(app->subtitles()->isSubtitlesOn());
    app->menus()->validate(menu);
    EXPECT_TRUE(menu->actions().at(0)->isEnabled());
    EXPECT_EQ(checks(menu), (QList<bool>{false, false, true, false}));
    EXPECT_TRUE(items(menu).back()->isEnabled());
    items(menu).at(0)->trigger();
    EXPECT_FALSE(app->subtitles()->isSubtitlesOn());
    app->menus()->validate(menu);
    EXPECT_EQ(checks(menu), (QList<bool>{true, false, false, false}));

    // Back to a movie without streams: the separator goes too.
    post(none);
    EXPECT_EQ(titles(menu), QStringList{"None"});
}

TEST_F(MenusTest, ThePlayAndFastPlayItemsAreTitledByThePlaybackState) {
    show();
    struct Case {
        const char* what;
        std::function<void()> setUp;
        const char* startStop;
        const char* forward;
        const char* backward;
    } cases[] = {
        {"paused", [&] { view->stop(); }, "Play", "Step Forward", "Step Backward"},
        {"playing", [&] { view->start(); }, "Pause", "Fast Forward", "Rewind"},
        {"fast forward", [&] { controller->_fastForward(true); }, "Play", "Fast Forward", "Rewind"},
        {"fast rewind", [&] { controller->_fastRewind(true); }, "Play", "Fast Forward", "Rewind"},
        {"back to normal", [&] { controller->_startStop(true); }, "Pause", "Fast Forward", "Rewind"},
    };
    QAction* startStop = movieMenu()->actions().at(0);
    QAction* forward = movieMenu()->actions().at(1);
    QAction* backward = movieMenu()->actions().at(2);
    ASSERT_EQ(C::menuCommand(startStop), C::kCNMenuStartStop);
    for (const Case& c : cases) {
        c.setUp();
        app->menus()->validate(movieMenu());
        EXPECT_EQ(startStop->text(), QString::fromLatin1(c.startStop)) << c.what;
        EXPECT_EQ(forward->text(), QString::fromLatin1(c.forward)) << c.what;
        EXPECT_EQ(backward->text(), QString::fromLatin1(c.backward)) << c.what;
        EXPECT_TRUE(startStop->isEnabled() && forward->isEnabled() && backward->isEnabled()) << c.what;
    }
    // The play item during fast play restores normal speed instead of pausing.
    controller->_fastForward(true);
    startStop->trigger();
    EXPECT_TRUE(view->isPlaying());
    EXPECT_EQ(view->rate(), 1.0f);
    EXPECT_FALSE(controller->forceMuted());
    startStop->trigger();
    EXPECT_FALSE(view->isPlaying());
    // Paused, the fast-play items step a frame.
    forward->trigger();
    EXPECT_EQ(feedback(), QStringLiteral("Step Forward"));
    EXPECT_FALSE(view->isPlaying());
}

TEST_F(MenusTest, TheSizeAndVolumeItemsActAndTheSizeItemsShowTheMode) {
    show();
    struct Case {
        const char* title;
        std::function<bool()> acted;
    } cases[] = {
        {"Double Size", [&] { return view->movieSize() == CNMovieView::kSizeDouble; }},
        {"Half Size", [&] { return view->movieSize() == CNMovieView::kSizeHalf; }},
        {"Fit Width", [&] { return view->movieSize() == CNMovieView::kSizeFitWidth; }},
        {"Volume Down", [&] { return std::abs(view->volume() - 0.9f) < 1e-5f; }},
        {"Full Volume", [&] { return view->volume() == 1.0f; }},
        {"Mute", [&] { return view->isMuted(); }},
        {"Mute", [&] { return !view->isMuted(); }},
        {"Silence", [&] { return view->volume() == 0.0f; }},
        {"Controller Bar", [&] { return view->isControllerVisible(); }},
    };
    view->setVolume(1.0f);
    for (const Case& c : cases) {
        QAction* chosen =
            item(c.title[0] == 'V' || c.title[1] == 'u' || c.title[0] == 'S' || c.title[0] == 'M'
                     ? app->menus()->volumeMenu()
                     : movieMenu(),
                 c.title);
        ASSERT_TRUE(chosen);
        chosen->trigger();
        EXPECT_TRUE(c.acted()) << c.title;
    }
    // Exactly the item of the current mode is checked.
    view->setMovieSize(CNMovieView::kSizeFitHeight, false);
    app->menus()->validate(movieMenu());
    for (QAction* sizeItem : movieMenu()->actions()) {
        if (C::menuCommand(sizeItem) != C::kCNMenuChangeSize) continue;
        EXPECT_EQ(sizeItem->isChecked(), C::menuTag(sizeItem) == CNMovieView::kSizeFitHeight)
            << sizeItem->text().toStdString();
    }
    // Without a next or a previous movie those items are disabled while the menu is open.
    app->menus()->validate(movieMenu());
    EXPECT_FALSE(item(movieMenu(), "Next Movie")->isEnabled());
    EXPECT_FALSE(item(movieMenu(), "Previous Movie")->isEnabled());
}

TEST_F(MenusTest, ResizingTheWindowRefitsTheMovieAndLaysOutTheZonesAgain) {
    const QList<platform::Screen> displays = screens.screens();
    struct Case {
        int mode;
        QRectF before;  // on the 1440 x 900 screen
        QRectF after;   // on the 1280 x 1024 screen
    } cases[] = {
        {CNMovieView::kSizeFull, QRectF(120, 0, 1200, 900), QRectF(0, 32, 1280, 960)},
        {CNMovieView::kSizeFitWidth, QRectF(0, -90, 1440, 1080), QRectF(0, 32, 1280, 960)},
        {CNMovieView::kSizeFitHeight, QRectF(120, 0, 1200, 900), QRectF(-43, 0, 1366, 1024)},  // 1365.33 up
        {CNMovieView::kSizeHalf, QRectF(560, 330, 320, 240), QRectF(480, 392, 320, 240)},
        {CNMovieView::kSizeNormal, QRectF(400, 210, 640, 480), QRectF(320, 272, 640, 480)},
        {CNMovieView::kSizeDouble, QRectF(80, -30, 1280, 960), QRectF(0, 32, 1280, 960)},
        {CNMovieView::kSizeCustom, QRectF(240, 90, 960, 720), QRectF(160, 152, 960, 720)},
    };
    defaults()->setFloat(1.5f, CNDefaultMovieSizeScale);
    show("grey640.mp4");
    for (const Case& c : cases) {
        window->adoptScreen(&displays[0]);
        view->setMovieSize(c.mode, true);
        expectFrame(view->frame(), c.before, QStringLiteral("mode %1 before").arg(c.mode));
        window->adoptScreen(&displays[1]);
        expectFrame(view->frame(), c.after, QStringLiteral("mode %1 after").arg(c.mode));
        EXPECT_EQ(view->movieSize(), c.mode);
    }
    // The zones are those of the new size: top (100, 924, 1080, 100), right (1180, 100, 100, 824).
    const QList<platform::TrackingRect> zones = window->trackingRects();
    ASSERT_EQ(zones.size(), 8);
    EXPECT_EQ(zones.at(3).rect, QRectF(100, 924, 1080, 100));
    EXPECT_EQ(zones.at(5).rect, QRectF(1180, 100, 100, 824));
    EXPECT_EQ(window->_directionWithTag(zones.at(3).tag), CNMovieView::kScrollTop);

    // A move to a screen of the same size changes nothing; the resize of another window neither.
    view->setMovieSize(CNMovieView::kSizeNormal, true);
    const QRectF kept = view->frame();
    platform::Window other(QRectF(0, 0, 200, 100));
    other.setFrame(QRectF(0, 0, 300, 150), false);
    EXPECT_EQ(view->frame(), kept);
    EXPECT_EQ(window->trackingRects().at(3).rect, QRectF(100, 924, 1080, 100));
}

TEST_F(MenusTest, TheChaptersMenuListsTheMoviesChaptersAndGoesToTheOneChosen) {
    QMenu* menu = app->menus()->chaptersMenu();
    ASSERT_TRUE(menu);
    QAction* next = CNMainMenus::itemWithTitle(app->movieMenu(), QStringLiteral("Next Chapter"));
    ASSERT_TRUE(next);
    // A movie without chapters: nothing to choose, and no next chapter.
    show("clip25.mp4");
    ASSERT_TRUE(testing_support::waitUntil([&] { return view->player()->isLoaded(); }, 30));
    emit menu->aboutToShow();
    EXPECT_EQ(titles(menu), QStringList{"No Chapters"});
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    EXPECT_FALSE(controller->validateMenuItem(next));

    // Three chapters, named as in the file, the one playing checked.
    CNMovie* movie = show("chapters.mkv");
    ASSERT_TRUE(testing_support::waitUntil([&] { return view->chapters()->count() == 3; }, 30));
    EXPECT_TRUE(controller->validateMenuItem(next));
    emit menu->aboutToShow();
    EXPECT_EQ(titles(menu), (QStringList{"Opening", "The Heist", "Getaway"}));
    EXPECT_TRUE(menu->actions().at(0)->isChecked());
    EXPECT_FALSE(menu->actions().at(2)->isChecked());
    menu->actions().at(2)->trigger();
    EXPECT_EQ(movie->timeInSeconds(), 20);
    EXPECT_EQ(feedback(), QStringLiteral("Chapter 3/3: Getaway"));
    emit menu->aboutToShow();
    EXPECT_TRUE(menu->actions().at(2)->isChecked());
    // The previous chapter from there, by the Movie menu's item.
    CNMainMenus::itemWithTitle(app->movieMenu(), QStringLiteral("Previous Chapter"))->trigger();
    EXPECT_EQ(movie->timeInSeconds(), 10);
    EXPECT_EQ(feedback(), QStringLiteral("Chapter 2/3: The Heist"));
}
