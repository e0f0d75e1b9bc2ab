#include "playlist/shuffle.h"

#include <random>

namespace {

std::mt19937_64& generator() {
    static std::mt19937_64 engine = [] {
        std::random_device entropy;
        std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
        return std::mt19937_64(seed);
    }();
    return engine;
}

}  // namespace

void CNSeedShuffle(uint64_t seed) {
    generator().seed(seed);
}

uint64_t CNShuffleDraw(uint64_t bound) {
    if (bound <= 1) return 0;
    // Rejection sampling: drop the draws of the incomplete last block of `bound` values, so
    // each result is equally likely. Written out (rather than a standard distribution) so a
    // seed gives the same order with every standard library.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    uint64_t r;
    do {
        r = generator()();
    } while (r >= limit);
    return r % bound;
}
