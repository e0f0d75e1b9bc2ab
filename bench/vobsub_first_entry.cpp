// Selecting a VobSub stream: the time from preload (which starts the loading thread) until the
// first entry can be looked up, and the time of the whole load on that thread, for the first
// language of an index; and the decoder alone, on one subpicture and on all of them.
//
// Usage: bench_vobsub_first_entry FILE.idx [benchmark flags]. bench/vobsub_decode.sh makes a
// 2,000-entry pair for it.

#include "settings/user_defaults.h"
#include "platform/core/defaults_store.h"
#include "platform/core/log.h"
#include "subtitles/subtitles.h"
#include "subtitles/vobsub/vobsub_info.h"
#include "subtitles/vobsub/vobsub_packet.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

QString gIndex;

std::shared_ptr<CNSubtitles> firstStream() {
    auto streams = CNSubtitles::subtitlesWithFilePath(gIndex, CNSubtitlesOwner(1000, 25.0f));
    return streams.empty() ? nullptr : streams.front();
}

// preload to the first entry: the thread start, the data file's opening, one subpicture read
// and decoded. The streams are made once, as a movie makes them when it opens.
void BM_FirstEntry(benchmark::State& state) {
    const auto stream = firstStream();
    if (!stream) {
        state.SkipWithError("no VobSub stream");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        stream->preload();
        while (stream->count() == 0) std::this_thread::yield();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        stream->unload();
    }
}

// The whole load on the stream's thread: every subpicture read, decoded and placed (what
// bench/vobsub_decode.sh sets against libavcodec's dvdsub decoder).
void BM_LoadAll(benchmark::State& state) {
    const auto stream = firstStream();
    if (!stream) {
        state.SkipWithError("no VobSub stream");
        return;
    }
    size_t entries = 0;
    for (auto _ : state) {
        stream->preload();
        stream->waitUntilLoaded();
        entries = stream->count();
        stream->unload();
    }
    state.SetLabel(std::to_string(entries) + " entries");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(entries));
}

// One subpicture decoded again and again (the data already read): the decoder alone.
void BM_DecodeSubpicture(benchmark::State& state) {
    const auto info = CNVobSubInfo::infoWithFile(gIndex);
    if (!info || info->streams().empty() || info->streams()[0].subPos().empty()) {
        state.SkipWithError("no subpicture");
        return;
    }
    QFile data(info->subPath());
    if (!data.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no data file");
        return;
    }
    const CNVobSubStreamInfo& language = info->streams()[0];
    const auto packet = CNVobSubPacket::packetWithFile(&data, language.subPos()[0], language.index());
    if (!packet) {
        state.SkipWithError("unreadable subpicture");
        return;
    }
    for (auto _ : state) {
        CNVobSubPacket copy = *packet;
        benchmark::DoNotOptimize(copy.decodePicture(*info));
    }
}

// Every subpicture of the language decoded once (the data already read): the decoder on
// pictures that differ from one to the next, as a load meets them.
void BM_DecodeEverySubpicture(benchmark::State& state) {
    const auto info = CNVobSubInfo::infoWithFile(gIndex);
    if (!info || info->streams().empty()) {
        state.SkipWithError("no language");
        return;
    }
    QFile data(info->subPath());
    if (!data.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no data file");
        return;
    }
    const CNVobSubStreamInfo& language = info->streams()[0];
    std::vector<CNVobSubPacket> packets;
    for (const CNVobSubPos& pos : language.subPos()) {
        if (const auto packet = CNVobSubPacket::packetWithFile(&data, pos, language.index()))
            packets.push_back(*packet);
    }
    for (auto _ : state) {
        for (const CNVobSubPacket& packet : packets) {
            CNVobSubPacket copy = packet;
            benchmark::DoNotOptimize(copy.decodePicture(*info));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(packets.size()));
}

// Turning the index into streams (parsing it), as a movie does when it opens.
void BM_OpenIndex(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(firstStream());
}

BENCHMARK(BM_FirstEntry)->UseManualTime()->Unit(benchmark::kMillisecond);
// The load runs on the stream's thread: its CPU time is the process's (the benchmark's thread
// only waits), beside the wall time.
BENCHMARK(BM_LoadAll)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSubpicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeEverySubpicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenIndex)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.idx [benchmark flags]\n", argv[0]);
        return 2;
    }
    gIndex = QFile::decodeName(argv[1]);
    // Settings in memory only: a benchmark must not touch the user's.
    platform::UserDefaults store{QString()};
    CNUserDefaults::resetForTesting(&store);
    platform::setSystemLogEnabled(false);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CNUserDefaults::resetForTesting(nullptr);
    return 0;
}
