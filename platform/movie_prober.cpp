#include "platform/movie_prober.h"

#include <QObject>

#include <algorithm>
#include <atomic>
#include <thread>

namespace platform {

// What the workers of one batch share: the URLs, a result slot per URL, the next URL to take
// and how many are still out. The workers are joined before the job goes.
struct MovieProber::Job {
    QList<QUrl> urls;
    std::vector<Result> results;
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> remaining{0};
    std::vector<std::jthread> workers;

    void stopAndJoin() {
        for (auto& worker : workers) worker.request_stop();
        workers.clear();  // a jthread joins as it goes
    }
};

MovieProber::MovieProber() : _context(std::make_unique<QObject>()) {}

MovieProber::~MovieProber() {
    cancel();
}

void MovieProber::cancel() {
    if (!_job) return;
    _job->stopAndJoin();
    _job.reset();
    _done = nullptr;
    // A delivery already posted for the given-up batch must not arrive.
    _context = std::make_unique<QObject>();
    _busy = false;
}

void MovieProber::probe(const QList<QUrl>& urls, Done done) {
    cancel();
    enterMovies();  // once, on the main thread, before any worker opens
    _job = std::make_unique<Job>();
    _job->urls = urls;
    _job->results.resize(static_cast<size_t>(urls.size()));
    _job->remaining = urls.size();
    _done = std::move(done);
    _busy = true;
    QObject* context = _context.get();
    if (urls.isEmpty()) {
        QMetaObject::invokeMethod(
            context, [this] { finish(); }, Qt::QueuedConnection);
        return;
    }
    const int workers = static_cast<int>(std::min<qsizetype>(urls.size(), kMaxWorkers));
    for (int w = 0; w < workers; ++w) {
        // A worker touches only its job (it reads the URLs, const, and writes its own result
        // slots) and posts to the context; the prober joins the workers before a job goes and
        // replaces the context (dropping a post) when it gives one up.
        _job->workers.emplace_back([job = _job.get(), context, this](std::stop_token stop) {
            for (;;) {
                const qsizetype i = job->next.fetch_add(1);
                if (i >= job->urls.size() || stop.stop_requested()) return;
                Result& r = job->results[static_cast<size_t>(i)];
                r.error = probeMovie(job->urls.at(i), &r.probe, stop);
                if (job->remaining.fetch_sub(1) == 1 && !stop.stop_requested())
                    QMetaObject::invokeMethod(
                        context, [this] { finish(); }, Qt::QueuedConnection);
            }
        });
    }
}

void MovieProber::finish() {
    if (!_job) return;
    _job->stopAndJoin();  // every worker has finished its last URL by now
    std::vector<Result> results = std::move(_job->results);
    _job.reset();
    Done done = std::move(_done);
    _done = nullptr;
    _busy = false;
    if (done) done(std::move(results));
}

}  // namespace platform
