// The menu side of CNMovieController: the commands of the Movie, Playlist, Subtitles and Volume
// menus, their validation each time a menu opens, the rebuilding of the Playlist and Subtitles
// menus from the playlist's notifications, and the main window's handlers (key status, size).

#include "control/movie_controller.h"
#include "control/movie_controller_host.h"
#include "platform/core/file_names.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/window/menu_extensions.h"
#include "platform/window/window_layer.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_chapters.h"
#include "playback/movie_view.h"
#include "playlist/playlist_controller.h"
#include "subtitles/subtitles.h"
#include "subtitling/subtitles_controller.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

// The dynamic property holding an item's command.
constexpr char kCommandProperty[] = "CNMenuCommand";
// The dynamic property of a Playlist menu item holding the URL of the movie it names.
constexpr char kMovieProperty[] = "CNMenuMovie";

// An item that shows which of several values is current: checked exactly when its tag is the
// current value.
void applyRadioRule(QAction* item, int32_t value) {
    // Made checkable here, so a plain item can take the rule the first time its menu opens.
    item->setCheckable(true);
    const bool current = CNMovieController::menuTag(item) == value;
    if (item->isChecked() != current) item->setChecked(current);
}

// The validation for commands whose items stay enabled and show no state: the item is left
// untouched.
bool enabled(CNMovieController&, QAction*) {
    return true;
}

// The last path component of a movie's URL, the title of its playlist item.
QString movieItemTitle(const CNMovie& movie) {
    const QUrl url = movie.URL();
    const QString name = platform::FileNames::forDisplay(QFileInfo(url.path()).fileName());
    return name.isEmpty() ? url.toDisplayString() : name;
}

// The place in `list` of the movie the Playlist menu item `item` names: its tag while the movie
// is still there, else where the list has it now (an open menu keeps the items it was made
// with while the list changes), -1 when the list no longer holds it.
int32_t movieIndexOfItem(const CNPlaylistController& list, const QAction* item) {
    const int32_t tag = CNMovieController::menuTag(item);
    const QVariant named = item ? item->property(kMovieProperty) : QVariant();
    if (!named.isValid()) return tag;
    const QUrl url = named.toUrl();
    const auto holds = [&](uint32_t index) {
        const CNMovie* movie = list.movieAtIndex(index);
        return movie && movie->URL() == url;
    };
    if (tag >= 0 && holds(static_cast<uint32_t>(tag))) return tag;
    for (uint32_t index = 0; index < list.count(); ++index) {
        if (holds(index)) return static_cast<int32_t>(index);
    }
    return -1;
}

// The feedback naming each size mode, as the menu and the preferences name it.
struct SizeText {
    int32_t mode;
    const char* text;
};
constexpr SizeText kSizeTexts[] = {
    {CNMovieView::kSizeHalf, QT_TRANSLATE_NOOP("Localizable", "Size: Half")},
    {CNMovieView::kSizeNormal, QT_TRANSLATE_NOOP("Localizable", "Size: Normal")},
    {CNMovieView::kSizeDouble, QT_TRANSLATE_NOOP("Localizable", "Size: Double")},
    {CNMovieView::kSizeFull, QT_TRANSLATE_NOOP("Localizable", "Size: Fit Screen")},
    {CNMovieView::kSizeFitWidth, QT_TRANSLATE_NOOP("Localizable", "Size: Fit Width")},
    {CNMovieView::kSizeFitHeight, QT_TRANSLATE_NOOP("Localizable", "Size: Fit Height")},
    {CNMovieView::kSizeBigger, QT_TRANSLATE_NOOP("Localizable", "Size: Bigger")},
    {CNMovieView::kSizeSmaller, QT_TRANSLATE_NOOP("Localizable", "Size: Smaller")},
};

}  // namespace

// An item carries its command in a dynamic property and its argument in data(); menuCommand and
// menuTag read them back. The tag's meaning depends on the command: a direction, a size mode, or a
// position in a list.
void CNMovieController::setMenuCommand(QAction* item, MenuCommand command, int32_t tag) {
    if (!item) return;
    item->setProperty(kCommandProperty, static_cast<int>(command));
    item->setData(tag);
}

// The validity check keeps an item that never got a command apart from one whose command has the
// value 0.
CNMovieController::MenuCommand CNMovieController::menuCommand(const QAction* item) {
    if (!item) return kCNMenuNone;
    const QVariant command = item->property(kCommandProperty);
    return command.isValid() ? static_cast<MenuCommand>(command.toInt()) : kCNMenuNone;
}

// A null item and an item without data both give 0, which can't be told from a real tag of 0, such
// as that of the first movie in the playlist.
int32_t CNMovieController::menuTag(const QAction* item) {
    return item ? item->data().toInt() : 0;
}

std::span<const CNMovieController::MenuRow> CNMovieController::menuTable() {
    using C = CNMovieController;
    static const MenuRow table[] = {
        {kCNMenuChangeSize, [](C& c, QAction* i) { c.changeSize(i); },
         [](C& c, QAction* i) {
             if (CNMovieView* view = c.movieView()) applyRadioRule(i, view->movieSize());
             return true;
         }},
        {kCNMenuChangeVolume, [](C& c, QAction* i) { c.changeVolume(i); }, enabled},
        {kCNMenuChangeLooping, [](C& c, QAction* i) { c.changeLooping(i); },
         [](C& c, QAction* i) {
             if (c._host) applyRadioRule(i, c._host->playlist()->looping());
             return true;
         }},
        {kCNMenuPlayPrevNext, [](C& c, QAction* i) { c.playPrevNext(i); },
         [](C& c, QAction* i) {
             CNPlaylistController* playlist = c._host ? c._host->playlist() : nullptr;
             if (!playlist) return true;
             if (menuTag(i) == -1) return playlist->willPlayPrevious();
             if (menuTag(i) == 1) return playlist->willPlayNext();
             return true;
         }},
        {kCNMenuJump, [](C& c, QAction* i) { c.jump(i); }, enabled},
        {kCNMenuBeginningEnd, [](C& c, QAction* i) { c.beginningEnd(i); }, enabled},
        {kCNMenuFastForwardRewind, [](C& c, QAction* i) { c.fastForwardRewind(i); },
         [](C& c, QAction* i) {
             CNMovieView* view = c.movieView();
             const bool playing = view && view->isPlaying();
             if (menuTag(i) == -1) {
                 i->setText(playing ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Rewind"))
                                    : CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Step Backward")));
             } else if (menuTag(i) == 1) {
                 i->setText(playing ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Fast Forward"))
                                    : CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Step Forward")));
             }
             return true;
         }},
        {kCNMenuStartStop, [](C& c, QAction* i) { c.startStop(i); },
         [](C& c, QAction* i) {
             CNMovieView* view = c.movieView();
             const bool normalPlay = view && view->isPlaying() && view->rate() == 1.0f;
             i->setText(normalPlay ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Pause"))
                                   : CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Play")));
             return true;
         }},
        {kCNMenuChangeMovie, [](C& c, QAction* i) { c.changeMovie(i); },
         [](C& c, QAction* i) {
             if (c._host) applyRadioRule(i, static_cast<int32_t>(c._host->playlist()->index()));
             return true;
         }},
        {kCNMenuChangeSubtitles, [](C& c, QAction* i) { c.changeSubtitles(i); },
         [](C& c, QAction* i) {
             CNSubtitlesController* subtitles = c._host ? c._host->subtitles() : nullptr;
             if (!subtitles || subtitles->count() == 0) {
                 i->setChecked(false);
                 return false;
             }
             // Display off is -1, the tag of the "Off" item.
             applyRadioRule(i, subtitles->isSubtitlesOn() ? static_cast<int32_t>(subtitles->index()) : -1);
             return true;
         }},
        {kCNMenuSyncToSpeech, [](C& c, QAction* i) { c.syncToSpeech(i); },
         [](C& c, QAction*) {
             CNSubtitlesController* subtitles = c._host ? c._host->subtitles() : nullptr;
             return subtitles && subtitles->count() > 0;
         }},
        {kCNMenuToggleController, [](C& c, QAction* i) { c.toggleController(i); },
         [](C& c, QAction* i) {
             CNMovieView* view = c.movieView();
             i->setCheckable(true);
             i->setChecked(view && view->isControllerVisible());
             return true;
         }},
        {kCNMenuChangeSpeed, [](C& c, QAction* i) { c._changeSpeed(menuTag(i), true); }, enabled},
        {kCNMenuStepChapter, [](C& c, QAction* i) { c._stepChapter(menuTag(i), true); },
         [](C& c, QAction*) {
             CNMovieView* view = c.movieView();
             return view && view->chapters()->count() > 0;
         }},
        {kCNMenuGoToChapter, [](C& c, QAction* i) { c._goToChapter(menuTag(i), true); }, enabled},
        {kCNMenuScreenshot, [](C& c, QAction* i) { c._saveScreenshot(menuTag(i) == 1, true); },
         [](C& c, QAction*) { return c.movieView() && c.movieView()->movie(); }},
    };
    return table;
}

// True means that a row was found, not that anything changed: a handler without a movie view or
// host still counts. A null item or one without a command matches no row and gives false.
bool CNMovieController::performMenuCommand(QAction* item) {
    const MenuCommand command = menuCommand(item);
    for (const MenuRow& row : menuTable()) {
        if (row.command == command) {
            row.run(*this, item);
            return true;
        }
    }
    return false;
}

bool CNMovieController::validateMenuItem(QAction* item) {
    const MenuCommand command = menuCommand(item);
    for (const MenuRow& row : menuTable()) {
        if (row.command == command) return row.validate(*this, item);
    }
    return true;  // items of other targets
}

// The commands

void CNMovieController::changeSize(QAction* sender) {
    _changeSize(movieView(), menuTag(sender));
}

void CNMovieController::_changeSize(CNMovieView* view, int32_t mode) {
    if (view) view->setMovieSize(mode, false);
    const char* text = nullptr;
    for (const SizeText& row : kSizeTexts) {
        if (row.mode == mode) text = row.text;
    }
    if (mode == CNMovieView::kSizeBigger && view && view->isAtLargestSize())
        text = QT_TRANSLATE_NOOP("Localizable", "Size: Largest");
    if (text) postFeedback(CNLocalizedString(text));
}

void CNMovieController::changeVolume(QAction* sender) {
    _setVolumeCtrl(menuTag(sender), true);
}

void CNMovieController::changeLooping(QAction* sender) {
    if (!_host) return;
    CNPlaylistController* playlist = _host->playlist();
    playlist->setLooping(menuTag(sender));
    postFeedback(playlist->loopingInfoAsString());
}

void CNMovieController::playPrevNext(QAction* sender) {
    _prevNext(menuTag(sender), true);
}

void CNMovieController::jump(QAction* sender) {
    _jump(menuTag(sender), true);
}

void CNMovieController::beginningEnd(QAction* sender) {
    _beginEnd(menuTag(sender), true);
}

void CNMovieController::fastForwardRewind(QAction* sender) {
    CNMovieView* view = movieView();
    const int32_t tag = menuTag(sender);
    // While playing, only the tags 1 and -1 act. Otherwise the tag itself is the direction of the
    // single step.
    if (view && view->isPlaying()) {
        if (tag == 1) _fastForward(true);
        if (tag == -1) _fastRewind(true);
        return;
    }
    _step(tag, true);
}

void CNMovieController::startStop(QAction*) {
    _startStop(true);
}

void CNMovieController::changeMovie(QAction* sender) {
    if (!_host) return;
    CNPlaylistController* playlist = _host->playlist();
    const int32_t index = movieIndexOfItem(*playlist, sender);
    if (index < 0) return;
    playlist->play(static_cast<uint32_t>(index));
    postFeedback(CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Movie: %@")),
                                    {playlist->currentInfoAsString()}));
}

void CNMovieController::changeSubtitles(QAction* sender) {
    if (!_host) return;
    CNSubtitlesController* subtitles = _host->subtitles();
    subtitles->setCurrenWithIndex(menuTag(sender));
    postFeedback(subtitles->currentInfoAsString());
}

void CNMovieController::toggleController(QAction*) {
    CNMovieView* view = movieView();
    if (!view) return;
    view->toggleController();
    // Visibility is read after the toggle, so the text reports the new state.
    postFeedback(view->isControllerVisible()
                     ? CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Controller: On"))
                     : CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Controller: Off")));
}

void CNMovieController::syncToSpeech(QAction*) {
    if (_host) _host->subtitles()->toggleSpeechSync([this](const QString& text) { postFeedback(text); });
}

// The playlist and subtitles menus

void CNMovieController::playlistChanged(const platform::Notification&) {
    QMenu* menu = _host ? _host->playlistMenu() : nullptr;
    if (!menu) return;
    _playlistMenuStale = true;
    // An open menu keeps its items, each still naming its movie, and is made again when it next
    // opens: a list that grows while the viewer looks at it (a large folder) never empties it,
    // and the thousands of items of a long list are made once per opening, not per change.
    if (!menu->isVisible()) platform::removeAllItems(menu);
}

void CNMovieController::updateMenu(QMenu* menu) {
    if (!menu || !_host || menu != _host->playlistMenu() || !_playlistMenuStale) return;
    _playlistMenuStale = false;
    platform::removeAllItems(menu);
    const CNPlaylistController* list = _host->playlist();
    const uint32_t count = list ? list->count() : 0;
    for (uint32_t index = 0; index < count; ++index) {
        const CNMovie* movie = list->movieAtIndex(index);
        QAction* item = menu->addAction(movie ? movieItemTitle(*movie) : QString());
        setMenuCommand(item, kCNMenuChangeMovie, static_cast<int32_t>(index));
        if (movie) item->setProperty(kMovieProperty, movie->URL());
        item->setCheckable(true);
    }
}

void CNMovieController::currentMovieChanged(const platform::Notification& notification) {
    QMenu* menu = _host ? _host->subtitlesMenu() : nullptr;
    if (!menu) return;
    const CNMovie* movie = notification.objectAs<CNMovie>();
    const CNMovie::SubtitleList* streams = movie ? movie->subtitles() : nullptr;
    platform::removeAllItemsBut(menu, 2);
    QList<QAction*> items = menu->actions();
    if (streams && !streams->empty()) {
        if (!items.isEmpty())
            items.first()->setText(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Off")));
        if (items.size() < 2) menu->addSeparator();
        int32_t index = 0;
        for (const std::shared_ptr<CNSubtitles>& stream : *streams) {
            QAction* item =
                menu->addAction(stream ? platform::FileNames::forDisplay(stream->title()) : QString());
            setMenuCommand(item, kCNMenuChangeSubtitles, index++);
            item->setCheckable(true);
        }
        // The shortcut after the tab is the key map's (Ctrl+z), shown but not bound here.
        menu->addSeparator();
        const QString title = CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Synchronise to Speech"));
        setMenuCommand(menu->addAction(title + QStringLiteral("\tCtrl+Z")), kCNMenuSyncToSpeech);
    } else {
        if (!items.isEmpty())
            items.first()->setText(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "None")));
        if (items.size() >= 2) {
            QAction* separator = items.at(1);
            menu->removeAction(separator);
            if (separator->parent() == menu) delete separator;
        }
    }
}

void CNMovieController::movieInterestingTime(const platform::Notification&) {}

void CNMovieController::movieViewSizeChanged(const platform::Notification&) {}

// The main window

void CNMovieController::windowDidBecomeKey(QWidget* window) {
    if (_host) _host->windowDidBecomeKey(window);
}

void CNMovieController::windowDidResignKey(QWidget* window) {
    if (_host) _host->windowDidResignKey(window);
}

void CNMovieController::windowDidResize(const platform::Notification& notification) {
    CNFullScreenWindow* window = _host ? _host->window() : nullptr;
    // Resizes of other windows are ignored, as is any resize when the host has no window.
    if (!window || notification.objectAs<platform::Window>() != window) return;
    window->removeTrackingRects();
    window->addTrackingRects();
    // Sets the size mode already in use once more, so that the picture is laid out for the new
    // window size. The second argument is true here, while the menu and the size keys pass false.
    if (CNMovieView* view = movieView()) view->setMovieSize(view->movieSize(), true);
}
