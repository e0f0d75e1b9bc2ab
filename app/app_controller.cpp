#include "app/app_controller.h"

#include "app/empty_player_hint.h"
#include "app/first_run.h"
#include "settings/keys.h"
#include "app/main_menus.h"
#include "app/preferences_controller.h"
#include "app/state_autosave.h"
#include "settings/user_defaults.h"
#include "app/version_check.h"
#include "control/apple_remote.h"
#include "control/media_control.h"
#include "control/movie_controller.h"
#include "overlays/osd_overlay.h"
#include "settings/overlay_style.h"
#include "overlays/text_overlay.h"
#include "platform/core/bundle.h"
#include "platform/window/input.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/movie/movie_engine.h"
#include "platform/window/panel_window.h"
#include "platform/window/panels.h"
#include "platform/core/run_loop.h"
#include "platform/window/window_layer.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "playback/player_tracks.h"
#include "playback/screen_services.h"
#include "playlist/open_url_panel.h"
#include "playlist/playlist_controller.h"
#include "playlist/url_lists.h"
#include "subtitling/subtitles_controller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>

CNAppController* gAppController = nullptr;

int CNSystemVersion() {
    return 0x1049;
}

namespace {

// The help panel: the key list, run application-modally by showHelp.
class HelpPanel : public QDialog {
  public:
    HelpPanel() {
        setWindowTitle(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Cinelle Help")));
        auto* layout = new QVBoxLayout(this);
        auto* text = new QTextBrowser(this);
        QFile file(QStringLiteral(":/help.html"));
        if (file.open(QIODevice::ReadOnly)) text->setHtml(QString::fromUtf8(file.readAll()));
        text->setOpenExternalLinks(true);
        layout->addWidget(text);
        resize(640, 560);
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        if (gAppController && gAppController->windowShouldClose(this)) {
            event->accept();
        } else {
            event->ignore();
        }
    }
    void reject() override { close(); }
};

bool isURLString(const QString& s) {
    const qsizetype colon = s.indexOf(QStringLiteral("://"));
    return colon > 1 && !s.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
}

}  // namespace

// Initialisation

CNAppController::CNAppController(PlaylistMaker makePlaylist, platform::Panels* panels)
    : _panels(panels), _makePlaylist(std::move(makePlaylist)) {
    if (!_panels) {
        _ownPanels = std::make_unique<platform::DialogPanels>();
        _panels = _ownPanels.get();
    }
    platform::Application::shared()->setDelegate(this);
    auto* defaults = CNUserDefaults::standardUserDefaults();
    gTracingEnabled = defaults->boolForKey(CNEnableTrace);
    if (gTracingEnabled) {
        platform::logAlways(
            QStringLiteral("Cinelle %1(v%2)")
                .arg(objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString(),
                     objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toString()));
        platform::logAlways(QStringLiteral("System Version: 0x%1").arg(CNSystemVersion(), 0, 16));
        const QVariantMap domain = defaults->persistentDomainForName(platform::Bundle::bundleIdentifier());
        QStringList lines;
        for (auto it = domain.constBegin(); it != domain.constEnd(); ++it)
            lines << QStringLiteral("    %1 = %2;").arg(it.key(), it.value().toString());
        platform::logAlways(
            QStringLiteral("CNAppController: User Defaults:\n{\n%1\n}").arg(lines.join(u'\n')));
    }
    _observers.add(CNPreferencesChangedNotification,
                   [this](const platform::Notification& n) { preferencesChanged(n); });
    gAppController = this;
    CNTextOverlay::setMainWindowSource([this]() -> platform::Window* { return _window; });
    CNOSDOverlay::setInformationSource(this);
}

CNAppController::~CNAppController() {
    CN_TRACE_SCOPE("-[CNAppController dealloc]");
    _observers.removeAll();
    if (_autohide_cursor_timer) _autohide_cursor_timer->invalidate();
    platform::RunLoop::cancelPreviousPerformRequests(this);
    cleanup();
    delete _helpPanel;
    _preferences.reset();
    _emptyHint.reset();
    _menus.reset();
    if (_ownsWindow) delete _window;
    if (platform::Application::shared()->delegate() == this)
        platform::Application::shared()->setDelegate(nullptr);
    releaseWindowDelegate();
    if (gAppController == this) {
        gAppController = nullptr;
        CNTextOverlay::setMainWindowSource({});
        CNOSDOverlay::setInformationSource(nullptr);
    }
}

void CNAppController::loadMainInterface(const platform::MovieViewBase::Presentation& presentation,
                                        const platform::ScreenList& screens) {
    setWindow(new CNFullScreenWindow(presentation, screens));
    _ownsWindow = true;
    _menus = std::make_unique<CNMainMenus>(this);
    _movieMenu = _menus->movieMenu();
    _playlistMenu = _menus->playlistMenu();
    _subtitlesMenu = _menus->subtitlesMenu();
    _emptyHint = std::make_unique<CNEmptyPlayerHint>(this);
    // Key status of the application's windows.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, _window, [this](QWindow* focus) {
        static QPointer<QWidget> previous;
        QWidget* now = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() && w->windowHandle() == focus) now = w;
        }
        // An open menu belongs to the main window: the window keeps its key status meanwhile.
        if (now && now->property("CNMenuWindow").toBool()) return;
        if (previous == now) return;
        // The movie controller, the window's delegate, hands key status on; after the controllers
        // are gone (quitting) it comes here directly.
        if (previous) _controller ? _controller->windowDidResignKey(previous) : windowDidResignKey(previous);
        previous = now;
        if (now) _controller ? _controller->windowDidBecomeKey(now) : windowDidBecomeKey(now);
    });
}

void CNAppController::releaseWindowDelegate() {
    CNFullScreenWindow* window = _delegatingWindow.data();
    if (window && window->delegate() == static_cast<CNPlaybackDelegate*>(this)) window->setDelegate(nullptr);
    _delegatingWindow.clear();
}

void CNAppController::setWindow(CNFullScreenWindow* window) {
    releaseWindowDelegate();
    _window = window;
    _view = window ? window->movieView() : nullptr;
    _delegatingWindow = window;
    if (window) window->setDelegate(this);
}

// Class operations

QVariant CNAppController::objectForInfoDictionaryKey(const QString& key) {
    return platform::Bundle::objectForInfoDictionaryKey(key);
}

const QStringList& CNAppController::supportedFileTypes() {
    static const QStringList types = [] {
        QStringList list;
        list.reserve(20);
        const QVariantList documentTypes =
            objectForInfoDictionaryKey(QStringLiteral("CFBundleDocumentTypes")).toList();
        for (const QVariant& entry : documentTypes) {
            const QVariantMap type = entry.toMap();
            for (const QVariant& ext : type.value(QStringLiteral("CFBundleTypeExtensions")).toList())
                list.append(ext.toString());
            // Linux has no four-character type codes: the file's MIME type stands in their place.
            for (const QVariant& mime : type.value(QStringLiteral("CFBundleTypeMIMETypes")).toList())
                list.append(QStringLiteral("'%1'").arg(mime.toString()));
        }
        return list;
    }();
    return types;
}

// Lazy creation

CNPlaylistController* CNAppController::playlist() {
    if (!_playlist)
        _playlist =
            _makePlaylist ? _makePlaylist(this) : std::make_unique<CNPlaylistController>(this, _panels);
    return _playlist.get();
}

CNSubtitlesController* CNAppController::subtitles() {
    if (!_subtitles) {
        _subtitles = std::make_unique<CNSubtitlesController>(this);
        if (_view) {
            _subtitles->setSubtitleDrawing(_view->playerTracks());
            _applyPlayerSubtitleStyle();
        }
    }
    return _subtitles.get();
}

void CNAppController::_applyPlayerSubtitleStyle() {
    // The player draws text subtitles without styles of their own in the subtitle view's style;
    // its sizes are pixels of a 720-pixel-high picture, the style's points are 4/3 pixels.
    const auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNSubtitlesOverlayStyle);
    if (!style || !_view) return;
    platform::PlayerSubtitleStyle drawn;
    drawn.fontFamily = style->textFontName();
    drawn.fontSize = style->textFontSize() * 4.0 / 3.0;
    if (style->textColor().isValid()) drawn.color = style->textColor();
    const QSizeF offset = style->shadowOffset();
    drawn.shadowOffset =
        style->shadowOn() ? std::max(std::abs(offset.width()), std::abs(offset.height())) : 0;
    if (style->shadowColor().isValid()) drawn.shadowColor = style->shadowColor();
    _view->playerTracks()->setSubtitleStyle(drawn);
}

CNMovieController* CNAppController::controller() {
    if (!_controller) _controller = std::make_unique<CNMovieController>(this);
    return _controller.get();
}

// The remote control and the desktop's media control, both driving the movie controller.
void CNAppController::connectRemoteControls() {
    CNMovieController* movieController = controller();
    if (!movieController) return;
    connectAppleRemote();
    if (!_mediaControl) {
        _mediaControl = std::make_unique<CNMediaControl>(
            movieController, _view, playlist(),
            [](const QString& url) { platform::Application::shared()->openFiles({}, {url}); });
        _mediaControl->start();
    }
}

// The movie view's and the main window's delegate

bool CNAppController::playbackKeyEvent(QKeyEvent* event) {
    CNMovieController* movieController = controller();
    return movieController && movieController->processKeyboardEvent(event);
}

void CNAppController::movieViewWillChangeMovie() {
    CNMovieController* movieController = controller();
    if (movieController && movieController->forceMuted()) movieController->setForceMuted(false);
}

void CNAppController::quitWithFeedback() {
    // Quitting may release the caller (the playlist at its end): nothing is touched afterwards.
    if (CNMovieController* movieController = controller())
        movieController->performAction(CNMovieController::kCNActionQuit, true);
}

// What the on-screen display shows

int32_t CNAppController::movieTimeInSeconds() {
    CNMovie* movie = _view ? _view->movie() : nullptr;
    return movie ? movie->timeInSeconds() : 0;
}

int32_t CNAppController::movieDurationInSeconds() {
    CNMovie* movie = _view ? _view->movie() : nullptr;
    return movie ? movie->durationInSeconds() : 0;
}

QString CNAppController::movieInfo() {
    return playlist()->currentInfoAsString();
}

QString CNAppController::subtitlesInfo() {
    return subtitles()->currentInfoAsString();
}

QString CNAppController::loopingInfo() {
    return playlist()->loopingInfoAsString();
}

QString CNAppController::volumeInfo() {
    return _view ? _view->volumeInfoAsString() : QString();
}

// (Re)connects the shared remote to the movie controller with the receivers the settings name.
void CNAppController::connectAppleRemote() {
    if (!_controller) return;
    AppleRemote* remote = AppleRemote::sharedRemote();
    _controller->setAppleRemote(nullptr);
    remote->setReceiverNames(CNUserDefaults::standardUserDefaults()
                                 ->stringForKey(CNRemoteReceiverName)
                                 .split(QLatin1Char(','), Qt::SkipEmptyParts));
    _controller->setAppleRemote(remote);
}

// Launch

void CNAppController::applicationWillFinishLaunching() {
    CN_TRACE_SCOPE("-[CNAppController applicationWillFinishLaunching:]");
    platform::enterMovies();
    _beginFullScreen();
    scheduleCursorHide();
    if (_window) {
        _window->makeKeyAndOrderFront();
        if (_view && !_view->hasFocus()) _view->setFocus();
    }
    subtitles();
    controller();
    _stateAutosave = std::make_unique<CNStateAutosave>(
        [this] {
            saveState();
            // On disk at once: this copy is the one a crash leaves.
            CNUserDefaults::standardUserDefaults()->synchronize();
        },
        [this] { return _view && _view->isPlaying(); });
    auto* defaults = CNUserDefaults::standardUserDefaults();
    if (_movieMenu) {
        const int size = defaults->integerForKey(CNDefaultMovieSize);
        for (QAction* action : _movieMenu->actions()) {
            if (CNMovieController::menuCommand(action) == CNMovieController::kCNMenuChangeSize)
                action->setChecked(CNMovieController::menuTag(action) == size);
        }
    }
    if (_view && defaults->boolForKey(CNVolumeSave))
        _view->setVolume(defaults->floatForKey(CNVolumeSavedLevel));
    // The screen whose brightness is kept is the one given it back at quit, wherever the
    // window has gone meanwhile.
    _brightnessScreen = windowScreen();
    _savedBrightness = CNScreen::brightness(_brightnessScreen);
    if (defaults->boolForKey(CNForceScreenBrightness))
        CNScreen::setBrightness(_brightnessScreen, defaults->floatForKey(CNScreenBrightness));
    if (_window) _window->show();
    // The remote and the desktop's media control (a call to the session bus) come once the
    // window has started fading in.
    connectRemoteControls();
}

void CNAppController::applicationDidFinishLaunching() {
    // One movie file given: the player opens it and decodes its first picture while the window
    // fades in, so that the picture comes as soon as the playlist has it.
    if (_view && _added_files && _added_files->size() == 1 && !isURLString(_added_files->first()) &&
        QFileInfo(_added_files->first()).isFile()) {
        const QList<QUrl> urls = CNURLLists::urlsWithPathStrings(*_added_files, supportedFileTypes());
        if (urls.size() == 1) _view->preloadMovie(urls.first());
    }
    const double delay = _window ? _window->fadingInInterval() : 0.0;
    platform::RunLoop::performAfterDelay(this, delay, [this] { finishLaunching(); });
}

void CNAppController::finishLaunching() {
    CN_TRACE_SCOPE("-[CNAppController finishLaunching]");
    runFirstTimeConfig();
    askDonation();
    if (shouldCheckLatestVersion()) checkLatestVersion();
    auto* defaults = CNUserDefaults::standardUserDefaults();
    if (!_added_files || _added_files->isEmpty()) {
        CN_TRACE(QStringLiteral("CNAppController: No movie files to open ..."));
        switch (defaults->integerForKey(CNOnLaunchDefaultAction)) {
            case 1:
                restoreState();
                break;
            case 2:
                doOpen();
                break;
            default:
                break;
        }
    }
    // Launch is over before the collected files are handed over: files of another request that
    // arrive while they are (an alert about one of them is open) form a batch of their own.
    _is_launching = false;
    finishAddingFiles();
    if (_emptyHint) _emptyHint->update();
    if (defaults->boolForKey(CNOSDStateSave))
        CNOSDOverlay::sharedOSDOverlay()->setDisplayType(defaults->integerForKey(CNOSDStateSavedType));
}

// Opening

bool CNAppController::applicationOpenFile(const QString& path) {
    if (!_is_adding_files) startAddingFiles();
    if (_added_files) _added_files->append(path);
    return true;
}

void CNAppController::applicationOpenFiles(const QStringList& paths) {
    // One invocation is one batch: a batch still being collected is closed first, and handed
    // over once this one is collected, so that a request arriving while it is handed over (an
    // alert open) comes after this one.
    if (_is_adding_files && !_is_launching) {
        platform::RunLoop::cancelPreviousPerformRequests(&_added_files);
        QStringList previous;
        if (_added_files) previous.swap(*_added_files);
        const bool replace = _is_should_replace;
        _is_adding_files = false;
        for (const QString& path : paths) applicationOpenFile(path);
        handOverFiles(previous, replace);
        return;
    }
    for (const QString& path : paths) applicationOpenFile(path);
}

void CNAppController::applicationOpenURLStrings(const QStringList& urls) {
    for (const QString& url : urls) applicationOpenFile(url);
}

void CNAppController::startAddingFiles() {
    CN_TRACE_SCOPE("-[CNAppController startAddingFiles]");
    _is_adding_files = true;
    _is_should_replace = (CNGetModifierFlags() & platform::kAlternateKeyMask) == 0;
    if (!_added_files) {
        _added_files = std::make_unique<QStringList>();
        _added_files->reserve(25);
    }
    if (!_is_launching) {
        platform::RunLoop::performAfterDelay(&_added_files, 0, [this] { finishAddingFiles(); });
    }
}

void CNAppController::finishAddingFiles() {
    CN_TRACE_SCOPE("-[CNAppController finishAddingFiles]");
    if (!_is_adding_files) return;
    // The batch is taken out before it is handed over: the playlist may show an alert, and
    // files of another request arriving meanwhile start a batch of their own.
    QStringList batch;
    if (_added_files) batch.swap(*_added_files);
    _is_adding_files = false;
    handOverFiles(batch, _is_should_replace);
}

void CNAppController::handOverFiles(const QStringList& batch, bool replace) {
    if (batch.isEmpty()) return;
    // Paths become file URLs of supported types (folders expanded); URL strings given on the
    // command line keep their place in the batch. A path where nothing exists stays in it, so
    // that the playlist reports it as a file that cannot be opened.
    QList<QUrl> urls;
    for (const QString& entry : batch) {
        if (isURLString(entry)) {
            urls += CNURLLists::urlsWithURLStrings({entry});
        } else if (!QFileInfo::exists(entry)) {
            CN_ERROR(QStringLiteral("CNAppController: No such file or folder: %1").arg(entry));
            urls += QUrl::fromLocalFile(entry);
        } else {
            urls += CNURLLists::urlsWithPathStrings({entry}, supportedFileTypes());
        }
    }
    addURLs(urls, replace, true);
}

void CNAppController::addURLs(const QList<QUrl>& urls, bool replace, bool start) {
    if (auto* list = playlist()) list->addURLs(urls, replace, start);
    if (_emptyHint && !_is_launching) _emptyHint->update();
}

void CNAppController::doOpen() {
    CN_TRACE(QStringLiteral("CNAppController: Launching File Open panel ..."));
    QStringList extensions;
    for (const QString& type : supportedFileTypes()) {
        if (!type.startsWith(u'\'')) extensions.append(type);
    }
    QStringList paths;
    const int answer = _panels->runOpenPanel(CNPlaylistController::openPanelFolder(), extensions, &paths);
    // Without a window manager the keyboard goes nowhere once the panel is gone.
    if (_menus) _menus->restoreKeyFocus();
    if (answer != 1) {
        if (_emptyHint) _emptyHint->update();
        return;
    }
    const bool option = (CNGetModifierFlags() & platform::kAlternateKeyMask) != 0;
    addURLs(CNURLLists::urlsWithPathStrings(paths, supportedFileTypes()), !option, true);
}

void CNAppController::doOpenURL(int type) {
    CN_TRACE(QStringLiteral("CNAppController: Launching Open URL panel ..."));
    CNOpenURLPanel* panel = CNOpenURLPanel::openURLPanel();
    panel->setMainInterface(this);
    const int result = panel->runModalWithType(type);
    panel->setMainInterface(nullptr);  // the panel outlives this controller
    if (result != CNOpenURLPanel::kOkTag) return;
    const bool option = (CNGetModifierFlags() & platform::kAlternateKeyMask) != 0;
    addURLs(panel->urls(), !option, true);
}

// Activation and window

QScreen* CNAppController::windowScreen() const {
    QScreen* screen = _window ? _window->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

void CNAppController::applicationWillBecomeActive() {
    CN_TRACE_SCOPE("-[CNAppController applicationWillBecomeActive:]");
    if (!_window) return;
    _window->setLevel(CNUserDefaults::standardUserDefaults()->integerForKey(CNMainWindowLayer));
    if (_window_hidden) {
        _window->show();
        _window_hidden = false;
    }
}

void CNAppController::applicationDidBecomeActive() {
    CN_TRACE_SCOPE("-[CNAppController applicationDidBecomeActive:]");
    scheduleCursorHide();
    if (_window) _window->orderChildrens();
}

void CNAppController::applicationWillResignActive() {
    CN_TRACE_SCOPE("-[CNAppController applicationWillResignActive:]");
    if (!_window) return;
    if (_window->level() > platform::kNormalWindowLevel) _window->setLevel(platform::kNormalWindowLevel);
    _window->orderChildrens();
    if (CNUserDefaults::standardUserDefaults()->boolForKey(CNHideOnDeactivate)) {
        _window->hide();
        _window_hidden = true;
    }
}

void CNAppController::applicationDidChangeScreenParameters() {
    if (!_window) return;
    QScreen* screen = windowScreen();
    if (!screen) return;
    _window->setFrame(platform::frameFromQtRect(QRectF(screen->geometry())), true);
}

void CNAppController::windowDidBecomeKey(QWidget* window) {
    CN_TRACE_SCOPE("-[CNAppController windowDidBecomeKey:]");
    if (_window && window == _window->widget()) {
        _window->setLevel(CNUserDefaults::standardUserDefaults()->integerForKey(CNMainWindowLayer));
        if (_pause_forced) {
            if (_view) _view->restoreMovieState();
            _pause_forced = false;
        }
        scheduleCursorHide();
    }
    if (_window) _window->orderChildrens();
}

void CNAppController::windowDidResignKey(QWidget* window) {
    CN_TRACE_SCOPE("-[CNAppController windowDidResignKey:]");
    if (_window && window == _window->widget()) {
        showCursor();
        if (CNUserDefaults::standardUserDefaults()->boolForKey(CNPauseOnDeactivate) && _view) {
            _view->saveMovieState();
            _view->stop();
            _pause_forced = true;
        }
        if (_window->level() > platform::kNormalWindowLevel) _window->setLevel(platform::kNormalWindowLevel);
    }
    if (_window) _window->orderChildrens();
}

bool CNAppController::windowShouldClose(QWidget* window) {
    if (window && window == _helpPanel) platform::Application::shared()->stopModal();
    return true;
}

// Termination

platform::ApplicationDelegate::TerminateReply CNAppController::applicationShouldTerminate() {
    CN_TRACE_SCOPE("-[CNAppController applicationShouldTerminate:]");
    auto* defaults = CNUserDefaults::standardUserDefaults();
    if (defaults->boolForKey(CNVolumeSave) && _view) {
        if (_controller && _controller->forceMuted()) _controller->setForceMuted(false);
        defaults->setFloat(_view->volume(), CNVolumeSavedLevel);
    }
    // The state saved here is the last one: nothing saves over it during the fade-out.
    _stateAutosave.reset();
    if (defaults->integerForKey(CNOnLaunchDefaultAction) == 1) saveState();
    if (defaults->boolForKey(CNOSDStateSave))
        defaults->setInteger(CNOSDOverlay::sharedOSDOverlay()->displayType(), CNOSDStateSavedType);
    if (_view && _view->isPlaying()) _view->stop();
    if (QScreen* screen = _brightnessScreen.data();
        screen && _savedBrightness != CNScreen::brightness(screen))
        CNScreen::setBrightness(screen, _savedBrightness);
    if (!_window || !_window->isVisible()) return TerminateNow;
    _window->setTerminating(true);
    _window->hide();
    return TerminateLater;
}

void CNAppController::applicationWillTerminate() {
    CN_TRACE_SCOPE("-[CNAppController applicationWillTerminate:]");
    CNUserDefaults::standardUserDefaults()->synchronize();
    if (_autohide_cursor_timer && _autohide_cursor_timer->isValid()) _autohide_cursor_timer->invalidate();
    _autohide_cursor_timer.reset();
    showCursor();
    cleanup();
    _endFullScreen();
    platform::exitMovies();
}

void CNAppController::cleanup() {
    _autohide_cursor_timer.reset();
    // The media control works on the controllers below; it goes first.
    _mediaControl.reset();
    _stateAutosave.reset();
    // The movie view lets go of its movie before the playlist that owns the movies goes.
    if (_view) _view->setMovie(nullptr);
    _subtitles.reset();
    _added_files.reset();
    _playlist.reset();
    _controller.reset();
}

// Full-screen mode: the main window's full-screen state hides the desktop's panels.

int CNAppController::_beginFullScreen() {
    return 0;
}

int CNAppController::_endFullScreen() {
    return 0;
}

// Cursor

void CNAppController::hideCursor() {
    platform::setCursorHiddenUntilMouseMoves(true);
}

void CNAppController::showCursor() {
    platform::setCursorHiddenUntilMouseMoves(false);
}

bool CNAppController::hasCursorTimer() const {
    return _autohide_cursor_timer && _autohide_cursor_timer->isValid();
}

void CNAppController::scheduleCursorHide() {
    const int delay = CNUserDefaults::standardUserDefaults()->integerForKey(CNCursorAutohideDelay);
    if (delay > 10) return;
    if (_autohide_cursor_timer && _autohide_cursor_timer->isValid()) {
        _autohide_cursor_timer->setFireDate(platform::now() + delay);
        return;
    }
    _autohide_cursor_timer = platform::Timer::scheduledTimer(std::max(0, delay), false,
                                                             [this](platform::Timer&) { autohideCursor(); });
}

void CNAppController::autohideCursor() {
    hideCursor();
    _autohide_cursor_timer.reset();
}

// Drag and drop

int CNAppController::draggingEntered(const QMimeData* data, int allowed) {
    if (!data || !data->hasUrls()) return platform::kDragOperationNone;
    if (allowed & platform::kDragOperationGeneric) return platform::kDragOperationGeneric;
    if (allowed & platform::kDragOperationCopy) return platform::kDragOperationCopy;
    return platform::kDragOperationNone;
}

bool CNAppController::performDragOperation(const QMimeData* data, int allowed) {
    bool replace = true;
    if (!(allowed & platform::kDragOperationGeneric) && (allowed & platform::kDragOperationCopy))
        replace = false;
    if (!data || !data->hasUrls()) return true;
    QStringList paths, urlStrings;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        } else if (url.isValid()) {
            urlStrings << url.toString();
        }
    }
    if (!paths.isEmpty()) {
        addURLs(CNURLLists::urlsWithPathStrings(paths, supportedFileTypes()), replace, true);
    } else if (!urlStrings.isEmpty()) {
        addURLs(CNURLLists::urlsWithURLStrings(urlStrings), replace, true);
    }
    return true;
}

// Panels

void CNAppController::showHelp() {
    CN_TRACE(QStringLiteral("CNAppController: Launching Help panel ..."));
    if (!_helpPanel) _helpPanel = new HelpPanel;
    platform::Application::shared()->runModalForWindow(_helpPanel);
}

void CNAppController::showPreferences() {
    CN_TRACE(QStringLiteral("CNAppController: Launching Preferences panel ..."));
    if (!_preferences) {
        CNPreferencesController::Hooks hooks;
        hooks.checkNow = [this](const void* sender) { checkLatestVersion(sender); };
        // The keys go back to the movie once the window has closed.
        hooks.didClose = [this] {
            if (!_window || !_window->isVisible()) return;
            _window->makeKeyAndOrderFront();
            if (_view) _view->setFocus(Qt::OtherFocusReason);
        };
        _preferences = std::make_unique<CNPreferencesController>(std::move(hooks));
    }
    _preferences->syncWithDefaults();
    platform::orderPanelFront(_preferences->window(), _window ? _window->widget() : nullptr, true);
}

// Other

void CNAppController::keyDown(int keyCode, const QString& characters) {
    CN_TRACE_SCOPE("-[CNAppController keyDown:]");
    CN_TRACE(QStringLiteral("CNAppController: Key: 0x%1, Char: \"%2\"")
                 .arg(QString::number(keyCode & 0xFFFF, 16).toUpper().rightJustified(4, u'0'), characters));
}

std::span<const CNLiveSetting<CNAppController>> CNAppController::liveSettingTable() {
    static const CNLiveSetting<CNAppController> table[] = {
        {&CNEnableTrace,
         [](CNAppController&) {
             gTracingEnabled = CNUserDefaults::standardUserDefaults()->boolForKey(CNEnableTrace);
         }},
        // The text subtitles the movie player draws follow the subtitle view's style.
        {&CNSubtitlesOverlayStyle, [](CNAppController& a) { a._applyPlayerSubtitleStyle(); }},
        {&CNRemoteReceiverName, [](CNAppController& app) { app.connectAppleRemote(); }},
    };
    return table;
}

QStringList CNAppController::liveSettings() {
    return CNLiveSettingKeys(liveSettingTable());
}

void CNAppController::preferencesChanged(const platform::Notification& notification) {
    CNApplyLiveSetting(liveSettingTable(), *this, notification);
}

// Saved state

CNSavedPlaybackState::Parts CNAppController::stateParts() {
    return {playlist(), _view, subtitles()};
}

void CNAppController::saveState() {
    // A list still being restored (its network URLs probed) is not yet what was saved.
    if (_restoringState) {
        CN_TRACE(QStringLiteral("CNAppController: Saved playlist still being restored; kept as it is."));
        return;
    }
    CN_TRACE(QStringLiteral("CNAppController: Saving current playlist ..."));
    CNSavedPlaybackState::save(stateParts(), CNUserDefaults::standardUserDefaults());
}

bool CNAppController::restoreState() {
    CN_TRACE(QStringLiteral("CNAppController: ... trying to load saved playlist ..."));
    // Its steps announce movies before the saved time is set: none of them is saved.
    // With network URLs in the list its steps come on a later pass: until then too.
    if (_stateAutosave) _stateAutosave->setSuspended(true);
    _restoringState = true;
    return CNSavedPlaybackState::restore(stateParts(), CNUserDefaults::standardUserDefaults(), [this](bool) {
        _restoringState = false;
        if (_stateAutosave) _stateAutosave->setSuspended(false);
    });
}

// First-time configuration, donation prompt and version check

CNFirstRun* CNAppController::firstRun() {
    if (!_firstRun)
        _firstRun = std::make_unique<CNFirstRun>(CNFirstRun::standardServices([this] { showHelp(); }));
    return _firstRun.get();
}

CNVersionCheck* CNAppController::versionCheck() {
    if (!_versionCheck) {
        // After a download page was opened the player quits, with its feedback.
        _versionCheck = std::make_unique<CNVersionCheck>(CNVersionCheck::standardServices([this] {
            if (auto* movieController = controller())
                movieController->performAction(CNMovieController::kCNActionQuit, true);
        }));
    }
    return _versionCheck.get();
}

void CNAppController::setFirstRun(std::unique_ptr<CNFirstRun> firstRun) {
    _firstRun = std::move(firstRun);
}

void CNAppController::setVersionCheck(std::unique_ptr<CNVersionCheck> versionCheck) {
    _versionCheck = std::move(versionCheck);
}

void CNAppController::runFirstTimeConfig() {
    firstRun()->runFirstTimeConfig();
}

void CNAppController::askDonation() {
    firstRun()->askDonation();
}

void CNAppController::donate(const void* sender) {
    (void)sender;
    firstRun()->donate();
}

bool CNAppController::shouldCheckLatestVersion() {
    return versionCheck()->shouldCheckLatestVersion();
}

void CNAppController::checkLatestVersion(const void* sender) {
    CN_TRACE_SCOPE("-[CNAppController checkLatestVersion:]");
    versionCheck()->checkLatestVersion(sender != nullptr);
}
