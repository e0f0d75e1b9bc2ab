#include "platform/movie/movie_prober.h"

#include "platform/core/log.h"

#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

// What the workers of one batch share; each worker holds it, so a worker left behind by a
// give-up still has it. The URLs are read (const) and each result slot is written by one
// worker; the results are read on the main thread once every worker is done.
struct MovieProber::Job {
    QList<QUrl> urls;
    std::vector<Result> results;
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> remaining{0};
    std::stop_source stop;
    std::vector<std::thread> workers;

    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;             // workers not yet ended (under mutex)
    QObject* context = nullptr;  // where the last result is announced; null once given up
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
    _done = nullptr;
    // A delivery already posted for the given-up batch must not arrive.
    _context = std::make_unique<QObject>();
    _busy = false;
}

void MovieProber::probe(const QList<QUrl>& urls, Done done) {
    cancel();
    enterMovies();  // once, on the main thread, before any worker opens
    auto job = std::make_shared<Job>();
    job->urls = urls;
    job->results.resize(static_cast<size_t>(urls.size()));
    job->remaining = urls.size();
    job->context = _context.get();
    _job = job;
    _done = std::move(done);
    _busy = true;
    if (urls.isEmpty()) {
        QMetaObject::invokeMethod(
            _context.get(), [this] { finish(); }, Qt::QueuedConnection);
        return;
    }
    const int workers = static_cast<int>(std::min<qsizetype>(urls.size(), kMaxWorkers));
    job->running = workers;
    for (int w = 0; w < workers; ++w) {
        // The posted call runs on the main thread in the prober's context, which the prober
        // replaces (dropping the call) when it gives a batch up.
        job->workers.emplace_back([job, probeFunction = _probeFunction, this] {
            const std::stop_token stop = job->stop.get_token();
            for (;;) {
                const qsizetype i = job->next.fetch_add(1);
                if (i >= job->urls.size() || stop.stop_requested()) break;
                Result& r = job->results[static_cast<size_t>(i)];
                r.error = probeFunction(job->urls.at(i), &r.probe, stop);
                if (job->remaining.fetch_sub(1) == 1) {
                    std::lock_guard lock(job->mutex);
                    if (job->context)
                        QMetaObject::invokeMethod(
                            job->context, [this] { finish(); }, Qt::QueuedConnection);
                }
            }
            std::lock_guard lock(job->mutex);
            --job->running;
            job->idle.notify_all();
        });
    }
}

void MovieProber::finish() {
    if (!_job) return;
    std::shared_ptr<Job> job = std::move(_job);
    for (auto& worker : job->workers) worker.join();  // each has finished its last URL by now
    std::vector<Result> results = std::move(job->results);
    Done done = std::move(_done);
    _done = nullptr;
    _busy = false;
    if (done) done(std::move(results));
}

}  // namespace platform
