#pragma once
// CNPlaylistController: the ordered list of opened movies, which one is current, and what
// happens when a movie ends (play it again, play the next one, restart the list, stop, or quit).
//
// The application controller creates the one instance and hands it every batch of files or
// URLs to open. The playlist does not drive playback itself: it announces the current movie
// with "CNPlaylistMovieChangedNotification" (object: the CNMovie), which the movie view answers
// by showing that movie from its beginning, and asks the movie view to start. It learns that a
// movie ended from "CNMovieCompleteNotification" and decides on a later pass of the run loop.
//
// "CNPlaylistChangedNotification" carries the list itself as its object, a
// `const CNPlaylistController::MovieList*` (n.objectAs<const CNPlaylistController::MovieList>()).
// "CNPlaylistLoopingChangedNotification" carries the controller.
//
// Batches are added one at a time, in the order they arrive: a batch handed over while another
// is being added (an alert about one of its files is open, or its network URLs are being
// probed) waits for it. Network URLs are probed on worker threads (platform/movie/movie_prober.h);
// the batch is then added on a later pass, with the same alerts and notifications. A large
// batch of files (a folder) is arranged by its URLs first; its first movie that opens is added
// and started at once, and the others are probed on a worker and added in order as they come,
// on later passes (the list grows, each step announced, while the first movie plays).
//
// The playlist owns its movies. Main thread only.

#include "platform/core/notification_center.h"
#include "platform/movie/movie_prober.h"
#include "settings/live_settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class CNMovie;
class CNMovieView;
class CNPlaylistHost;

namespace platform {
class Panels;
}

class CNPlaylistController {
  public:
    using MovieList = std::vector<std::unique_ptr<CNMovie>>;

    // `_index` when no movie is current.
    static constexpr uint32_t kNoIndex = 0x7FFFFFFF;
    // Looping modes.
    enum : int32_t { kLoopingOff = 0, kLoopingOne = 1, kLoopingAll = 2 };
    // Values of "CNPlaylistDefaultArrangement"; any other value keeps the opening order.
    enum : long long { kArrangementShuffle = 1, kArrangementSort = 2 };
    // The sticky error of a movie that opens but holds media that cannot be played.
    static constexpr int kInvalidMediaError = -2008;

    // Opens one movie and reads the sticky error after it (a test gives its own).
    using MovieOpener = std::function<std::unique_ptr<CNMovie>(const QUrl& url, int* stickyError)>;

    // `host` (not owned; null: no movie view, no Open panel, no quit) is the application above
    // the playlist; `panels` (not owned; null: failures are only logged) shows the alerts; an
    // empty `opener` opens movies with CNMovie::movieWithURL, and network URLs on a worker.
    CNPlaylistController(CNPlaylistHost* host, platform::Panels* panels, MovieOpener opener = {});
    virtual ~CNPlaylistController();
    CNPlaylistController(const CNPlaylistController&) = delete;
    CNPlaylistController& operator=(const CNPlaylistController&) = delete;

    // Opens `urls` as movies and adds them: a replacing batch (or the first one) makes its first
    // movie current and, with `start` and auto play, plays it; an appending batch keeps the
    // current movie. Files that fail are logged and, while errors are reported, shown in an
    // alert; the batch goes on. True when at least one movie of this batch was added by the time
    // it returns (false for a batch that waits for another or has network URLs to probe: it is
    // added on a later pass). The batch is added with the error reporting and the arrangement
    // set when it was given; `then`, when given, is told once the batch has been added (before
    // the return when that happens at once) whether it added a movie.
    using Added = std::function<void(bool added)>;
    virtual bool addURLs(const QList<QUrl>& urls, bool replace, bool start, Added then);
    bool addURLs(const QList<QUrl>& urls, bool replace, bool start) {
        return addURLs(urls, replace, start, {});
    }
    // A batch of more files than this opens its first movie at once and probes the others on a
    // worker; a smaller one is opened whole at once.
    static constexpr qsizetype kOpensAtOnce = 16;
    // How long those probes wait for the picture of the movie started first at most, in seconds.
    static constexpr double kPictureWait = 1.0;
    // What probes the files of a large batch and the network URLs (tests slow it down);
    // platform::probeMovie by default. Before the first batch.
    void setProbeFunction(platform::MovieProber::ProbeFunction probe) { _probeFunction = std::move(probe); }

    // A batch is being added or waits to be (diagnostics and tests).
    bool isAddingURLs() const { return _adding || !_batches.empty(); }

    uint32_t count() const;
    uint32_t index() const { return _index; }
    CNMovie* movie() const { return movieAtIndex(_index); }
    CNMovie* movieAtIndex(uint32_t index) const;
    // The absolute URL string of every movie, in list order, then those of a batch's files
    // still being probed.
    QStringList arrayWithURLsAsStrings() const;

    bool isFinished() const { return _finished; }
    bool reportsError() const { return _reports_error; }
    void setReportsError(bool reports) { _reports_error = reports; }

    int32_t looping() const { return _looping; }
    // Ignores values outside 0..2 and the current value; otherwise announces the change.
    void setLooping(int32_t looping);
    // Steps the looping mode by `delta`, wrapping around.
    void toggleLooping(int32_t delta);

    bool isAtEnd() const;
    bool willPlayNext() const;
    bool willPlayPrevious() const;

    // Applies "CNPlaylistDefaultArrangement" (shuffle or sort), keeping the current movie current.
    void rearrange();
    // Whether a batch is arranged as it is added (on by default). Restoring a saved list turns
    // it off around its batch so the list comes back in its saved order; a change of the
    // arrangement settings rearranges in any case.
    bool arrangesBatches() const { return _arranges_batches; }
    void setArrangesBatches(bool arranges) { _arranges_batches = arranges; }
    // Clears the finished flag and makes movie 0 current.
    void reset();
    // Makes movie `index` current and announces it (also when it already is).
    void setIndex(uint32_t index);

    void play();
    void play(uint32_t index);
    void playNext();
    void playPrevious();
    void playCurrent();

    // After the current movie ended; one that failed to play is skipped, and a whole round of
    // the list in which nothing played stops playback (the list stays).
    void onMovieEnd();
    void onPlaylistEnd();

    void movieDidComplete(const platform::Notification& notification);
    // Follows the settings of liveSettings() as they change.
    void preferencesChanged(const platform::Notification& notification);
    static QStringList liveSettings();
    bool autoPlay() const { return _auto_play; }
    bool autoNext() const { return _auto_next; }
    bool autoQuit() const { return _auto_quit; }

    // "Name.ext (3/7)" for the on-screen display, "None" with an empty list.
    QString currentInfoAsString() const;
    // "Loop: One" and so on.
    QString loopingInfoAsString() const;

    // The folder the Open panel starts in: that of the movie file opened last (empty when none
    // was), as the playlist remembers it in the settings.
    static QString openPanelFolder();

    // The list (null until the first batch that yielded a movie).
    const MovieList* movies() const { return _playlist.get(); }

  private:
    // Counts a movie that failed to play and tells it once; true when the end is handled here
    // (a round without any movie played stops, a movie looping by itself moves on).
    bool _skipFailedMovie(const CNMovie& failed);
    struct Batch {
        QList<QUrl> urls;
        bool replace;
        bool start;
        bool reportsError;  // as set when the batch was given
        bool arranges;
        Added then;
    };
    // A batch's own error reporting and arrangement while it is added; the present ones after.
    class BatchSettings {
      public:
        BatchSettings(CNPlaylistController& list, const Batch& batch)
            : _list(list),
              _reports(std::exchange(list._reports_error, batch.reportsError)),
              _arranges(std::exchange(list._arranges_batches, batch.arranges)) {}
        ~BatchSettings() {
            _list._reports_error = _reports;
            _list._arranges_batches = _arranges;
        }
        BatchSettings(const BatchSettings&) = delete;
        BatchSettings& operator=(const BatchSettings&) = delete;

      private:
        CNPlaylistController& _list;
        bool _reports;
        bool _arranges;
    };
    using ProbeResult = platform::MovieProber::Result;
    using ProbeResults = std::vector<ProbeResult>;

    // Adds the waiting batches in order until one has to wait for its probes; returns what the
    // first one added answered.
    bool _runBatches();
    // Opens the batch's movies (its network URLs from `probed`, in order) and adds them, then
    // tells the batch's `then`.
    bool _addBatch(const Batch& batch, const ProbeResults& probed);
    bool _addMovies(const Batch& batch, const ProbeResults& probed);
    // The steps of an add: one movie opened (from its probe, when it has one), its failure or
    // sticky error told as the batch asks (null when it is not added); the movies opened put in
    // the list; with no list yet, the Open panel offered (false when the viewer declines).
    std::unique_ptr<CNMovie> _openMovieToAdd(const QUrl& url, const ProbeResult* probe);
    void _takeMovies(MovieList added, const Batch& batch);
    bool _offerOpenPanel(bool nonePlayable);
    // Whether `url` is probed on a worker before its batch is added.
    bool _probesOnWorker(const QUrl& url) const;
    // A large batch of files: its first movie that opens at once, the others from the prober
    // as they come (`_inOrder`); then the end of the batch, with `then` told and, when it ends
    // on a later pass, the batches waiting run.
    bool _opensInOrder(const Batch& batch) const;
    bool _startInOrder(Batch batch);
    void _addProbed(ProbeResults results, bool last);
    // Starts the probes of the files after the first movie (once).
    void _probeRest();
    // A frame of `notification`'s movie was shown: the probes waiting for it start.
    void movieShowsPicture(const platform::Notification& notification);
    void _takeInOrder(MovieList added);
    // Puts `movie` where the list's arrangement places it, the current movie kept current.
    void _insertArranged(std::unique_ptr<CNMovie> movie);
    void _finishInOrder(bool later);
    std::unique_ptr<CNMovie> _openForBatch(const QUrl& url, const ProbeResult* probe);
    void _arrangeURLs(QList<QUrl>& urls) const;
    platform::MovieProber& prober();

    static std::span<const CNLiveSetting<CNPlaylistController>> liveSettingTable();
    CNMovieView* movieView() const;
    void startNewList(bool start);
    QString listDescription() const;

    CNPlaylistHost* _host = nullptr;
    platform::Panels* _panels = nullptr;
    MovieOpener _openMovie;
    bool _opensOnWorkers = true;  // the real opening (no test opener)
    std::unique_ptr<MovieList> _playlist;
    uint32_t _index = kNoIndex;
    bool _finished = false;
    bool _reports_error = true;
    int32_t _looping = kLoopingOff;
    // Movies that failed to play one after the other since a movie last played (or a batch came).
    uint32_t _failuresInRow = 0;
    bool _auto_play = false;
    bool _auto_next = false;
    bool _auto_quit = false;
    std::deque<Batch> _batches;
    bool _adding = false;
    // The large batch being added in order: its URLs (arranged), the next one to open, whether
    // a movie of it is in the list, whether it began a list of its own, whether its probes wait.
    struct InOrder {
        Batch batch;
        qsizetype next = 0;
        bool added = false;
        bool newList = false;
        bool waitsForPicture = false;  // the probes start at the first movie's picture
    };
    std::unique_ptr<InOrder> _inOrder;
    platform::MovieProber::ProbeFunction _probeFunction;
    // Declared after the list: goes first, so no probe result arrives for a list that is gone.
    std::unique_ptr<platform::MovieProber> _prober;
    bool _arranges_batches = true;
    platform::Observers _observers;
};
