#pragma once
// Shuffling the playlist: a uniform Fisher-Yates shuffle over one generator per process.
//
// The generator is seeded once, on first use, from the system's entropy source, so every
// launch gives a different order and every order of n movies is equally likely. Tests fix the
// order with CNSeedShuffle. Main thread only.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Reseeds the process's shuffle generator (tests use this for a repeatable order).
void CNSeedShuffle(uint64_t seed);

// A number drawn uniformly from 0 to bound - 1 (bound > 0), without modulo bias.
uint64_t CNShuffleDraw(uint64_t bound);

// Puts `items` in a uniformly random order. An empty list stays empty.
template <class T>
void CNShuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
        const std::size_t j = static_cast<std::size_t>(CNShuffleDraw(i));
        if (j != i - 1) std::swap(items[i - 1], items[j]);
    }
}
