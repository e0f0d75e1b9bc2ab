// Opening a batch of movies: what each file of a 200-file batch costs, from the bare probe to
// the playlist's whole batch (movie objects, subtitle search beside each movie, sorting).
//
// Usage: bench_playlist_open FOLDER [benchmark flags]. FOLDER holds the movie files of the
// batch (bench/playlist_open.sh makes 200 of them from the test clips).

#include "platform/core/log.h"
#include "platform/movie/movie_engine.h"
#include "playback/movie.h"
#include "playlist/playlist_controller.h"
#include "settings/keys.h"
#include "settings/user_defaults.h"
#include "subtitles/subtitle_source.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

QList<QUrl> gBatch;

void perFile(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * gBatch.size());
    state.counters["per_file"] =
        benchmark::Counter(static_cast<double>(gBatch.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The movie framework's probe alone (libavformat, headers only where they suffice).
void BM_ProbeBatch(benchmark::State& state) {
    for (auto _ : state) {
        for (const QUrl& url : gBatch) {
            platform::MovieProbe probe;
            benchmark::DoNotOptimize(platform::probeMovie(url, &probe));
        }
    }
    perFile(state);
}

// The search beside each movie looks for the subtitle types; no file of the batch is one, so
// the cost measured is the folder search alone.
class FolderSearchOnly : public CNSubtitleSource {
  public:
    QStringList fileTypes() const override {
        return {QStringLiteral("srt"), QStringLiteral("sub"), QStringLiteral("txt"), QStringLiteral("idx"),
                QStringLiteral("rar")};
    }
    std::vector<std::shared_ptr<CNSubtitles>> subtitlesWithFilePath(const QString&,
                                                                    const CNSubtitlesOwner&) const override {
        return {};
    }
};
const FolderSearchOnly gSubtitleSource;

// One movie object per file, with the search for subtitle files beside it.
void BM_OpenMovies(benchmark::State& state) {
    CNUserDefaults::standardUserDefaults()->setBool(state.range(0) != 0, CNAutoloadSubtitles);
    for (auto _ : state) {
        for (const QUrl& url : gBatch)
            benchmark::DoNotOptimize(CNMovie::movieWithURL(url, true, &gSubtitleSource));
    }
    perFile(state);
}

// The playlist's batch: open, remember the folder, sort, announce.
void BM_PlaylistBatch(benchmark::State& state) {
    CNUserDefaults::standardUserDefaults()->setBool(true, CNAutoloadSubtitles);
    CNPlaylistController playlist(nullptr, nullptr, [](const QUrl& url, int* stickyError) {
        auto movie = CNMovie::movieWithURL(url, true, &gSubtitleSource);
        *stickyError = static_cast<int16_t>(platform::getMoviesStickyError());
        return movie;
    });
    playlist.setReportsError(false);
    for (auto _ : state) benchmark::DoNotOptimize(playlist.addURLs(gBatch, true, false));
    perFile(state);
}

// What the playlist keeps per movie: the heap taken by the batch's movies while they are kept
// (the memory a playlist entry costs, without the process around it).
void BM_PlaylistBatchKept(benchmark::State& state) {
    CNUserDefaults::standardUserDefaults()->setBool(true, CNAutoloadSubtitles);
    double bytes = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        {
            CNPlaylistController playlist(nullptr, nullptr, [](const QUrl& url, int* stickyError) {
                auto movie = CNMovie::movieWithURL(url, true, &gSubtitleSource);
                *stickyError = static_cast<int16_t>(platform::getMoviesStickyError());
                return movie;
            });
            playlist.setReportsError(false);
            playlist.addURLs(gBatch, true, false);
            bytes = static_cast<double>(mallinfo2().uordblks - before) / playlist.count();
        }
    }
    perFile(state);
    // A label, not a counter: every run of a CSV report must have the same counters.
    state.SetLabel(std::to_string(static_cast<long long>(bytes)) + " bytes per movie");
}

BENCHMARK(BM_ProbeBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaylistBatchKept)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMovies)->Arg(0)->Arg(1)->ArgName("subtitles")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaylistBatch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [benchmark flags]\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        gBatch << QUrl::fromLocalFile(folder.absoluteFilePath(name));
    if (gBatch.isEmpty()) {
        std::fprintf(stderr, "%s: no files in %s\n", argv[0], argv[1]);
        return 2;
    }
    // Settings in memory only: a benchmark must not touch the user's.
    platform::UserDefaults store{QString()};
    CNUserDefaults::resetForTesting(&store);
    platform::setSystemLogEnabled(false);
    platform::enterMovies();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CNUserDefaults::resetForTesting(nullptr);
    return 0;
}
