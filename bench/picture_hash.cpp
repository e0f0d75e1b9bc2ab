// SHA-256 throughput on picture-sized messages (86 KB, the mean RGBA size of a subtitle
// picture): one message at a time through libcrypto, and many side by side at each lane
// count this processor runs. cinelle-subtool dump hashes every picture it prints.

#include "platform/digest/digest.h"
#include "platform/digest/sha256_lanes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// One iteration hashes 64 messages of 88,064 bytes, 5,636,096 bytes in all. 64 divides evenly by
// 16, 8 and 4, so each registered lane count gets a whole number of messages per lane.
constexpr std::size_t kMessageSize = 86 * 1024;
constexpr std::size_t kMessages = 64;

const std::vector<std::uint8_t>& message() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(kMessageSize);
        // The shift comes before the cast, so bits 24 to 31 of the product remain: index 1 gives
        // 0x9E, index 2 gives 0x3C. The bytes are the same on every run.
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::uint8_t(i * 2654435761u >> 24);
        return b;
    }();
    return bytes;
}

void BM_Sha256OneAtATime(benchmark::State& state) {
    platform::Sha256 hash;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kMessages; ++i) {
            hash.addData(message().data(), message().size());
            benchmark::DoNotOptimize(hash.result());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMessages * kMessageSize));
}

void BM_Sha256Lanes(benchmark::State& state) {
    const int lanes = int(state.range(0));
    bool supported = false;
    // A lane count missing from supportedLanes() is reported and left before a hasher is made for
    // it.
    for (const int count : platform::Sha256Lanes::supportedLanes()) supported |= count == lanes;
    if (!supported) {
        state.SkipWithError("not on this processor");
        return;
    }
    platform::Sha256Lanes hasher(lanes);
    for (auto _ : state) {
        std::size_t next = 0;
        hasher.run(
            [&](platform::Sha256Lanes::Message& m) {
                // False means there are no more messages; next starts again at 0 in each
                // iteration.
                if (next == kMessages) return false;
                m.tag = next++;
                // Each message's reader owns its offset, so the lanes can read in any
                // interleaving. With a capacity of 65,536 the calls return 65,536, then 22,528,
                // then 0 at the end of the message.
                m.read = [at = std::size_t(0)](std::uint8_t* out, std::size_t capacity) mutable {
                    const std::size_t count = std::min(capacity, kMessageSize - at);
                    std::memcpy(out, message().data() + at, count);
                    at += count;
                    return count;
                };
                return true;
            },
            [](std::size_t, const QByteArray& digest) { benchmark::DoNotOptimize(digest); });
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMessages * kMessageSize));
}

BENCHMARK(BM_Sha256OneAtATime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256Lanes)->Arg(16)->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
