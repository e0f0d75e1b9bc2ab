#include "app/main_menus.h"

#include "app/app_controller.h"
#include "app/watch_history.h"
#include "control/movie_controller.h"
#include "platform/core/file_names.h"
#include "platform/core/localization.h"
#include "platform/core/run_loop.h"
#include "platform/window/auto_show_menu_bar.h"
#include "platform/window/window_layer.h"
#include "playback/full_screen_window.h"
#include "playback/movie_view.h"
#include "playlist/playlist_controller.h"
#include "settings/keys.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QWidget>

namespace {

using C = CNMovieController;

// Commands of the application controller, kept in an item's "CNAppCommand" property.
enum AppCommand : int {
    kAppNone = 0,
    kAppAbout,
    kAppPreferences,
    kAppCheckForUpdates,
    kAppQuit,
    kAppOpen,
    kAppOpenURL,  // tag: the Open URL panel's form (0 one line, 1 several lines)
    kAppHelp,
};
constexpr char kAppCommandProperty[] = "CNAppCommand";

// Which menu an item goes into.
enum MenuSlot { kApplication, kFile, kMovie, kSubtitles, kVolume, kHelp };

// One item of the fixed menus: a separator when it has no title. The key equivalents stay
// clear of the movie controller's key map: no letter, digit or punctuation it reads (whatever
// the modifiers), no arrow, Tab, Space or Escape.
struct Item {
    // Index into the byMenu array of the constructor, so the order of MenuSlot and that array must
    // agree.
    MenuSlot menu;
    const char* title;
    // Anything but kCNMenuNone makes this a movie controller item, and appCommand is then ignored.
    C::MenuCommand command;
    AppCommand appCommand;
    // The argument of the command, such as a direction (1 or -1), a size or a volume step.
    int32_t tag;
    QKeyCombination key;
};

constexpr QKeyCombination kNoKey{};

const Item kItems[] = {
    {kApplication, QT_TRANSLATE_NOOP("Localizable", "About Cinelle"), C::kCNMenuNone, kAppAbout, 0,
     Qt::CTRL | Qt::SHIFT | Qt::Key_I},
    {kApplication, nullptr, C::kCNMenuNone, kAppNone, 0, kNoKey},
    {kApplication, QT_TRANSLATE_NOOP("Localizable", "Preferences..."), C::kCNMenuNone, kAppPreferences, 0,
     Qt::CTRL | Qt::SHIFT | Qt::Key_P},
    {kApplication, QT_TRANSLATE_NOOP("Localizable", "Check for Updates..."), C::kCNMenuNone,
     kAppCheckForUpdates, 0, Qt::CTRL | Qt::SHIFT | Qt::Key_K},
    {kApplication, nullptr, C::kCNMenuNone, kAppNone, 0, kNoKey},
    {kApplication, QT_TRANSLATE_NOOP("Localizable", "Quit Cinelle"), C::kCNMenuNone, kAppQuit, 0,
     Qt::CTRL | Qt::Key_Q},

    {kFile, QT_TRANSLATE_NOOP("Localizable", "Open..."), C::kCNMenuNone, kAppOpen, 0, Qt::CTRL | Qt::Key_O},
    {kFile, QT_TRANSLATE_NOOP("Localizable", "Open URL..."), C::kCNMenuNone, kAppOpenURL, 0,
     Qt::CTRL | Qt::Key_U},
    {kFile, QT_TRANSLATE_NOOP("Localizable", "Open URLs..."), C::kCNMenuNone, kAppOpenURL, 1,
     Qt::CTRL | Qt::SHIFT | Qt::Key_U},

    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Play"), C::kCNMenuStartStop, kAppNone, 0,
     Qt::CTRL | Qt::Key_P},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Fast Forward"), C::kCNMenuFastForwardRewind, kAppNone, 1,
     Qt::CTRL | Qt::Key_BracketRight},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Rewind"), C::kCNMenuFastForwardRewind, kAppNone, -1,
     Qt::CTRL | Qt::Key_BracketLeft},
    {kMovie, nullptr, C::kCNMenuNone, kAppNone, 0, kNoKey},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Jump Forward"), C::kCNMenuJump, kAppNone, 1,
     Qt::CTRL | Qt::Key_J},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Jump Backward"), C::kCNMenuJump, kAppNone, -1,
     Qt::CTRL | Qt::SHIFT | Qt::Key_J},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Go to Beginning"), C::kCNMenuBeginningEnd, kAppNone, -1,
     Qt::CTRL | Qt::Key_B},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Go to End"), C::kCNMenuBeginningEnd, kAppNone, 1,
     Qt::CTRL | Qt::Key_E},
    {kMovie, nullptr, C::kCNMenuNone, kAppNone, 0, kNoKey},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Next Movie"), C::kCNMenuPlayPrevNext, kAppNone, 1,
     Qt::CTRL | Qt::Key_N},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Previous Movie"), C::kCNMenuPlayPrevNext, kAppNone, -1,
     Qt::CTRL | Qt::SHIFT | Qt::Key_N},
    // The looping modes (the `l` key steps through them), the current one checked.
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "No Looping"), C::kCNMenuChangeLooping, kAppNone,
     CNPlaylistController::kLoopingOff, Qt::CTRL | Qt::Key_F10},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Loop One Movie"), C::kCNMenuChangeLooping, kAppNone,
     CNPlaylistController::kLoopingOne, Qt::CTRL | Qt::Key_F11},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Loop the Playlist"), C::kCNMenuChangeLooping, kAppNone,
     CNPlaylistController::kLoopingAll, Qt::CTRL | Qt::Key_F12},
    {kMovie, nullptr, C::kCNMenuNone, kAppNone, 0, kNoKey},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Half Size"), C::kCNMenuChangeSize, kAppNone,
     CNMovieView::kSizeHalf, Qt::Key_F2},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Normal Size"), C::kCNMenuChangeSize, kAppNone,
     CNMovieView::kSizeNormal, Qt::Key_F3},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Double Size"), C::kCNMenuChangeSize, kAppNone,
     CNMovieView::kSizeDouble, Qt::Key_F4},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Fit Screen"), C::kCNMenuChangeSize, kAppNone,
     CNMovieView::kSizeFull, Qt::Key_F5},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Fit Width"), C::kCNMenuChangeSize, kAppNone,
     CNMovieView::kSizeFitWidth, Qt::Key_F6},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Fit Height"), C::kCNMenuChangeSize, kAppNone,
     CNMovieView::kSizeFitHeight, Qt::Key_F7},
    {kMovie, nullptr, C::kCNMenuNone, kAppNone, 0, kNoKey},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Controller Bar"), C::kCNMenuToggleController, kAppNone, 0,
     Qt::Key_F8},
    {kMovie, nullptr, C::kCNMenuNone, kAppNone, 0, kNoKey},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Faster"), C::kCNMenuChangeSpeed, kAppNone, 1,
     Qt::SHIFT | Qt::Key_F6},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Slower"), C::kCNMenuChangeSpeed, kAppNone, -1,
     Qt::SHIFT | Qt::Key_F5},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Normal Speed"), C::kCNMenuChangeSpeed, kAppNone, 0,
     Qt::SHIFT | Qt::Key_F7},
    {kMovie, nullptr, C::kCNMenuNone, kAppNone, 0, kNoKey},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Next Chapter"), C::kCNMenuStepChapter, kAppNone, 1,
     Qt::SHIFT | Qt::Key_F3},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Previous Chapter"), C::kCNMenuStepChapter, kAppNone, -1,
     Qt::SHIFT | Qt::Key_F2},
    {kMovie, nullptr, C::kCNMenuNone, kAppNone, 0, kNoKey},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Save Screenshot"), C::kCNMenuScreenshot, kAppNone, 0,
     Qt::SHIFT | Qt::Key_F8},
    {kMovie, QT_TRANSLATE_NOOP("Localizable", "Save Screenshot with Subtitles"), C::kCNMenuScreenshot,
     kAppNone, 1, Qt::SHIFT | Qt::Key_F9},

    // The first item of the Subtitles menu and the separator after it; the streams follow.
    {kSubtitles, QT_TRANSLATE_NOOP("Localizable", "None"), C::kCNMenuChangeSubtitles, kAppNone, -1,
     Qt::Key_F9},
    {kSubtitles, nullptr, C::kCNMenuNone, kAppNone, 0, kNoKey},

    {kVolume, QT_TRANSLATE_NOOP("Localizable", "Volume Up"), C::kCNMenuChangeVolume, kAppNone, C::kCNVolumeUp,
     Qt::Key_F12},
    {kVolume, QT_TRANSLATE_NOOP("Localizable", "Volume Down"), C::kCNMenuChangeVolume, kAppNone,
     C::kCNVolumeDown, Qt::Key_F11},
    {kVolume, QT_TRANSLATE_NOOP("Localizable", "Full Volume"), C::kCNMenuChangeVolume, kAppNone,
     C::kCNVolumeFull, Qt::SHIFT | Qt::Key_F12},
    {kVolume, QT_TRANSLATE_NOOP("Localizable", "Silence"), C::kCNMenuChangeVolume, kAppNone,
     C::kCNVolumeSilent, Qt::SHIFT | Qt::Key_F11},
    {kVolume, QT_TRANSLATE_NOOP("Localizable", "Mute"), C::kCNMenuChangeVolume, kAppNone,
     C::kCNVolumeToggleMute, Qt::Key_F10},

    {kHelp, QT_TRANSLATE_NOOP("Localizable", "Cinelle Help"), C::kCNMenuNone, kAppHelp, 0, Qt::Key_F1},
};

AppCommand appCommand(const QAction* item) {
    // Items without the property, such as those of the movie controller, answer kAppNone.
    const QVariant command = item ? item->property(kAppCommandProperty) : QVariant();
    return command.isValid() ? static_cast<AppCommand>(command.toInt()) : kAppNone;
}

}  // namespace

// Connects every item added to a menu as it comes, the controller's playlist and stream items
// among them.
class CNMainMenus::ItemWatcher : public QObject {
  public:
    explicit ItemWatcher(CNMainMenus* menus) : _menus(menus) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The event arrives while the item is being added, before the constructor has given it a
        // command or a tag. This works because perform() reads both when the item is triggered,
        // not when it is connected.
        if (event->type() == QEvent::ActionAdded) {
            auto* menu = qobject_cast<QMenu*>(watched);
            QAction* item = static_cast<QActionEvent*>(event)->action();
            // Separators and items that open a submenu have nothing to perform.
            if (menu && item && !item->isSeparator() && !item->menu()) _menus->connectItem(menu, item);
        }
        // Never consumes the event: the menu itself needs it to lay out the new item.
        return false;
    }

  private:
    CNMainMenus* _menus;
};

// Any other window of the player closing (an alert, a panel, the preferences): the keyboard goes
// back to the main window. Without a window manager nothing else gives it back, and the menu
// keys (shortcuts of the main window) would wait for a click on the picture.
class CNMainMenus::WindowWatcher : public QObject {
  public:
    explicit WindowWatcher(CNMainMenus* menus) : _menus(menus) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Hide || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Only the windows that take the keyboard: dialogs, alerts, panels. The overlays and the
        // menu bar (frameless, or never focused) come and go without touching it.
        if (!takesKeys(widget)) return false;
        // Another of them still up (the preferences under a closing colour panel) has them next.
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other != widget && other->isVisible() && takesKeys(other)) return false;
        }
        _menus->restoreKeyFocus();
        return false;
    }

  private:
    static bool takesKeys(const QWidget* widget) {
        const Qt::WindowFlags flags = widget->windowFlags();
        return widget->isWindow() && widget->windowType() == Qt::Dialog &&
               !flags.testFlag(Qt::FramelessWindowHint) && !flags.testFlag(Qt::WindowDoesNotAcceptFocus);
    }

    CNMainMenus* _menus;
};

namespace {

// Blocks in a modal loop until the box is closed, which is why perform() starts it after the menu
// has gone.
void showAbout() {
    const QString version =
        CNAppController::objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString();
    QMessageBox::about(
        nullptr, CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "About Cinelle")),
        CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Cinelle %1\nA full-screen movie player."))
            .arg(version));
}

}  // namespace

CNMainMenus::CNMainMenus(CNAppController* app)
    : _app(app),
      _watcher(std::make_unique<ItemWatcher>(this)),
      _windowWatcher(std::make_unique<WindowWatcher>(this)) {
    qApp->installEventFilter(_windowWatcher.get());
    QMenu* byMenu[] = {
        newMenu(_applicationMenu, QT_TRANSLATE_NOOP("Localizable", "Cinelle")),
        newMenu(_fileMenu, QT_TRANSLATE_NOOP("Localizable", "File")),
        newMenu(_movieMenu, QT_TRANSLATE_NOOP("Localizable", "Movie")),
        newMenu(_subtitlesMenu, QT_TRANSLATE_NOOP("Localizable", "Subtitles")),
        newMenu(_volumeMenu, QT_TRANSLATE_NOOP("Localizable", "Volume")),
        newMenu(_helpMenu, QT_TRANSLATE_NOOP("Localizable", "Help")),
    };
    newMenu(_playlistMenu, QT_TRANSLATE_NOOP("Localizable", "Playlist"));
    for (const Item& entry : kItems) {
        QMenu* menu = byMenu[entry.menu];
        if (!entry.title) {
            menu->addSeparator();
            continue;
        }
        QAction* item = menu->addAction(CNLocalizedString(entry.title));
        if (entry.command != C::kCNMenuNone) {
            C::setMenuCommand(item, entry.command, entry.tag);
        } else {
            item->setProperty(kAppCommandProperty, static_cast<int>(entry.appCommand));
            item->setData(entry.tag);
        }
        if (entry.command == C::kCNMenuChangeSize || entry.command == C::kCNMenuChangeSubtitles ||
            entry.command == C::kCNMenuToggleController)
            item->setCheckable(true);
        if (entry.key != kNoKey) {
            item->setShortcut(QKeySequence(entry.key));
            // The Ctrl keys work whatever window of the player has the keyboard (the
            // preferences, for one); the plain keys only over the picture.
            item->setShortcutContext(entry.key.keyboardModifiers().testFlag(Qt::ControlModifier)
                                         ? Qt::ApplicationShortcut
                                         : Qt::WindowShortcut);
        }
    }

    _recentMenu = std::make_unique<QMenu>(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Open Recent")));
    _recentMenu->setProperty("CNMenuWindow", true);
    _fileMenu->addMenu(_recentMenu.get());
    QObject::connect(_recentMenu.get(), &QMenu::aboutToShow, _recentMenu.get(), [this] { fillRecentMenu(); });

    _chaptersMenu = std::make_unique<QMenu>(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Chapters")));
    _chaptersMenu->setProperty("CNMenuWindow", true);
    _chaptersMenu->installEventFilter(_watcher.get());
    _movieMenu->addMenu(_chaptersMenu.get());
    QObject::connect(_chaptersMenu.get(), &QMenu::aboutToShow, _chaptersMenu.get(), [this] {
        if (CNMovieController* controller = _app->controller())
            controller->fillChaptersMenu(_chaptersMenu.get());
    });

    _menuBar = std::make_unique<platform::AutoShowMenuBar>([this]() -> QRect {
        CNFullScreenWindow* window = _app->window();
        if (!window || !window->isOnScreen()) return QRect();
        return platform::qtRectFromFrame(window->frame()).toRect();
    });
    _contextMenu = std::make_unique<QMenu>();
    _contextMenu->setProperty("CNMenuWindow", true);
    QObject::connect(_contextMenu.get(), &QMenu::aboutToHide, _contextMenu.get(),
                     [this] { restoreKeyFocus(); });
    for (QMenu* menu : menus()) {
        _menuBar->addMenu(menu);
        _contextMenu->addMenu(menu);
    }
    if (CNFullScreenWindow* window = _app->window()) attachTo(window->widget());
}

void CNMainMenus::fillRecentMenu() {
    _recentMenu->clear();
    CNWatchHistory* history = _app->watchHistory();
    const std::vector<CNWatchHistory::Recent> movies =
        history ? history->recentMovies(kRecentCount) : std::vector<CNWatchHistory::Recent>();
    CNAppController* app = _app;
    for (const CNWatchHistory::Recent& movie : movies) {
        const QString title =
            CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "%@ (watched to %@)")),
                               {movie.name, QStringLiteral("%1 %").arg(movie.percent)});
        QAction* item = _recentMenu->addAction(title);
        item->setToolTip(platform::FileNames::forDisplay(movie.path));
        QObject::connect(item, &QAction::triggered, _recentMenu.get(), [this, app, path = movie.path] {
            platform::RunLoop::performAfterDelay(this, 0, [app, path] { app->applicationOpenFiles({path}); });
        });
    }
    if (movies.empty()) {
        _recentMenu->addAction(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "No Recent Movies")))
            ->setEnabled(false);
        return;
    }
    _recentMenu->addSeparator();
    QAction* clear =
        _recentMenu->addAction(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Clear Menu")));
    QObject::connect(clear, &QAction::triggered, _recentMenu.get(), [history] { history->clear(); });
}

CNMainMenus::~CNMainMenus() {
    qApp->removeEventFilter(_windowWatcher.get());
    platform::RunLoop::cancelPreviousPerformRequests(this);
    _observers.removeAll();
    // The bar and the context menu hold the menus' items: they go first.
    _contextMenu.reset();
    _menuBar.reset();
    _recentMenu.reset();
    _chaptersMenu.reset();
}

// Makes the menu in `slot`, which owns it, and returns a plain pointer for filling it. The filter
// goes on while the menu is still empty, so that no item escapes it.
QMenu* CNMainMenus::newMenu(std::unique_ptr<QMenu>& slot, const char* title) {
    slot = std::make_unique<QMenu>(CNLocalizedString(title));
    QMenu* menu = slot.get();
    menu->setProperty("CNMenuWindow", true);
    menu->installEventFilter(_watcher.get());
    // Runs just before the menu appears, so the items show the state of that moment.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { validate(menu); });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [this, menu] {
        // Validation is for the open menu: closed, every key equivalent reaches its command,
        // which answers the present state itself.
        for (QAction* item : menu->actions()) item->setEnabled(true);
        restoreKeyFocus();
    });
    return menu;
}

void CNMainMenus::connectItem(QMenu* menu, QAction* item) {
    // An item taken out of a menu and added again raises the event a second time; without this
    // mark it would perform its command twice for one click.
    if (item->property("CNConnected").toBool()) return;
    item->setProperty("CNConnected", true);
    QObject::connect(item, &QAction::triggered, menu, [this, item] { perform(item); });
}

// The order from left to right in the bar and from top to bottom in the context menu.
QList<QMenu*> CNMainMenus::menus() const {
    return {_applicationMenu.get(), _fileMenu.get(),   _movieMenu.get(), _playlistMenu.get(),
            _subtitlesMenu.get(),   _volumeMenu.get(), _helpMenu.get()};
}

// Takes the items as they are at the call: one added to a menu later is not carried over to the
// window. The item objects are shared, so a shortcut pressed in the window reaches the same
// perform() as a click.
void CNMainMenus::attachTo(QWidget* mainWindow) {
    // Shortcuts of items in a hidden bar do not fire: the main window carries them too.
    for (QMenu* menu : menus()) {
        for (QAction* item : menu->actions()) {
            if (!item->shortcut().isEmpty()) mainWindow->addAction(item);
        }
    }
    // With this policy Qt emits the signal below instead of handling the request itself. The
    // position comes relative to the window and the popup needs it in screen coordinates.
    mainWindow->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        mainWindow, &QWidget::customContextMenuRequested, _contextMenu.get(),
        [this, mainWindow](const QPoint& position) { popUpContextMenu(mainWindow->mapToGlobal(position)); });
}

void CNMainMenus::popUpContextMenu(const QPoint& globalPosition) {
    // Returns at once, unlike exec(), so no nested event loop runs while the menu is open.
    _contextMenu->popup(globalPosition);
}

void CNMainMenus::validate(QMenu* menu) {
    CNMovieController* controller = _app->controller();
    if (!menu) return;
    if (controller) controller->updateMenu(menu);
    for (QAction* item : menu->actions()) {
        if (item->isSeparator() || item->menu()) continue;
        item->setEnabled(!controller || controller->validateMenuItem(item));
    }
}

void CNMainMenus::validateAll() {
    for (QMenu* menu : menus()) validate(menu);
}

// Compares with the text on screen, so `title` must be the translated one. The mnemonic marks are
// left out: an item "&Play" is found as "Play". The first match wins, and none gives null.
QAction* CNMainMenus::itemWithTitle(QMenu* menu, const QString& title) {
    if (!menu) return nullptr;
    for (QAction* item : menu->actions()) {
        if (item->text().remove(u'&') == title) return item;
    }
    return nullptr;
}

void CNMainMenus::restoreKeyFocus() {
    // After the menu has closed (its own handling first): the main window and its movie view
    // take the keys again.
    platform::RunLoop::performAfterDelay(this, 0, [this] {
        CNFullScreenWindow* window = _app->window();
        // Checked when the delayed call runs, as the window may have left the screen since the
        // menu closed.
        if (!window || !window->isOnScreen()) return;
        // Moving along the bar closes one menu while the next opens; taking the focus now would
        // disturb the open one, whose own closing comes back here.
        if (QApplication::activePopupWidget()) return;
        // The window is activated first, since a widget receives keys only while its window is
        // active.
        window->widget()->activateWindow();
        if (CNMovieView* view = _app->movieView()) view->setFocus();
    });
}

void CNMainMenus::perform(QAction* item) {
    if (!item) return;
    CNMovieController* controller = _app->controller();
    if (controller && controller->performMenuCommand(item)) return;
    // Panels run their own modal loops: they start once the menu has closed.
    const AppCommand command = appCommand(item);
    const int32_t tag = item->data().toInt();
    CNAppController* app = _app;
    switch (command) {
        case kAppQuit:
            if (controller) controller->performAction(CNMovieController::kCNActionQuit, true);
            break;
        case kAppAbout:
            platform::RunLoop::performAfterDelay(this, 0, [] { showAbout(); });
            break;
        case kAppPreferences:
            platform::RunLoop::performAfterDelay(this, 0, [app] { app->showPreferences(); });
            break;
        case kAppCheckForUpdates:
            // Asked for by the user: the check ends with a dialog, also when no mirror answers.
            platform::RunLoop::performAfterDelay(this, 0, [app] { app->checkLatestVersion(app); });
            break;
        case kAppOpen:
            platform::RunLoop::performAfterDelay(this, 0, [app] { app->doOpen(); });
            break;
        case kAppOpenURL:
            platform::RunLoop::performAfterDelay(this, 0, [app, tag] { app->doOpenURL(tag); });
            break;
        case kAppHelp:
            platform::RunLoop::performAfterDelay(this, 0, [app] { app->showHelp(); });
            break;
        case kAppNone:
            break;
    }
}
