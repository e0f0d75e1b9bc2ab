// CNAppController: its making and ending, the parts it makes on first use, the delegates and
// sources it is for the parts below, the panels and the settings it follows live. The other
// sections are in app_controller_*.cpp.

#include "app/app_controller.h"

#include "app/empty_player_hint.h"
#include "app/first_run.h"
#include "app/help_page.h"
#include "app/main_menus.h"
#include "app/player_subtitle_style.h"
#include "app/preferences_controller.h"
#include "app/state_autosave.h"
#include "app/version_check.h"
#include "app/watch_history.h"
#include "control/apple_remote.h"
#include "control/media_control.h"
#include "control/movie_controller.h"
#include "overlays/osd_overlay.h"
#include "overlays/text_overlay.h"
#include "platform/core/bundle.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "platform/system/history_store.h"
#include "platform/window/panel_window.h"
#include "platform/window/panels.h"
#include "playback/full_screen_window.h"
#include "playback/movie.h"
#include "playback/movie_chapters.h"
#include "playback/movie_view.h"
#include "playback/player_tracks.h"
#include "playlist/playlist_controller.h"
#include "settings/keys.h"
#include "settings/overlay_style.h"
#include "settings/user_defaults.h"
#include "subtitling/subtitles_controller.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>

// A constant, not a question to the system; the trace header prints it in base 16, so it appears
// there as 0x1049.
int CNSystemVersion() {
    return 0x1049;
}

namespace {

// The help panel: the key list, run application-modally by showHelp; its close goes to the
// controller that made it (which owns it).
class HelpPanel : public QDialog {
  public:
    explicit HelpPanel(CNAppController* controller) : _controller(controller) {
        setWindowTitle(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Cinelle Help")));
        auto* layout = new QVBoxLayout(this);
        auto* text = new QTextBrowser(this);
        text->setHtml(CNHelpPageHTML());
        text->setOpenExternalLinks(true);
        layout->addWidget(text);
        resize(640, 560);
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        if (_controller->windowShouldClose(this)) {
            event->accept();
        } else {
            event->ignore();
        }
    }
    void reject() override { close(); }

  private:
    CNAppController* _controller;
};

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
    // The text the movie player draws keeps the subtitle view's size on screen.
    _observers.add(CNMovieViewSizeChangedNotification, [this](const platform::Notification& n) {
        if (_subtitles && n.objectAs<CNMovieView>() == _view) _applyPlayerSubtitleStyle();
    });
    CNTextOverlay::setMainWindowSource([this]() -> platform::Window* { return _window; });
    CNOSDOverlay::setInformationSource(this);
}

CNAppController::~CNAppController() {
    CN_TRACE_SCOPE("-[CNAppController dealloc]");
    _observers.removeAll();
    if (_autohide_cursor_timer) _autohide_cursor_timer->invalidate();
    platform::RunLoop::cancelPreviousPerformRequests(this);
    cleanup();
    _helpPanel.reset();
    _preferences.reset();
    _emptyHint.reset();
    _menus.reset();
    if (_window == _ownWindow.get()) {
        _window = nullptr;
        _view = nullptr;
    }
    _ownWindow.reset();
    if (platform::Application::shared()->delegate() == this)
        platform::Application::shared()->setDelegate(nullptr);
    releaseWindowDelegate();
    // A controller made later has put its own sources in place: they stay.
    if (CNOSDOverlay::informationSource() == this) {
        CNTextOverlay::setMainWindowSource({});
        CNOSDOverlay::setInformationSource(nullptr);
    }
}

void CNAppController::loadMainInterface(const platform::MovieViewBase::Presentation& presentation,
                                        const platform::ScreenList& screens) {
    auto window = std::make_unique<CNFullScreenWindow>(presentation, screens);
    setWindow(window.get());
    _ownWindow = std::move(window);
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
    // Another object may have become the delegate since, as the movie controller does; its
    // registration is left alone. The cast makes both sides pointers to the same base class, so
    // that the comparison is of like with like.
    if (window && window->delegate() == static_cast<CNPlaybackDelegate*>(this)) window->setDelegate(nullptr);
    _delegatingWindow.clear();
}

// The window, its view and the delegate change together here, so _view is null when _window is.
// The former window is let go of but not deleted.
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

// Built from the bundle's document types on the first call and kept. Extensions stay bare and MIME
// types are put in single quotes, so mkv and 'video/mp4' can share one list; doOpen() tells them
// apart by the leading quote.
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
    // A maker given to the constructor replaces the standard playlist. It runs at the first call,
    // not at construction, so it receives a controller that is complete.
    if (!_playlist)
        _playlist =
            _makePlaylist ? _makePlaylist(this) : std::make_unique<CNPlaylistController>(this, _panels);
    return _playlist.get();
}

CNSubtitlesController* CNAppController::subtitles() {
    if (!_subtitles) {
        _subtitles = std::make_unique<CNSubtitlesController>(this);
        // The drawing is connected only at creation, so the view has to be set before the first
        // call; setWindow() does not make this connection afterwards.
        if (_view) {
            _subtitles->setSubtitleDrawing(_view->playerTracks());
            _applyPlayerSubtitleStyle();
        }
    }
    return _subtitles.get();
}

void CNAppController::_applyPlayerSubtitleStyle() {
    const auto style = CNOverlayStyleDefaults::overlayStyleDefaultsWithKey(CNSubtitlesOverlayStyle);
    if (!style || !_view) return;
    const double bar = _view->isControllerVisible() ? _view->getControllerHeight() : 0;
    _view->playerTracks()->setSubtitleStyle(CNPlayerSubtitleStyleFor(
        *style, _view->frame().height() - bar, _view->sizeForFitScreen(CNMovieView::kSizeFull).height() - bar,
        static_cast<double>(
            CNUserDefaults::standardUserDefaults()->integerForKey(CNOverlayTextFontSizeMin))));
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
    // Created once, so a repeated call only reconnects the remote. Asking for playlist() here also
    // creates the playlist if nothing has done so yet.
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

// A forced mute ends with the movie it was set on and is not carried over to the next one.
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
    // No view and no movie both give 0, the same answer as the very start of a movie, so 0 does
    // not tell the caller whether something is open.
    CNMovie* movie = _view ? _view->movie() : nullptr;
    return movie ? movie->timeInSeconds() : 0;
}

int32_t CNAppController::movieDurationInSeconds() {
    CNMovie* movie = _view ? _view->movie() : nullptr;
    return movie ? movie->durationInSeconds() : 0;
}

QString CNAppController::screenshotFolder() const {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QString() : pictures + QStringLiteral("/Cinelle");
}

QString CNAppController::chapterInfo() {
    CNMovieChapters* chapters = _view ? _view->chapters() : nullptr;
    return chapters ? chapters->infoAsString(chapters->current()) : QString();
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
    // Tests the member instead of calling controller(), so that a settings change cannot create a
    // movie controller, for instance after cleanup().
    if (!_controller) return;
    AppleRemote* remote = AppleRemote::sharedRemote();
    // The remote is detached while its receiver names change and attached again afterwards. Empty
    // parts of the setting are skipped: "a,,b" gives the two names a and b, and an empty setting
    // gives none.
    _controller->setAppleRemote(nullptr);
    remote->setReceiverNames(CNUserDefaults::standardUserDefaults()
                                 ->stringForKey(CNRemoteReceiverName)
                                 .split(QLatin1Char(','), Qt::SkipEmptyParts));
    _controller->setAppleRemote(remote);
}

// Panels

void CNAppController::showHelp() {
    CN_TRACE(QStringLiteral("CNAppController: Launching Help panel ..."));
    if (!_helpPanel) _helpPanel = std::make_unique<HelpPanel>(this);
    platform::Application::shared()->runModalForWindow(_helpPanel.get());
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
        hooks.looping = [this] {
            return _playlist ? _playlist->looping()
                             : static_cast<int>(CNUserDefaults::standardUserDefaults()->integerForKey(
                                   CNPlaylistDefaultLooping));
        };
        _preferences = std::make_unique<CNPreferencesController>(std::move(hooks));
    }
    _preferences->syncWithDefaults();
    platform::orderPanelFront(_preferences->window(), _window ? _window->widget() : nullptr, true);
}

// Other

void CNAppController::keyDown(int keyCode, const QString& characters) {
    CN_TRACE_SCOPE("-[CNAppController keyDown:]");
    // The code is cut to 16 bits and padded to four digits: 0x1B is traced as 0x001B.
    CN_TRACE(QStringLiteral("CNAppController: Key: 0x%1, Char: \"%2\"")
                 .arg(QString::number(keyCode & 0xFFFF, 16).toUpper().rightJustified(4, u'0'), characters));
}

// The settings that take effect as soon as they change, each with its action. liveSettings() and
// preferencesChanged() both read this table, so a new row is all a further setting needs. It is
// static because the span returned refers to it.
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
