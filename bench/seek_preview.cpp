// The seek preview's decoder on one movie file: for each time given, a fresh decoder is asked
// for that second and the time until its preview is ready on the main thread is measured (the
// worker opening the file counts for the first; later seconds reuse the open file, as a
// pointer moving over the slider does). Prints one line per time and a summary:
//   preview second=S ms=M
//   previews count=N median_ms=M max_ms=M
// Usage: bench_seek_preview FILE SECOND...

#include "platform/core/log.h"
#include "platform/movie/seek_preview_decoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE SECOND...\n", argv[0]);
        return 2;
    }
    platform::SeekPreviewDecoder decoder;
    decoder.setFile(QString::fromLocal8Bit(argv[1]));
    std::vector<double> times;
    for (int i = 2; i < argc; ++i) {
        const int second = std::atoi(argv[i]);
        QEventLoop loop;
        bool ready = false;
        const auto connection = QObject::connect(&decoder, &platform::SeekPreviewDecoder::previewReady, &loop,
                                                 [&](const QString&, int shown, const QImage& picture) {
                                                     if (shown != second || picture.isNull()) return;
                                                     ready = true;
                                                     loop.quit();
                                                 });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // bounds a failure only
        QElapsedTimer clock;
        clock.start();
        decoder.request(second);
        if (!ready) loop.exec();
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        QObject::disconnect(connection);
        if (!ready) {
            std::fprintf(stderr, "no preview of second %d\n", second);
            return 1;
        }
        std::printf("preview second=%d ms=%.1f\n", second, ms);
        times.push_back(ms);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("previews count=%zu median_ms=%.1f max_ms=%.1f\n", sorted.size(), sorted[sorted.size() / 2],
                sorted.back());
    return 0;
}
