// The large batches of files: the first movie at once, the others as the prober answers.

#include "playlist/playlist_controller.h"

#include "platform/core/log.h"
#include "platform/core/run_loop.h"
#include "platform/movie/movie_engine.h"
#include "playback/movie.h"
#include "playback/movie_view.h"
#include "playlist/shuffle.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"

#include <algorithm>

bool CNPlaylistController::_opensInOrder(const Batch& batch) const {
    if (!_opensOnWorkers || batch.urls.size() <= kOpensAtOnce) return false;
    return std::none_of(batch.urls.begin(), batch.urls.end(),
                        [](const QUrl& url) { return platform::isNetworkURL(url); });
}

void CNPlaylistController::_arrangeURLs(QList<QUrl>& urls) const {
    const long long arrangement =
        CNUserDefaults::standardUserDefaults()->integerForKey(CNPlaylistDefaultArrangement);
    if (arrangement == kArrangementSort) {
        CNMovie::sortURLs(urls);
    } else if (arrangement == kArrangementShuffle) {
        std::vector<QUrl> shuffled(urls.begin(), urls.end());
        CNShuffle(shuffled);
        urls = QList<QUrl>(shuffled.begin(), shuffled.end());
    }
}

bool CNPlaylistController::_startInOrder(Batch batch) {
    // Arranged now, so that the movie started first is the one the arranged list begins with
    // and the others come in their places.
    if (batch.arranges) _arrangeURLs(batch.urls);
    _adding = true;
    _inOrder = std::make_unique<InOrder>(InOrder{std::move(batch)});
    InOrder& run = *_inOrder;
    MovieList first;
    {
        const BatchSettings settings(*this, run.batch);
        while (first.empty() && run.next < run.batch.urls.size()) {
            if (auto movie = _openForBatch(run.batch.urls[run.next++], nullptr))
                first.push_back(std::move(movie));
        }
    }
    _takeInOrder(std::move(first));
    const bool added = run.added;
    if (run.next == run.batch.urls.size()) {
        _finishInOrder(false);
        return added;
    }
    // The picture of the movie started first comes first: the probes and their additions would
    // take the processor and the main thread from it. Without a picture soon (a movie of sound
    // alone), they start all the same.
    const CNMovieView* view = movieView();
    if (run.newList && view && view->isPlaying() && view->movie() == movie()) {
        run.waitsForPicture = true;
        platform::RunLoop::performAfterDelay(&run, kPictureWait, [this] { _probeRest(); });
    } else {
        _probeRest();
    }
    return added;
}

void CNPlaylistController::_probeRest() {
    if (!_inOrder) return;
    InOrder& run = *_inOrder;
    run.waitsForPicture = false;
    platform::RunLoop::cancelPreviousPerformRequests(&run);
    CN_TRACE(QStringLiteral("CNPlaylistController: %1 more movies are probed as the first plays.")
                 .arg(run.batch.urls.size() - run.next));
    prober().probeInOrder(
        run.batch.urls.mid(run.next),
        [this](ProbeResults results, bool last) { _addProbed(std::move(results), last); }, 1);
}

void CNPlaylistController::movieShowsPicture(const platform::Notification& notification) {
    if (_inOrder && _inOrder->waitsForPicture && notification.objectAs<CNMovie>() == movie()) _probeRest();
}

void CNPlaylistController::_addProbed(ProbeResults results, bool last) {
    InOrder& run = *_inOrder;
    MovieList added;
    {
        const BatchSettings settings(*this, run.batch);
        for (const ProbeResult& result : results) {
            if (auto movie = _openForBatch(run.batch.urls[run.next++], &result))
                added.push_back(std::move(movie));
        }
    }
    _takeInOrder(std::move(added));
    if (last) _finishInOrder(true);
}

void CNPlaylistController::_takeInOrder(MovieList added) {
    InOrder& run = *_inOrder;
    if (added.empty()) return;
    const BatchSettings settings(*this, run.batch);
    if (!std::exchange(run.added, true)) {
        run.newList = !_playlist || run.batch.replace;
        _takeMovies(std::move(added), run.batch);
        return;
    }
    // The batch's URLs were arranged: after its first movie, a new list only grows at its end.
    // The movies of an appended batch take their places in the list arranged with its first
    // (as they would have with a whole batch), without arranging it all again.
    for (auto& m : added) {
        if (!run.newList && _arranges_batches) {
            _insertArranged(std::move(m));
        } else {
            _playlist->push_back(std::move(m));
        }
    }
    platform::NotificationCenter::defaultCenter().postNotificationName(
        CNPlaylistChangedNotification, static_cast<const MovieList*>(_playlist.get()));
}

void CNPlaylistController::_insertArranged(std::unique_ptr<CNMovie> movie) {
    const long long arrangement =
        CNUserDefaults::standardUserDefaults()->integerForKey(CNPlaylistDefaultArrangement);
    auto place = _playlist->end();
    if (arrangement == kArrangementSort) {
        // After the movies that compare equal, as a stable sort of the whole list would.
        place = std::upper_bound(_playlist->begin(), _playlist->end(), movie,
                                 [](const std::unique_ptr<CNMovie>& a, const std::unique_ptr<CNMovie>& b) {
                                     return a->compare(*b) < 0;
                                 });
    } else if (arrangement == kArrangementShuffle) {
        // Any of the places equally likely: the list stays a uniform shuffle.
        place = _playlist->begin() + static_cast<std::ptrdiff_t>(CNShuffleDraw(_playlist->size() + 1));
    }
    const auto at = static_cast<uint32_t>(place - _playlist->begin());
    _playlist->insert(place, std::move(movie));
    if (_index != kNoIndex && at <= _index) ++_index;
}

void CNPlaylistController::_finishInOrder(bool later) {
    bool added = _inOrder->added;
    if (!_playlist) {
        const BatchSettings settings(*this, _inOrder->batch);
        added = _offerOpenPanel(true) && added;
    }
    const std::unique_ptr<InOrder> run = std::move(_inOrder);
    _adding = false;
    if (run->batch.then) run->batch.then(added);
    if (later) _runBatches();
}
