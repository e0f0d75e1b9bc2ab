#include "playlist/playlist_controller.h"

#include "platform/core/file_names.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_engine.h"
#include "platform/window/panels.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "playlist/open_failure.h"
#include "playlist/playlist_host.h"
#include "playlist/shuffle.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

// The default opener. The error is narrowed to a signed 16-bit value so that it can be compared
// with negative codes: a low word of 63528 reads as -2008, which is kInvalidMediaError.
std::unique_ptr<CNMovie> openMovie(const QUrl& url, int* stickyError) {
    // The movie clears the sticky error before it opens, so what is read now is its own.
    auto movie = CNMovie::movieWithURL(url, true);
    *stickyError = static_cast<int16_t>(platform::getMoviesStickyError());
    return movie;
}

// Counterpart of openMovie for a URL the prober has already answered for: the movie is built from
// the probe and its error, and the sticky error is read in the same way, so _addMovies can treat
// both results alike.
std::unique_ptr<CNMovie> openProbedMovie(const QUrl& url, const platform::MovieProber::Result& probed,
                                         int* stickyError) {
    auto movie = CNMovie::movieWithProbedURL(url, probed.probe, probed.error, nullptr);
    *stickyError = static_cast<int16_t>(platform::getMoviesStickyError());
    return movie;
}

// The settings key under which the Open panel keeps the folder it shows next.
constexpr QLatin1String kOpenPanelFolderKey("NSNavLastRootDirectory");

// Marks a batch as being added for as long as it is on the stack.
class AddingScope {
  public:
    explicit AddingScope(bool& adding) : _adding(adding) { _adding = true; }
    // Sets false rather than the earlier value. _runBatches relies on this: it raises the flag by
    // hand before a probe, and the scope in _addBatch lowers it once that batch is in.
    ~AddingScope() { _adding = false; }
    AddingScope(const AddingScope&) = delete;
    AddingScope& operator=(const AddingScope&) = delete;

  private:
    bool& _adding;
};

// The movie's name as the viewer reads it (bytes that are not UTF-8 as U+FFFD).
QString lastPathComponent(const QUrl& url) {
    return platform::FileNames::forDisplay(QFileInfo(url.path()).fileName());
}

// The folder of a movie file, with the home folder written as "~", as the Open panel keeps it.
QString abbreviatedFolder(const QUrl& url) {
    // The empty result tells _addMovies to leave the stored folder as it is.
    if (!url.isLocalFile()) return QString();
    const QString folder = QFileInfo(url.toLocalFile()).absolutePath();
    const QString home = QDir::homePath();
    if (folder == home) return QStringLiteral("~");
    // The added slash keeps a sibling folder from matching: with the home /home/me, /home/me2
    // stays as it is, while /home/me/Movies becomes ~/Movies.
    if (folder.startsWith(home + u'/')) return QStringLiteral("~") + folder.mid(home.size());
    return folder;
}

}  // namespace

// Reverses abbreviatedFolder. The home folder is looked up at each call, so a stored "~/Movies"
// follows the present home. mid(1) drops just the tilde and keeps the slash; a string without a
// leading tilde comes back unchanged.
QString CNPlaylistController::openPanelFolder() {
    const QString folder = CNUserDefaults::standardUserDefaults()->stringForKey(kOpenPanelFolderKey);
    if (folder == u'~') return QDir::homePath();
    if (folder.startsWith(QLatin1String("~/"))) return QDir::homePath() + folder.mid(1);
    return folder;
}

CNMovieView* CNPlaylistController::movieView() const {
    return _host ? _host->movieView() : nullptr;
}

// Asked twice for each URL of a batch, in _runBatches to collect the network URLs and in
// _addMovies to match the results to them. Both must get the same answer, or results would go to
// the wrong URLs.
bool CNPlaylistController::_probesOnWorker(const QUrl& url) const {
    // Not while a test opens the movies itself.
    return _opensOnWorkers && platform::isNetworkURL(url);
}

// Lifecycle

CNPlaylistController::CNPlaylistController(CNPlaylistHost* host, platform::Panels* panels, MovieOpener opener)
    : _host(host),
      _panels(panels),
      _openMovie(opener ? opener : MovieOpener(openMovie)),  // copied: `opener` is read next
      _opensOnWorkers(!opener) {
    auto* defaults = CNUserDefaults::standardUserDefaults();
    _looping = static_cast<int32_t>(defaults->integerForKey(CNPlaylistDefaultLooping));
    _auto_play = defaults->boolForKey(CNPlaylistAutoPlay);
    _auto_next = defaults->boolForKey(CNPlaylistAutoNext);
    _auto_quit = defaults->boolForKey(CNPlaylistAutoQuit);
    _observers.add(CNMovieCompleteNotification,
                   [this](const platform::Notification& n) { movieDidComplete(n); });
    _observers.add(CNPreferencesChangedNotification,
                   [this](const platform::Notification& n) { preferencesChanged(n); });
    _observers.add(CNMovieInterestingTimeNotification,
                   [this](const platform::Notification& n) { movieShowsPicture(n); });
}

CNPlaylistController::~CNPlaylistController() {
    _observers.removeAll();
    _prober.reset();
    platform::RunLoop::cancelPreviousPerformRequests(this);
    if (_inOrder) platform::RunLoop::cancelPreviousPerformRequests(_inOrder.get());
    // The movie view must not keep showing a movie that goes with the list.
    if (CNMovieView* view = movieView(); view && _playlist) {
        for (const auto& m : *_playlist) {
            if (m.get() == view->movie()) {
                view->setMovie(nullptr);
                break;
            }
        }
    }
}

// Adding a batch

bool CNPlaylistController::addURLs(const QList<QUrl>& urls, bool replace, bool start, Added then) {
    CN_TRACE_SCOPE("-[CNPlaylistController addURLs:replace:start:]");
    // The two flags are stored with the batch because it may be added much later, when the caller
    // has already set them back, as one does who turns arranging off around a single call.
    _batches.push_back({urls, replace, start, _reports_error, _arranges_batches, std::move(then)});
    if (_adding) {
        CN_TRACE(QStringLiteral("CNPlaylistController: A batch of %1 URLs waits for the one being added.")
                     .arg(urls.size()));
        // Here false means "not yet"; the real outcome reaches the caller through the batch's
        // callback.
        return false;
    }
    return _runBatches();
}

bool CNPlaylistController::_runBatches() {
    bool answer = false;
    bool first = true;
    while (!_adding && !_batches.empty()) {
        Batch batch = std::move(_batches.front());
        _batches.pop_front();
        QList<QUrl> network;
        for (const QUrl& url : batch.urls) {
            if (_probesOnWorker(url)) network << url;
        }
        if (!network.isEmpty()) {
            // The batch is added once its network URLs have answered; until then it holds back
            // the batches after it.
            _adding = true;
            prober().probe(network, [this, batch = std::move(batch)](ProbeResults results) {
                _addBatch(batch, results);
                _runBatches();
            });
            break;
        }
        const bool added = _opensInOrder(batch) ? _startInOrder(std::move(batch)) : _addBatch(batch, {});
        if (first) answer = added;
        first = false;
    }
    return answer;
}

platform::MovieProber& CNPlaylistController::prober() {
    if (!_prober) _prober = std::make_unique<platform::MovieProber>(_probeFunction);
    return *_prober;
}

bool CNPlaylistController::_addBatch(const Batch& batch, const ProbeResults& probed) {
    bool added;
    {
        AddingScope adding(_adding);
        const BatchSettings settings(*this, batch);
        added = _addMovies(batch, probed);
    }
    if (batch.then) batch.then(added);
    return added;
}

bool CNPlaylistController::_addMovies(const Batch& batch, const ProbeResults& probed) {
    MovieList added;
    added.reserve(static_cast<size_t>(batch.urls.size()));
    size_t nextProbed = 0;
    for (const QUrl& url : batch.urls) {
        const ProbeResult* probe = nullptr;
        if (_probesOnWorker(url) && nextProbed < probed.size()) probe = &probed[nextProbed++];
        if (std::unique_ptr<CNMovie> movie = _openForBatch(url, probe)) added.push_back(std::move(movie));
    }
    const bool any = !added.empty();
    if (any) _takeMovies(std::move(added), batch);
    if (!_playlist) return _offerOpenPanel(!batch.urls.isEmpty()) && any;
    return any;
}

std::unique_ptr<CNMovie> CNPlaylistController::_openForBatch(const QUrl& url, const ProbeResult* probe) {
    CN_TRACE(QStringLiteral("CNPlaylistController: Adding to playlist movie file: %1").arg(url.toString()));
    std::unique_ptr<CNMovie> movie = _openMovieToAdd(url, probe);
    if (!movie) return nullptr;
    // Where the Open panel starts next time: the folder of the last movie opened. Only file
    // URLs have one; a server's path is no folder of this machine.
    const QString folder = abbreviatedFolder(movie->URL());
    if (!folder.isEmpty()) CNUserDefaults::standardUserDefaults()->setObject(folder, kOpenPanelFolderKey);
    return movie;
}

std::unique_ptr<CNMovie> CNPlaylistController::_openMovieToAdd(const QUrl& url, const ProbeResult* probe) {
    int sticky = 0;
    std::unique_ptr<CNMovie> movie = probe ? openProbedMovie(url, *probe, &sticky) : _openMovie(url, &sticky);
    if (!movie) {
        CN_ERROR(QStringLiteral("CNPlaylistController: QT failed to open movie. (%1)")
                     .arg(CNOpenFailureCode(sticky)));
        if (_reports_error) CNAlertOpenFailure(_panels, url, sticky);
        return nullptr;
    }
    if (sticky == 0) return movie;
    CN_ERROR(QStringLiteral("CNPlaylistController: QT sticky error: %1.").arg(sticky));
    if (_reports_error && _panels && sticky == kInvalidMediaError) {
        const int answer = _panels->runAlertPanel(
            CNStringWithFormat(
                //: Alert title. %@: the file name.
                CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "QTUnableToPlayFileError")),
                {lastPathComponent(url)}),
            CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "QTUnableToPlayFileReason")),
            CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Continue")), QString(),
            CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Cancel")));
        if (answer != 1) {
            CN_ERROR(QStringLiteral("CNPlaylistController: Cancelled effort to open movie."));
            return nullptr;
        }
    }
    return movie;
}

void CNPlaylistController::_takeMovies(MovieList added, const Batch& batch) {
    _failuresInRow = 0;
    if (!_playlist) {
        _playlist = std::make_unique<MovieList>(std::move(added));
        startNewList(batch.start);
    } else if (batch.replace) {
        // The movies let go stay alive until the new current movie has been announced: the
        // movie view and the other observers let go of the old one as they take it.
        MovieList previous = std::move(*_playlist);
        *_playlist = std::move(added);
        startNewList(batch.start);
    } else {
        for (auto& m : added) _playlist->push_back(std::move(m));
        if (_arranges_batches) rearrange();
    }
    platform::NotificationCenter::defaultCenter().postNotificationName(
        CNPlaylistChangedNotification, static_cast<const MovieList*>(_playlist.get()));
}

bool CNPlaylistController::_offerOpenPanel(bool nonePlayable) {
    // Another batch already waits (a second invocation or a drop during the alerts): it may
    // bring movies, so other files are not asked for.
    if (!_batches.empty()) {
        CN_TRACE(QStringLiteral("CNPlaylistController: Another batch waits; no Open panel offered."));
        return false;
    }
    if (nonePlayable) {
        CN_TRACE(QStringLiteral("CNPlaylistController: No playable movies foung in playlist.\n"));
        // Without panels nothing can be offered: as if cancelled.
        const int answer =
            _panels
                ? _panels->runAlertPanel(
                      CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "NoPlayableMoviesInListMessage")),
                      CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "NoPlayableMoviesInListDetails")),
                      CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Open...")),
                      CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Cancel")), QString())
                : 0;
        if (answer != 1) return false;
    }
    // On a later pass of the loop: never inside the alert that preceded it.
    platform::RunLoop::performAfterDelay(this, 0, [this] {
        if (_host) _host->doOpen();
    });
    CN_TRACE(QStringLiteral("CNPlaylistController: Launching File Open panel.\n"));
    return true;
}

void CNPlaylistController::startNewList(bool start) {
    // The old index belongs to the list just replaced. With kNoIndex, movie() is null, so
    // rearrange looks for no current movie; reset then takes the first one in the arranged order,
    // not in the opening order.
    _index = kNoIndex;
    if (_arranges_batches) rearrange();
    reset();
    // A looping mode chosen by hand lasts only as long as its list: a new list goes back to the
    // stored default.
    setLooping(static_cast<int32_t>(
        CNUserDefaults::standardUserDefaults()->integerForKey(CNPlaylistDefaultLooping)));
    if (start && _auto_play) play();
}

// Accessors

uint32_t CNPlaylistController::count() const {
    return _playlist ? static_cast<uint32_t>(_playlist->size()) : 0;
}

CNMovie* CNPlaylistController::movieAtIndex(uint32_t index) const {
    // This one test also covers a missing list, whose count is 0, and kNoIndex, so movie() gives
    // null when nothing is current.
    if (index >= count()) return nullptr;
    return (*_playlist)[index].get();
}

QStringList CNPlaylistController::arrayWithURLsAsStrings() const {
    QStringList out;
    if (!_playlist) return out;
    for (const auto& m : *_playlist) {
        const QString s = platform::FileNames::urlText(m->URL(), QUrl::FullyEncoded);
        if (!s.isEmpty()) out.append(s);
    }
    // A list saved before its files have all been probed keeps those still to come.
    if (_inOrder && _inOrder->added) {
        for (qsizetype i = _inOrder->next; i < _inOrder->batch.urls.size(); ++i)
            out.append(_inOrder->batch.urls[i].toString(QUrl::FullyEncoded));
    }
    return out;
}

// Looping

void CNPlaylistController::setLooping(int32_t looping) {
    // The unsigned cast rejects negative values with the same test: -1 becomes 4294967295, which
    // is above 2.
    if (static_cast<uint32_t>(looping) > kLoopingAll || looping == _looping) return;
    _looping = looping;
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistLoopingChangedNotification,
                                                                       this);
}

void CNPlaylistController::toggleLooping(int32_t delta) {
    // Added in 64 bits so that a large delta cannot overflow. A step past an end lands on the
    // opposite end, whatever its size: All plus 1 gives Off, Off minus 1 gives All, and One plus 5
    // gives Off.
    int64_t v = static_cast<int64_t>(_looping) + delta;
    if (v > kLoopingAll) {
        v = kLoopingOff;
    } else if (v < 0) {
        v = kLoopingAll;
    }
    setLooping(static_cast<int32_t>(v));
}

// Navigation

bool CNPlaylistController::isAtEnd() const {
    // Written as index + 1 rather than count - 1, which would wrap for an empty list. With
    // kNoIndex the sum still fits in 32 bits and lies beyond the list, so no current movie counts
    // as the end.
    return !(_index + 1 < count());
}

bool CNPlaylistController::willPlayNext() const {
    return _index + 1 < count() || _looping == kLoopingAll;
}

bool CNPlaylistController::willPlayPrevious() const {
    // At index 0 the subtraction wraps to 4294967295, which is not below count(), so the first
    // movie has no predecessor without a test of its own.
    return static_cast<uint32_t>(_index - 1) < count() || _looping == kLoopingAll;
}

QString CNPlaylistController::listDescription() const {
    QStringList lines;
    if (_playlist) {
        for (const auto& m : *_playlist) lines << QStringLiteral("    ") + m->description();
    }
    return QStringLiteral("(\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
}

void CNPlaylistController::rearrange() {
    if (!_playlist) return;
    const long long arrangement =
        CNUserDefaults::standardUserDefaults()->integerForKey(CNPlaylistDefaultArrangement);
    // Other values leave the list in its present order; the opening order is not brought back once
    // the list has been sorted or shuffled.
    if (arrangement != kArrangementSort && arrangement != kArrangementShuffle) return;
    const bool sort = arrangement == kArrangementSort;
    const QString what = sort ? QStringLiteral("sort") : QStringLiteral("shuffle");
    CN_TRACE(QStringLiteral("CNPlaylistController: Playlist before %1:\n%2").arg(what, listDescription()));
    // Remembered by address, which stays valid because sorting and shuffling move the owning
    // pointers, not the movies.
    const CNMovie* current = movie();
    if (sort) {
        // Stable, so movies that compare equal keep their opening order.
        std::stable_sort(_playlist->begin(), _playlist->end(),
                         [](const std::unique_ptr<CNMovie>& a, const std::unique_ptr<CNMovie>& b) {
                             return a->compare(*b) < 0;
                         });
    } else {
        CNShuffle(*_playlist);
    }
    if (current) {
        for (size_t i = 0; i < _playlist->size(); ++i) {
            if ((*_playlist)[i].get() == current) {
                // If c is current in c, a, b, sorting makes the list a, b, c and the index goes
                // from 0 to 2. The movie itself is the same, so nothing is announced and playback
                // goes on undisturbed.
                _index = static_cast<uint32_t>(i);
                break;
            }
        }
    }
    CN_TRACE(QStringLiteral("CNPlaylistController: Playlist after %1:\n%2").arg(what, listDescription()));
}

void CNPlaylistController::reset() {
    _finished = false;
    setIndex(0);
}

void CNPlaylistController::setIndex(uint32_t index) {
    // Out of range leaves index and view as they are; this also makes reset harmless on an empty
    // list. Past this test movie() is not null, since _addMovies stores only movies that opened.
    if (index >= count()) return;
    _index = index;
    CNMovie* current = movie();
    CN_TRACE(QStringLiteral("CNPlaylistController: Next movie: %1").arg(current->URL().toString()));
    platform::NotificationCenter::defaultCenter().postNotificationName(CNPlaylistMovieChangedNotification,
                                                                       current);
}

void CNPlaylistController::play() {
    if (_index >= count()) return;
    // Starts whatever movie the view holds; it does not hand one over. That has happened before,
    // through the notification setIndex posts.
    if (CNMovieView* view = movieView()) view->start();
}

void CNPlaylistController::play(uint32_t index) {
    if (index >= count()) return;
    setIndex(index);
    if (movie()) {
        play();
    } else {
        playNext();
    }
}

void CNPlaylistController::playNext() {
    // At the end the looping mode decides, so a call to playNext on the last movie can restart the
    // list or quit the application.
    if (!(_index + 1 < count())) {
        onPlaylistEnd();
        return;
    }
    CN_TRACE(QStringLiteral("CNPlaylistController: Switching to next movie."));
    play(_index + 1);
}

void CNPlaylistController::playPrevious() {
    // From the first movie, looping All goes to the last one and the other modes restart the
    // first. With an empty list count() - 1 wraps to a huge index, which play ignores.
    if (_index >= 1 && _index - 1 < count()) {
        CN_TRACE(QStringLiteral("CNPlaylistController: Switching to previous movie."));
        play(_index - 1);
    } else if (_looping == kLoopingAll) {
        play(count() - 1);
    } else {
        play(_index);
    }
}

void CNPlaylistController::playCurrent() {
    if (_index < count()) {
        CN_TRACE(QStringLiteral("CNPlaylistController: Restarting current movie."));
        // Goes through play(index) rather than play() so that the movie is announced again and the
        // view shows it from its beginning.
        play(_index);
    } else {
        CN_TRACE(
            QStringLiteral("ERROR: CNPlaylistController: Attempt to restart movie with invalid index: %1.")
                .arg(_index));
    }
}

// End of a movie and of the list

void CNPlaylistController::movieDidComplete(const platform::Notification&) {
    CN_TRACE(QStringLiteral("CNPlaylistController: Current movie finished."));
    // Outside the movie framework's callback, on a later pass of the loop.
    platform::RunLoop::performAfterDelay(this, 0, [this] { onMovieEnd(); });
}

void CNPlaylistController::onMovieEnd() {
    if (CNMovie* current = movie(); current && current->QTMovie()->failedToPlay()) {
        if (_skipFailedMovie(*current)) return;
    } else {
        _failuresInRow = 0;
    }
    if (_looping == kLoopingOne) {
        playCurrent();
    } else if (_auto_next) {
        playNext();
    } else if (isAtEnd()) {
        onPlaylistEnd();
    }
}

bool CNPlaylistController::_skipFailedMovie(const CNMovie& failed) {
    ++_failuresInRow;
    const bool roundFailed = _failuresInRow >= count();
    CN_ERROR(QStringLiteral("CNPlaylistController: Cannot play %1. (%2)")
                 .arg(failed.URL().toDisplayString(), CNOpenFailureCode(platform::kMovieErrorPlayback)));
    // One alert for a row of failures: the first one's (a pulled drive fails every movie).
    if (_failuresInRow == 1 && _reports_error)
        CNAlertOpenFailure(_panels, failed.URL(), platform::kMovieErrorPlayback);
    if (!roundFailed) {
        // Skipped like a movie that fails to open, also when it loops by itself.
        CN_TRACE(QStringLiteral("CNPlaylistController: Skipping the movie that cannot be played."));
        if (_looping == kLoopingOne) {
            playNext();
            return true;
        }
        return false;
    }
    // A whole round of the list in which nothing played: stop there, keeping the list.
    CN_ERROR(QStringLiteral("CNPlaylistController: No movie of the list can be played now; stopping."));
    _failuresInRow = 0;
    return true;
}

void CNPlaylistController::onPlaylistEnd() {
    switch (_looping) {
        case kLoopingOff:
            if (_auto_quit) {
                CN_TRACE(
                    QStringLiteral("CNPlaylistController: Playlist finished. Looping is Off. AutoQuit is ON. "
                                   "Terminating app."));
                _finished = true;
                // Quitting may release this controller: nothing of it is touched afterwards.
                if (_host) _host->quitWithFeedback();
            } else if (_host) {
                _host->playlistDidFinish();
            }
            break;
        case kLoopingAll:
            CN_TRACE(QStringLiteral(
                "CNPlaylistController: Playlist finished. Looping is On. Restarting playlist."));
            reset();
            play();
            break;
        default:
            break;
    }
}

// Settings

std::span<const CNLiveSetting<CNPlaylistController>> CNPlaylistController::liveSettingTable() {
    using P = CNPlaylistController;
    // Each row pairs a settings key with what to do when it changes. liveSettings lists the keys
    // and preferencesChanged applies the rows, so a new row serves both. The table is static
    // because the returned span only points to it.
    static const CNLiveSetting<P> table[] = {
        {&CNPlaylistDefaultArrangement, [](P& p) { p.rearrange(); }},
        {&CNSortNumerically, [](P& p) { p.rearrange(); }},
        {&CNSortOnlyFilenames, [](P& p) { p.rearrange(); }},
        {&CNPlaylistDefaultLooping,
         [](P& p) {
             // Goes through setLooping so that the change is announced and a stored value outside
             // 0..2 is ignored.
             p.setLooping(static_cast<int32_t>(
                 CNUserDefaults::standardUserDefaults()->integerForKey(CNPlaylistDefaultLooping)));
         }},
        {&CNPlaylistAutoPlay,
         [](P& p) { p._auto_play = CNUserDefaults::standardUserDefaults()->boolForKey(CNPlaylistAutoPlay); }},
        {&CNPlaylistAutoNext,
         [](P& p) { p._auto_next = CNUserDefaults::standardUserDefaults()->boolForKey(CNPlaylistAutoNext); }},
        {&CNPlaylistAutoQuit,
         [](P& p) { p._auto_quit = CNUserDefaults::standardUserDefaults()->boolForKey(CNPlaylistAutoQuit); }},
    };
    return table;
}

QStringList CNPlaylistController::liveSettings() {
    return CNLiveSettingKeys(liveSettingTable());
}

void CNPlaylistController::preferencesChanged(const platform::Notification& n) {
    CNApplyLiveSetting(liveSettingTable(), *this, n);
}

// Information texts

QString CNPlaylistController::currentInfoAsString() const {
    const CNMovie* current = movie();
    if (count() == 0 || !current) return CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "None"));
    // The index counts from 0 and the display from 1: index 2 in a list of 7 shows as 3/7.
    return QStringLiteral("%1 (%2/%3)").arg(lastPathComponent(current->URL())).arg(_index + 1).arg(count());
}

QString CNPlaylistController::loopingInfoAsString() const {
    QString mode;
    switch (_looping) {
        case kLoopingOne:
            mode = CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "One"));
            break;
        case kLoopingAll:
            mode = CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "All"));
            break;
        default:
            mode = CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Off"));
            break;
    }
    return CNStringWithFormat(CNLocalizedString(QT_TRANSLATE_NOOP("Localizable", "Loop: %@")), {mode});
}
