#pragma once
// MovieProber: probes the network URLs of a batch on worker threads, so that a slow or silent
// server never holds up the main thread (the picture, the fades and the keys go on meanwhile).
//
// One batch at a time. The results come back on the main thread, on a later pass of the event
// loop, all together and in the batch's order. Destroying the prober gives up the probes in
// flight (their network opens stop at their next check, a fraction of a second) and waits for
// its workers; a result not yet delivered is dropped. Created, used and destroyed on the main
// thread.

#include "platform/movie_engine.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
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

    // Workers per batch at most.
    static constexpr int kMaxWorkers = 4;

    MovieProber();
    ~MovieProber();
    MovieProber(const MovieProber&) = delete;
    MovieProber& operator=(const MovieProber&) = delete;

    // Probes `urls` and calls `done` with one result per URL, in the order given. A batch still
    // being probed is given up first.
    void probe(const QList<QUrl>& urls, Done done);
    bool isBusy() const { return _busy; }
    // Gives up the batch in flight: its `done` is not called.
    void cancel();

  private:
    struct Job;
    void finish();

    std::unique_ptr<Job> _job;
    Done _done;
    std::unique_ptr<QObject> _context;  // receives the results on the main thread
    bool _busy = false;
};

}  // namespace platform
