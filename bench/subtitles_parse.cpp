// In-process costs of the text subtitles: parse throughput of each reader on a generated
// 50,000-entry file, and one lookup during sequential playback of 100,000 entries.

#include "settings/user_defaults.h"
#include "platform/core/defaults_store.h"
#include "platform/core/log.h"
#include "subtitles/formats/microdvd.h"
#include "subtitles/formats/subrip.h"
#include "subtitles/formats/tmplayer.h"
#include "subtitles/string_encodings.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstdio>

namespace {

// Runs its body once, however many benchmarks call it, and must come before any stream is made.
// The store is static because its address is handed to resetForTesting and has to stay valid after
// this function returns.
void setUp() {
    static const bool done = [] {
        platform::setSystemLogEnabled(false);
        static platform::UserDefaults defaults{QString()};
        CNUserDefaults::resetForTesting(&defaults);
        CNUserDefaults::standardUserDefaults();
        return true;
    }();
    (void)done;
}

// Splits milliseconds into hours, minutes, seconds and thousandths: 3,725,400 with a comma gives
// 01:02:05,400. Hours are not wrapped at 24; the 100,000th entry starts at 66:40:00,000.
QByteArray stamp(int ms, char comma) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d%c%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  comma, ms % 1000);
    return text;
}

// The same entries as bench/make-subtitles.awk writes.
QByteArray generate(const char* format, int n) {
    QByteArray out;
    // With five-digit numbers a plain SubRip entry takes 110 bytes and an italic one 117. One in
    // five is italic, so the mean is 111.4 and 112 per entry avoids regrowing the buffer.
    out.reserve(n * 112);
    char line[256];
    for (int i = 1; i <= n; ++i) {
        // Entries start 2.4 s apart and last 1.8 s, so they never overlap and 600 ms stay empty
        // between them: the first runs from 2400 to 4200.
        const int start = i * 2400, end = start + 1800;
        char second[64];
        std::snprintf(second, sizeof second,
                      i % 5 == 0 ? "<i>and its answer, number %d.</i>" : "and its answer, number %d.", i);
        // Only the first letter of the format counts: s writes SubRip, m MicroDVD, and anything
        // else TMPlayer.
        if (format[0] == 's') {
            std::snprintf(line, sizeof line, "%d\n%s --> %s\nThis is line %d of the dialogue, spoken\n%s\n\n",
                          i, stamp(start, ',').constData(), stamp(end, ',').constData(), i, second);
        } else if (format[0] == 'm') {
            std::snprintf(line, sizeof line, "{%d}{%d}This is line %d of the dialogue, spoken|%s\n",
                          start * 25 / 1000, end * 25 / 1000, i, second);
        } else {
            // The precision of 8 cuts the thousandths off the stamp, so 00:00:02,400 is written as
            // 00:00:02. This format gets a start time and no end time.
            std::snprintf(line, sizeof line, "%.8s:This is line %d of the dialogue, spoken|%s\n",
                          stamp(start, ',').constData(), i, second);
        }
        out.append(line);
    }
    return out;
}

// The text is generated once, outside the timed loop, and each iteration loads it into a new
// stream, so no entries carry over from the iteration before.
void parse(benchmark::State& state, const CNSubtitlesClass& format, const char* kind, uint32_t encoding) {
    setUp();
    const QByteArray data = generate(kind, 50000);
    size_t entries = 0;
    for (auto _ : state) {
        auto stream = format.newStream(QStringLiteral("/bench/generated"), CNSubtitlesOwner(1000, 25.0f));
        stream->loadFromData(data, encoding, 3);
        entries = stream->count();
        benchmark::DoNotOptimize(entries);
        // Freeing the entries is not parsing (it happens when the movie closes).
        state.PauseTiming();
        stream.reset();
        state.ResumeTiming();
    }
    // Checks the count of the last iteration, so a reader that drops or splits entries reports an
    // error instead of a misleading speed.
    if (entries != 50000) state.SkipWithError("wrong number of entries");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data.size());
    state.counters["entries"] = static_cast<double>(entries);
}

void BM_ParseSubRipUTF8(benchmark::State& state) {
    parse(state, CNSubRipSubtitles::formatClass(), "srt", kCNUTF8StringEncoding);
}
// The generated text is plain ASCII, so the three SubRip runs read identical bytes and differ only
// in the encoding they ask for.
void BM_ParseSubRipAutomatic(benchmark::State& state) {
    parse(state, CNSubRipSubtitles::formatClass(), "srt", kCNAutomaticStringEncoding);
}
void BM_ParseSubRipWindows1252(benchmark::State& state) {
    parse(state, CNSubRipSubtitles::formatClass(), "srt", kCNWindowsCP1252StringEncoding);
}
void BM_ParseMicroDVDUTF8(benchmark::State& state) {
    parse(state, CNMicroDVDSubtitles::formatClass(), "microdvd", kCNUTF8StringEncoding);
}
void BM_ParseTMPlayerUTF8(benchmark::State& state) {
    parse(state, CNTMPlayerSubtitles::formatClass(), "tmplayer", kCNUTF8StringEncoding);
}

// Playback at 25 frames per second through 100,000 entries: one lookup per frame.
void BM_SubtitleForTimeSequential(benchmark::State& state) {
    setUp();
    const int n = 100000;
    auto stream = CNSubRipSubtitles::formatClass().newStream(QStringLiteral("/bench/generated"),
                                                             CNSubtitlesOwner(1000, 25.0f));
    stream->loadFromData(generate("srt", n), kCNUTF8StringEncoding, 0);
    // An error set before the loop makes the library skip the iterations, so lookups are not timed
    // on an incomplete stream.
    if (stream->count() != static_cast<size_t>(n)) state.SkipWithError("wrong number of entries");
    // The end of the last entry, 240,001,800 ms, which fits in 32 bits.
    const int32_t last = n * 2400 + 1800;
    int32_t time = 0;
    int64_t shown = 0;
    for (auto _ : state) {
        // 40 ms is one frame at 25 per second, so each entry is found by about 45 lookups in a row
        // and followed by about 15 that fall in the gap. Time returns to 0 after 6,000,045 steps.
        time += 40;
        if (time > last) time = 0;
        if (stream->subtitleForTime(time)) ++shown;
    }
    benchmark::DoNotOptimize(shown);
    // The same counter as the parse benchmarks (the CSV report needs one set of columns).
    state.counters["entries"] = static_cast<double>(stream->count());
}

}  // namespace

BENCHMARK(BM_ParseSubRipUTF8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSubRipAutomatic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSubRipWindows1252)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseMicroDVDUTF8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseTMPlayerUTF8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubtitleForTimeSequential);

BENCHMARK_MAIN();
