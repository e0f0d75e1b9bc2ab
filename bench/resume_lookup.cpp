// The resume lookup of the watch history: a history of 1,000 movies is written into FOLDER
// (history.sqlite, left there for the reference), then a fresh store is opened on it, as at a
// launch, and asked for movies: the first lookup (it opens the store's reading connection)
// and 1,000 more of movies spread over the history. Prints
//   lookup first_ms=F median_ms=M max_ms=X found=N
// and writes the path and size of every lookup, one "path|size" a line, to FOLDER/lookups.txt.
// Usage: bench_resume_lookup FOLDER

#include "platform/system/history_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMovies = platform::HistoryStore::kKept;

platform::HistoryEntry movie(int i) {
    platform::HistoryEntry entry;
    entry.path =
        QStringLiteral("/home/viewer/Movies/Series %1/Episode %2 of the long name.mkv").arg(i / 20).arg(i);
    entry.size = 700'000'000 + i;
    entry.position = 60.0 + i;
    entry.duration = 2700;
    entry.audioTrack = 1;
    entry.lastPlayed = 1.7e9 + i;
    return entry;
}

double milliseconds(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString file = folder.filePath(QStringLiteral("history.sqlite"));
    {
        platform::HistoryStore writer(file);
        for (int i = 0; i < kMovies; ++i) writer.record(movie(i));
        if (!writer.flush(60)) {
            std::fprintf(stderr, "the history was not written\n");
            return 1;
        }
    }
    QFile lookups(folder.filePath(QStringLiteral("lookups.txt")));
    if (!lookups.open(QIODevice::WriteOnly)) return 1;
    platform::HistoryStore store(file);
    int found = 0;
    QElapsedTimer clock;
    clock.start();
    found += store.find(movie(kMovies / 2).path, movie(kMovies / 2).size) ? 1 : 0;
    const double first = milliseconds(clock);
    std::vector<double> times;
    for (int n = 0; n < kMovies; ++n) {
        const platform::HistoryEntry wanted = movie((n * 7919) % kMovies);
        lookups.write(wanted.path.toUtf8() + '|' + QByteArray::number(wanted.size) + '\n');
        clock.restart();
        found += store.find(wanted.path, wanted.size) ? 1 : 0;
        times.push_back(milliseconds(clock));
    }
    std::sort(times.begin(), times.end());
    std::printf("lookup first_ms=%.3f median_ms=%.4f max_ms=%.3f found=%d\n", first, times[times.size() / 2],
                times.back(), found);
    return found == kMovies + 1 ? 0 : 1;
}
