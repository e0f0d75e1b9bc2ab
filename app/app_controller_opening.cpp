// CNAppController, opening: the files and URLs the system, the command line, the Open panels
// and drops ask to open, collected into batches and handed to the playlist.

#include "app/app_controller.h"
#include "platform/core/file_names.h"

#include "app/empty_player_hint.h"
#include "app/main_menus.h"
#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_engine.h"
#include "platform/window/input.h"
#include "platform/window/panels.h"
#include "playlist/open_failure.h"
#include "playlist/open_url_panel.h"
#include "playlist/playlist_controller.h"
#include "playlist/url_lists.h"

namespace {

// The movies at `path` (a file of a supported type, or a folder searched for them). A folder
// that holds none is said to be so (an alert and a log line) rather than silently left out.
QList<QUrl> moviesAt(const QString& path, platform::Panels* panels) {
    const QList<QUrl> found = CNURLLists::urlsWithPathStrings({path}, CNAppController::supportedFileTypes());
    struct stat st = {};
    if (found.isEmpty() && platform::FileNames::status(path, &st) && S_ISDIR(st.st_mode)) {
        CN_ERROR(QStringLiteral("CNAppController: No movies in folder: %1").arg(path));
        CNAlertFolderWithoutMovies(panels, path);
    }
    return found;
}

}  // namespace

bool CNAppController::isURLString(const QString& s) {
    const qsizetype colon = s.indexOf(QStringLiteral("://"));
    return colon > 1 && !s.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
}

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
        } else if (struct stat st = {}; !platform::FileNames::status(entry, &st)) {
            CN_ERROR(QStringLiteral("CNAppController: No such file or folder: %1").arg(entry));
            urls += QUrl::fromLocalFile(entry);
        } else {
            urls += moviesAt(entry, _panels);
        }
    }
    addURLs(urls, replace, true);
}

void CNAppController::addURLs(const QList<QUrl>& urls, bool replace, bool start) {
    // Once a batch of the user's has brought a movie, the list is theirs to save.
    if (auto* list = playlist())
        list->addURLs(urls, replace, start, [this](bool added) {
            if (added) _keepsSavedState = false;
        });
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
    QList<QUrl> urls;
    for (const QString& path : paths) urls += moviesAt(path, _panels);
    addURLs(urls, !option, true);
}

void CNAppController::doOpenURL(int type) {
    CN_TRACE(QStringLiteral("CNAppController: Launching Open URL panel ..."));
    CNOpenURLPanel* panel = CNOpenURLPanel::openURLPanel();
    panel->setMainInterface(this);
    const int result = panel->runModalWithType(type);
    panel->setMainInterface(nullptr);  // the panel outlives this controller
    if (result != CNOpenURLPanel::kOkTag) return;
    // Text that is no URL is said to be so, as an address that does not open is.
    for (const QString& text : panel->rejectedStrings()) {
        CN_ERROR(QStringLiteral("CNAppController: Not a URL: %1").arg(text));
        CNAlertOpenFailure(_panels, QUrl(text), platform::kMovieErrorInvalidURL);
    }
    // Alt as it was held when OK was given, not as it is once the panel is gone.
    addURLs(panel->urls(), !panel->addsToPlaylist(), true);
}
