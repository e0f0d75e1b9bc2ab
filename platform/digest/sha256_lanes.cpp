#include "platform/digest/sha256_lanes.h"

#include <algorithm>
#include <array>
#include <cstring>

// The wide widths use the x86-64 vector instructions; other processors, and builds with
// CINELLE_SIMD off, have the generic and scalar widths only.
#if CINELLE_SIMD_X86
#include <immintrin.h>
#endif

namespace platform {

namespace {

// Bytes a lane reads of its message at a time: 64 blocks, 64 KiB for 16 lanes.
constexpr std::size_t kBufferSize = 4096;
// Room after a message's last bytes for its padding (at most one more block).
constexpr std::size_t kPaddingRoom = 64;
constexpr int kMaxLanes = 16;

constexpr std::array<std::uint32_t, 64> kRounds = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<std::uint32_t, 8> kInitial = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// The lanes' words side by side: element `l` of a vector belongs to lane `l`.
typedef std::uint32_t Lanes16 __attribute__((vector_size(64)));
typedef std::uint32_t Lanes8 __attribute__((vector_size(32)));
typedef std::uint32_t Lanes4 __attribute__((vector_size(16)));

// Rotation to the right by a constant (the compilers make one instruction of it where the
// vector unit has one).
#define CN_ROTR(x, n) (((x) >> (n)) | ((x) << (32 - (n))))

// Round `t`: from round 16 on, the message word it uses is made of earlier ones first (the
// sixteen words kept are those of the last sixteen rounds).
#define CN_ROUND(a, b, c, d, e, f, g, h, t)                                                        \
    do {                                                                                           \
        if ((t) >= 16) {                                                                           \
            const V w15 = w[((t)-15) & 15];                                                        \
            const V w2 = w[((t)-2) & 15];                                                          \
            w[(t)&15] += (CN_ROTR(w15, 7) ^ CN_ROTR(w15, 18) ^ (w15 >> 3)) + w[((t)-7) & 15] +     \
                         (CN_ROTR(w2, 17) ^ CN_ROTR(w2, 19) ^ (w2 >> 10));                         \
        }                                                                                          \
        const V t1 = h + (CN_ROTR(e, 6) ^ CN_ROTR(e, 11) ^ CN_ROTR(e, 25)) + (g ^ (e & (f ^ g))) + \
                     kRounds[std::size_t(t)] + w[(t)&15];                                          \
        d += t1;                                                                                   \
        h = t1 + (CN_ROTR(a, 2) ^ CN_ROTR(a, 13) ^ CN_ROTR(a, 22)) + ((a & b) | (c & (a | b)));    \
    } while (false)

// One 64-byte block of every lane through the compression function: `w` holds the block's
// sixteen message words (and is used up), `h` the eight state words, of every lane side by
// side. Written once and inlined into a function compiled for each vector width (no vector
// crosses a call).
template <typename V>
[[gnu::always_inline]] inline void compressBlock(V* h, V* w) {
    V a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    // Eight rounds at a time, the working variables' roles turning instead of their values.
#pragma GCC unroll 8
    for (int t = 0; t < 64; t += 8) {
        CN_ROUND(a, b, c, d, e, f, g, k, t);
        CN_ROUND(k, a, b, c, d, e, f, g, t + 1);
        CN_ROUND(g, k, a, b, c, d, e, f, t + 2);
        CN_ROUND(f, g, k, a, b, c, d, e, t + 3);
        CN_ROUND(e, f, g, k, a, b, c, d, t + 4);
        CN_ROUND(d, e, f, g, k, a, b, c, t + 5);
        CN_ROUND(c, d, e, f, g, k, a, b, t + 6);
        CN_ROUND(b, c, d, e, f, g, k, a, t + 7);
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += k;
}

#undef CN_ROUND
#undef CN_ROTR

// Runs `blocks` blocks of every lane through the compression function. Lane `l` reads its
// blocks one after the other from `in[l]`; `state` holds the eight state words of every lane,
// word `j` of lane `l` at j * lanes + l.
using Compress = void (*)(std::uint32_t* state, const std::uint8_t* const* in, std::size_t blocks);

#if CINELLE_SIMD_X86

// The wide widths load each lane's block whole, turn the bytes of its words with one shuffle
// and transpose the lanes' blocks in registers into the message words of all lanes. (Gathers
// would read the words directly, but processors patched against data sampling through them run
// them many times slower.)
// (GCC 12 takes the intrinsics' own undefined pass-through values for uninitialised ones.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
__attribute__((target("avx512f,avx512bw"))) void compress16(std::uint32_t* state,
                                                            const std::uint8_t* const* in,
                                                            std::size_t blocks) {
    Lanes16 h[8];
    std::memcpy(h, state, sizeof h);
    const __m512i swap = _mm512_set_epi32(
        0x0c0d0e0f, 0x08090a0b, 0x04050607, 0x00010203, 0x0c0d0e0f, 0x08090a0b, 0x04050607, 0x00010203,
        0x0c0d0e0f, 0x08090a0b, 0x04050607, 0x00010203, 0x0c0d0e0f, 0x08090a0b, 0x04050607, 0x00010203);
    for (std::size_t block = 0; block < blocks; ++block) {
        __m512i r[16];
        for (int l = 0; l < 16; ++l) r[l] = _mm512_shuffle_epi8(_mm512_loadu_si512(in[l] + 64 * block), swap);
        // Pairs of lanes, then fours: u[4g + m] holds in its 128-bit part c word 4c + m of
        // lanes 4g to 4g + 3.
        __m512i t[16];
        for (int j = 0; j < 8; ++j) {
            t[2 * j] = _mm512_unpacklo_epi32(r[2 * j], r[2 * j + 1]);
            t[2 * j + 1] = _mm512_unpackhi_epi32(r[2 * j], r[2 * j + 1]);
        }
        __m512i u[16];
        for (int g = 0; g < 4; ++g) {
            u[4 * g] = _mm512_unpacklo_epi64(t[4 * g], t[4 * g + 2]);
            u[4 * g + 1] = _mm512_unpackhi_epi64(t[4 * g], t[4 * g + 2]);
            u[4 * g + 2] = _mm512_unpacklo_epi64(t[4 * g + 1], t[4 * g + 3]);
            u[4 * g + 3] = _mm512_unpackhi_epi64(t[4 * g + 1], t[4 * g + 3]);
        }
        // Then the 128-bit parts: word 4c + m of all lanes is part c of u[m], u[4 + m], u[8 + m]
        // and u[12 + m].
        Lanes16 w[16];
        for (int m = 0; m < 4; ++m) {
            const __m512i p = _mm512_shuffle_i32x4(u[m], u[4 + m], 0x88);
            const __m512i q = _mm512_shuffle_i32x4(u[m], u[4 + m], 0xdd);
            const __m512i x = _mm512_shuffle_i32x4(u[8 + m], u[12 + m], 0x88);
            const __m512i y = _mm512_shuffle_i32x4(u[8 + m], u[12 + m], 0xdd);
            w[m] = Lanes16(_mm512_shuffle_i32x4(p, x, 0x88));
            w[8 + m] = Lanes16(_mm512_shuffle_i32x4(p, x, 0xdd));
            w[4 + m] = Lanes16(_mm512_shuffle_i32x4(q, y, 0x88));
            w[12 + m] = Lanes16(_mm512_shuffle_i32x4(q, y, 0xdd));
        }
        compressBlock(h, w);
    }
    std::memcpy(state, h, sizeof h);
}

__attribute__((target("avx2"))) void compress8(std::uint32_t* state, const std::uint8_t* const* in,
                                               std::size_t blocks) {
    Lanes8 h[8];
    std::memcpy(h, state, sizeof h);
    const __m256i swap = _mm256_set_epi32(0x0c0d0e0f, 0x08090a0b, 0x04050607, 0x00010203, 0x0c0d0e0f,
                                          0x08090a0b, 0x04050607, 0x00010203);
    for (std::size_t block = 0; block < blocks; ++block) {
        Lanes8 w[16];
        // Each half of the block (words 8 x half on) as an 8 x 8 transpose.
        for (int half = 0; half < 2; ++half) {
            __m256i r[8];
            for (int l = 0; l < 8; ++l) {
                const auto* p = reinterpret_cast<const __m256i*>(in[l] + 64 * block + 32 * half);
                r[l] = _mm256_shuffle_epi8(_mm256_loadu_si256(p), swap);
            }
            __m256i t[8];
            for (int j = 0; j < 4; ++j) {
                t[2 * j] = _mm256_unpacklo_epi32(r[2 * j], r[2 * j + 1]);
                t[2 * j + 1] = _mm256_unpackhi_epi32(r[2 * j], r[2 * j + 1]);
            }
            __m256i u[8];
            for (int g = 0; g < 2; ++g) {
                u[4 * g] = _mm256_unpacklo_epi64(t[4 * g], t[4 * g + 2]);
                u[4 * g + 1] = _mm256_unpackhi_epi64(t[4 * g], t[4 * g + 2]);
                u[4 * g + 2] = _mm256_unpacklo_epi64(t[4 * g + 1], t[4 * g + 3]);
                u[4 * g + 3] = _mm256_unpackhi_epi64(t[4 * g + 1], t[4 * g + 3]);
            }
            for (int m = 0; m < 4; ++m) {
                w[8 * half + m] = Lanes8(_mm256_permute2x128_si256(u[m], u[4 + m], 0x20));
                w[8 * half + 4 + m] = Lanes8(_mm256_permute2x128_si256(u[m], u[4 + m], 0x31));
            }
        }
        compressBlock(h, w);
    }
    std::memcpy(state, h, sizeof h);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif  // CINELLE_SIMD_X86

// The message words of a block, big-endian in the message.
std::uint32_t messageWord(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

void compress4(std::uint32_t* state, const std::uint8_t* const* in, std::size_t blocks) {
    Lanes4 h[8];
    std::memcpy(h, state, sizeof h);
    for (std::size_t block = 0; block < blocks; ++block) {
        // The message words, big-endian in the message, taken lane by lane.
        alignas(16) std::uint32_t words[16][4];
        for (int l = 0; l < 4; ++l) {
            const std::uint8_t* p = in[l] + 64 * block;
            for (int i = 0; i < 16; ++i) words[i][l] = messageWord(p + 4 * i);
        }
        Lanes4 w[16];
        std::memcpy(w, words, sizeof w);
        compressBlock(h, w);
    }
    std::memcpy(state, h, sizeof h);
}

// One lane: the same rounds on plain words.
void compress1(std::uint32_t* state, const std::uint8_t* const* in, std::size_t blocks) {
    for (std::size_t block = 0; block < blocks; ++block) {
        std::uint32_t w[16];
        for (int i = 0; i < 16; ++i) w[i] = messageWord(in[0] + 64 * block + 4 * i);
        compressBlock(state, w);
    }
}

bool runs(int lanes) {
    switch (lanes) {
#if CINELLE_SIMD_X86
        case 16:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
        case 8:
            return __builtin_cpu_supports("avx2");
#endif
        case 4:
        case 1:
            return true;
        default:
            return false;
    }
}

Compress compressOf(int lanes) {
    switch (lanes) {
#if CINELLE_SIMD_X86
        case 16:
            return compress16;
        case 8:
            return compress8;
#endif
        case 4:
            return compress4;
        default:
            return compress1;
    }
}

}  // namespace

struct Sha256Lanes::State {
    struct Lane {
        Reader read;
        std::size_t tag = 0;
        std::uint64_t length = 0;  // bytes read so far
        std::size_t have = 0;      // bytes in the buffer (a multiple of 64)
        std::size_t used = 0;      // of those, bytes hashed
        bool busy = false;         // holds a message
        bool ending = false;       // the buffer holds the message's end and its padding
        std::uint8_t* buffer = nullptr;
    };

    int lanes = 4;
    Compress compress = compress4;
    alignas(64) std::uint32_t words[8 * kMaxLanes] = {};
    std::vector<Lane> lane;
    // The lanes' buffers one after the other, and after them what a free lane hashes
    // meanwhile (its result is dropped).
    std::unique_ptr<std::uint8_t[]> buffers;

    void reset(int l) {
        for (int j = 0; j < 8; ++j) words[j * lanes + l] = kInitial[std::size_t(j)];
    }

    // Reads the lane's next bytes; at the message's end, adds the padding.
    void fill(Lane& one) {
        const std::size_t count = std::min(one.read(one.buffer, kBufferSize), kBufferSize);
        one.length += count;
        one.used = 0;
        one.have = count;
        if (count == kBufferSize) return;
        one.ending = true;
        std::uint8_t* const end = one.buffer + count;
        const std::size_t padded = (count + 9 + 63) / 64 * 64;
        std::memset(end, 0, padded - count);
        end[0] = 0x80;
        const std::uint64_t bits = one.length * 8;
        for (int i = 0; i < 8; ++i) one.buffer[padded - 1 - std::size_t(i)] = std::uint8_t(bits >> (8 * i));
        one.have = padded;
    }

    QByteArray digest(int l) const {
        QByteArray bytes(32, Qt::Uninitialized);
        for (int j = 0; j < 8; ++j) {
            const std::uint32_t word = words[j * lanes + l];
            for (int i = 0; i < 4; ++i) bytes[j * 4 + i] = char(std::uint8_t(word >> (24 - 8 * i)));
        }
        return bytes;
    }
};

std::vector<int> Sha256Lanes::supportedLanes() {
    std::vector<int> counts;
    for (const int lanes : {16, 8, 4, 1}) {
        if (runs(lanes)) counts.push_back(lanes);
    }
    return counts;
}

Sha256Lanes::Sha256Lanes(int lanes) : _state(std::make_unique<State>()) {
    if (!runs(lanes)) lanes = supportedLanes().front();
    _state->lanes = lanes;
    _state->compress = compressOf(lanes);
    _state->lane.resize(std::size_t(lanes));
    constexpr std::size_t kSlot = kBufferSize + kPaddingRoom;
    _state->buffers.reset(new std::uint8_t[kSlot * std::size_t(lanes + 1)]());
    for (std::size_t l = 0; l < std::size_t(lanes); ++l)
        _state->lane[l].buffer = _state->buffers.get() + kSlot * l;
}

Sha256Lanes::~Sha256Lanes() = default;

int Sha256Lanes::lanes() const {
    return _state->lanes;
}

void Sha256Lanes::run(const Next& next, const Done& done) {
    State& s = *_state;
    const std::uint8_t* const idle = s.buffers.get() + (kBufferSize + kPaddingRoom) * std::size_t(s.lanes);
    const std::uint8_t* in[kMaxLanes];
    for (;;) {
        // Free lanes take the next messages there are.
        bool more = true;
        int busy = 0;
        for (int l = 0; l < s.lanes; ++l) {
            State::Lane& one = s.lane[std::size_t(l)];
            while (!one.busy && more) {
                Message message;
                more = next(message);
                if (!more) break;
                one.read = std::move(message.read);
                one.tag = message.tag;
                one.length = 0;
                one.ending = false;
                one.busy = true;
                s.reset(l);
                s.fill(one);
            }
            busy += int(one.busy);
        }
        if (busy == 0) return;

        // As many blocks as every busy lane has read.
        std::size_t blocks = kBufferSize / 64 + 1;
        for (const State::Lane& one : s.lane) {
            if (one.busy) blocks = std::min(blocks, (one.have - one.used) / 64);
        }
        for (int l = 0; l < s.lanes; ++l) {
            const State::Lane& one = s.lane[std::size_t(l)];
            in[l] = one.busy ? one.buffer + one.used : idle;
        }
        s.compress(s.words, in, blocks);

        for (int l = 0; l < s.lanes; ++l) {
            State::Lane& one = s.lane[std::size_t(l)];
            if (!one.busy) continue;
            one.used += blocks * 64;
            if (one.used < one.have) continue;
            if (!one.ending) {
                s.fill(one);
                continue;
            }
            one.busy = false;
            one.read = nullptr;
            done(one.tag, s.digest(l));
        }
    }
}

}  // namespace platform
