#include "platform/movie/movie_prober.h"

#include "platform/core/log.h"

#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

// What the workers of one batch share; each worker holds it, so a worker left behind by a
// give-up still has it. The URLs are read (const) and each result slot is written by one
// worker, which then marks it finished; the main thread reads a slot once it is marked.
struct MovieProber::Job {
    QList<QUrl> urls;
    std::vector<Result> results;
    std::unique_ptr<std::atomic<bool>[]> finished;
    std::atomic<qsizetype> next{0};
    std::atomic<bool> posted{false};  // a delivery is on its way to the main thread
    qsizetype delivered = 0;          // results handed over (main thread)
    std::stop_source stop;
    std::vector<std::thread> workers;

    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;             // workers not yet ended (under mutex)
    QObject* context = nullptr;  // where deliveries are posted; null once given up
};

MovieProber::MovieProber(ProbeFunction probeFunction)
    : _probeFunction(probeFunction ? std::move(probeFunction) : ProbeFunction(probeMovie)),
      _context(std::make_unique<QObject>()) {}

MovieProber::~MovieProber() {
    cancel();
}

void MovieProber::cancel() {
    if (!_job) return;
    std::shared_ptr<Job> job = std::move(_job);
    job->stop.request_stop();
    bool stopped;
    {
        std::unique_lock lock(job->mutex);
        stopped = job->idle.wait_for(lock, std::chrono::duration<double>(kGiveUpSeconds),
                                     [&] { return job->running == 0; });
        job->context = nullptr;  // no worker announces anything from now on
    }
    for (auto& worker : job->workers) {
        if (stopped) {
            worker.join();
        } else {
            worker.detach();
        }
    }
    if (!stopped) log(QStringLiteral("MovieProber: a network probe that does not stop is left to finish."));
    _ready = nullptr;
    // A delivery already posted for the given-up batch must not arrive.
    _context = std::make_unique<QObject>();
    _busy = false;
}

void MovieProber::probe(const QList<QUrl>& urls, Done done) {
    auto all = std::make_shared<std::vector<Result>>();
    probeInOrder(urls, [all, done = std::move(done)](std::vector<Result> results, bool last) {
        for (Result& r : results) all->push_back(std::move(r));
        if (last && done) done(std::move(*all));
    });
}

void MovieProber::probeInOrder(const QList<QUrl>& urls, Ready ready, int workers) {
    cancel();
    enterMovies();  // once, on the main thread, before any worker opens
    auto job = std::make_shared<Job>();
    job->urls = urls;
    job->results.resize(static_cast<size_t>(urls.size()));
    job->finished = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(urls.size()));
    job->context = _context.get();
    _job = job;
    _ready = std::move(ready);
    _busy = true;
    if (urls.isEmpty()) {
        QMetaObject::invokeMethod(
            _context.get(), [this] { deliver(); }, Qt::QueuedConnection);
        return;
    }
    workers = static_cast<int>(std::min<qsizetype>(urls.size(), std::clamp(workers, 1, kMaxWorkers)));
    job->running = workers;
    for (int w = 0; w < workers; ++w) {
        // The posted call runs on the main thread in the prober's context, which the prober
        // replaces (dropping the call) when it gives a batch up.
        job->workers.emplace_back([job, probeFunction = _probeFunction, this] {
            // Behind the movie that plays meanwhile (its decoding, its picture) for the processor.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()),
                          ::getpriority(PRIO_PROCESS, 0) + kWorkerNiceness);
            const std::stop_token stop = job->stop.get_token();
            for (;;) {
                const qsizetype i = job->next.fetch_add(1);
                if (i >= job->urls.size() || stop.stop_requested()) break;
                Result& r = job->results[static_cast<size_t>(i)];
                r.error = probeFunction(job->urls.at(i), &r.probe, stop);
                job->finished[static_cast<size_t>(i)].store(true);
                // One delivery on its way at a time; it takes whatever is ready when it runs.
                if (job->posted.exchange(true)) continue;
                std::lock_guard lock(job->mutex);
                if (job->context)
                    QMetaObject::invokeMethod(
                        job->context, [this] { deliver(); }, Qt::QueuedConnection);
            }
            std::lock_guard lock(job->mutex);
            --job->running;
            job->idle.notify_all();
        });
    }
}

void MovieProber::deliver() {
    if (!_job) return;
    if (_delivering) {
        // Inside `ready` (an alert's event loop): the delivery running takes these next.
        _missedDelivery = true;
        return;
    }
    _delivering = true;
    for (;;) {
        const std::shared_ptr<Job> job = _job;
        // Reset before looking, so a result finished from now on posts a delivery again.
        job->posted.store(false);
        std::vector<Result> ready;
        const qsizetype count = job->urls.size();
        const qsizetype end = std::min(count, job->delivered + kDeliveryRun);
        while (job->delivered < end && job->finished[static_cast<size_t>(job->delivered)].load())
            ready.push_back(std::move(job->results[static_cast<size_t>(job->delivered++)]));
        const bool last = job->delivered == count;
        if (ready.empty() && !last) break;
        // More ready than one run: the rest on a later pass, after the events waiting now.
        if (!last && job->delivered == end && job->finished[static_cast<size_t>(end)].load() &&
            !job->posted.exchange(true))
            QMetaObject::invokeMethod(
                _context.get(), [this] { deliver(); }, Qt::QueuedConnection);
        Ready deliverTo = _ready;  // `ready` may replace the prober's own
        if (last) {
            for (auto& worker : job->workers) worker.join();  // each has finished its last URL
            _job.reset();
            _ready = nullptr;
            _busy = false;
        }
        deliverTo(std::move(ready), last);
        if (last || _job != job || job->posted.load()) break;
    }
    _delivering = false;
    // A delivery that came while `ready` ran (for a batch it started) is made up for.
    if (std::exchange(_missedDelivery, false) && _job)
        QMetaObject::invokeMethod(
            _context.get(), [this] { deliver(); }, Qt::QueuedConnection);
}

}  // namespace platform
