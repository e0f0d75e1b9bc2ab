#pragma once
// CNMainMenus: the player's menus and where they open. The application menu, File, Movie,
// Playlist, Subtitles, Volume and Help live in a menu bar that stays hidden over the full-screen
// window and slides in while the pointer rests at the top edge of the screen; the same menus
// open as a context menu on a right click in the main window. Each item runs a command of the
// movie controller (its command and tag, validated each time its menu opens) or of the
// application controller (open panels, preferences, version check, help, about, quit).
//
// Every command has a key equivalent; the keys are attached to the main window so they work
// while the bar is hidden, and none of them is a key of the movie controller's key map.
// Made by the application controller (not owned by the menus), after its main window. Main
// thread only.

#include "platform/core/notification_center.h"

#include <QList>
#include <QPoint>

#include <memory>

class CNAppController;
class QAction;
class QMenu;
class QWidget;

namespace platform {
class AutoShowMenuBar;
}

class CNMainMenus {
  public:
    explicit CNMainMenus(CNAppController* app);
    ~CNMainMenus();
    CNMainMenus(const CNMainMenus&) = delete;
    CNMainMenus& operator=(const CNMainMenus&) = delete;

    QMenu* applicationMenu() const { return _applicationMenu.get(); }
    QMenu* fileMenu() const { return _fileMenu.get(); }
    // File > Open Recent: the movies played last (name and how far), then "Clear Menu"; made
    // anew each time it opens.
    QMenu* recentMenu() const { return _recentMenu.get(); }
    // Movie > Chapters, filled from the movie's chapters each time it opens.
    QMenu* chaptersMenu() const { return _chaptersMenu.get(); }
    void fillRecentMenu();
    static constexpr int kRecentCount = 15;
    QMenu* movieMenu() const { return _movieMenu.get(); }
    QMenu* playlistMenu() const { return _playlistMenu.get(); }
    QMenu* subtitlesMenu() const { return _subtitlesMenu.get(); }
    QMenu* volumeMenu() const { return _volumeMenu.get(); }
    QMenu* helpMenu() const { return _helpMenu.get(); }
    // The menus in the order of the bar.
    QList<QMenu*> menus() const;

    platform::AutoShowMenuBar* menuBar() const { return _menuBar.get(); }
    QMenu* contextMenu() const { return _contextMenu.get(); }
    // Opens the context menu at `globalPosition` (Qt's global coordinates).
    void popUpContextMenu(const QPoint& globalPosition);

    // Enables, checks and titles every item of `menu` from the present state.
    void validate(QMenu* menu);
    void validateAll();
    // The item of `menu` with `title` (as shown now, without the mnemonic marks), or none.
    static QAction* itemWithTitle(QMenu* menu, const QString& title);

    // Gives the keyboard back to the main window's movie view (after a menu closed).
    void restoreKeyFocus();

  private:
    class ItemWatcher;
    class WindowWatcher;
    QMenu* newMenu(std::unique_ptr<QMenu>& slot, const char* title);
    // Makes `item` run its command when chosen (once per item).
    void connectItem(QMenu* menu, QAction* item);
    void perform(QAction* item);
    void attachTo(QWidget* mainWindow);

    CNAppController* _app;
    std::unique_ptr<ItemWatcher> _watcher;
    std::unique_ptr<WindowWatcher> _windowWatcher;
    std::unique_ptr<QMenu> _applicationMenu;
    std::unique_ptr<QMenu> _fileMenu;
    std::unique_ptr<QMenu> _recentMenu;
    std::unique_ptr<QMenu> _chaptersMenu;
    std::unique_ptr<QMenu> _movieMenu;
    std::unique_ptr<QMenu> _playlistMenu;
    std::unique_ptr<QMenu> _subtitlesMenu;
    std::unique_ptr<QMenu> _volumeMenu;
    std::unique_ptr<QMenu> _helpMenu;
    std::unique_ptr<QMenu> _contextMenu;
    std::unique_ptr<platform::AutoShowMenuBar> _menuBar;
    platform::Observers _observers;
};
