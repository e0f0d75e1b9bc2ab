#pragma once
// MovieProber: probes the URLs of a batch on worker threads, so that a slow or silent server
// or a large folder never holds up the main thread (the picture, the fades and the keys go on
// meanwhile).
//
// One batch at a time. The results come back on the main thread, on a later pass of the event
// loop, in the batch's order: all together (probe), or as they come, the next ready ones at a
// time (probeInOrder). Giving a batch up (cancel, a new batch, the
// prober's end) stops its probes: a network open stops at its next check, a fraction of a
// second. A probe that does not stop within kGiveUpSeconds (a name lookup, which cannot be
// interrupted) is left to finish on its own; its result is dropped. So quitting never waits on
// a server. Created, used and destroyed on the main thread.

#include "platform/movie/movie_engine.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

class QObject;

namespace platform {

class MovieProber {
  public:
    struct Result {
        MovieProbe probe;
        int error = kMovieNoError;
    };
    using Done = std::function<void(std::vector<Result> results)>;
    // The next results in the batch's order (at least one); `last` with the batch's final ones.
    using Ready = std::function<void(std::vector<Result> results, bool last)>;
    // Probes one URL on a worker; must give up soon after `stop` is requested where it can.
    using ProbeFunction = std::function<int(const QUrl& url, MovieProbe* probe, std::stop_token stop)>;

    // Workers per batch at most.
    static constexpr int kMaxWorkers = 4;
    // Results handed to `ready` at most at a time: the main thread's other events go between.
    static constexpr qsizetype kDeliveryRun = 32;
    // How much the workers. niceness is raised (a probe yields to the movie playing).
    static constexpr int kWorkerNiceness = 10;
    // How long giving a batch up waits for its workers to stop.
    static constexpr double kGiveUpSeconds = 1.0;

    // `probeFunction` (tests) stands in for platform::probeMovie.
    explicit MovieProber(ProbeFunction probeFunction = {});
    ~MovieProber();
    MovieProber(const MovieProber&) = delete;
    MovieProber& operator=(const MovieProber&) = delete;

    // Probes `urls` and calls `done` with one result per URL, in the order given. A batch still
    // being probed is given up first.
    void probe(const QList<QUrl>& urls, Done done);
    // The same, `ready` being called with each run of results that are ready, in order, until
    // the last. The URLs are taken in order, so the first ones answer first. A delivery does
    // not nest: results that become ready while `ready` runs (an alert) come after it returns.
    // `ready` may give the batch up or start another. `workers` (1 to kMaxWorkers) probe at
    // once: several for servers that keep a probe waiting, one for local files, which answer
    // at once and would only take the processor from the movie playing meanwhile.
    void probeInOrder(const QList<QUrl>& urls, Ready ready, int workers = kMaxWorkers);
    bool isBusy() const { return _busy; }
    // Gives up the batch in flight: its `done` (or `ready`) is not called again.
    void cancel();

  private:
    struct Job;
    void deliver();

    ProbeFunction _probeFunction;
    std::shared_ptr<Job> _job;
    Ready _ready;
    bool _delivering = false;           // inside `_ready`
    bool _missedDelivery = false;       // a delivery came meanwhile
    std::unique_ptr<QObject> _context;  // receives the results on the main thread
    bool _busy = false;
};

}  // namespace platform
