#include "subtitles/vobsub/vobsub_run_decoder.h"

#include <algorithm>
#include <cstring>

namespace {

// By the first six bits of a run-length code: its length in bits (16 when they are all zero,
// 12 below 0x4, 8 below 0x10, else 4: a value of 0x4 or more after one nibble, 0x10 after two,
// 0x40 after three), and the shift that leaves its value of the 16 bits that start with it.
constexpr std::array<std::uint8_t, 64> kCodeBits = [] {
    std::array<std::uint8_t, 64> bits{};
    for (int i = 0; i < 64; ++i) bits[std::size_t(i)] = i >= 16 ? 4 : i >= 4 ? 8 : i >= 1 ? 12 : 16;
    return bits;
}();
constexpr std::array<std::uint8_t, 64> kCodeShifts = [] {
    std::array<std::uint8_t, 64> shifts{};
    for (int i = 0; i < 64; ++i) shifts[std::size_t(i)] = std::uint8_t(16 - kCodeBits[std::size_t(i)]);
    return shifts;
}();

// The bits of the first `n` (0..31) pixels of a group.
inline std::uint64_t lowPixels(int n) {
    return (std::uint64_t(1) << (2 * n)) - 1;
}

}  // namespace

// The run-length code at nibble position `at` (counted from the unit's start; 1 to 4 nibbles:
// a value of 0x4 or more after one nibble, 0x10 after two, 0x40 after three), read a nibble at
// a time: its value, -1 when the unit ends inside it, and its nibbles.
CNVobSubRunDecoder::Code CNVobSubRunDecoder::_code(int at) const {
    int value = 0;
    int count = 0;
    do {
        const int byte = (at + count) >> 1;
        if (byte >= _limit) return {-1, count};
        value = (value << 4) | (((at + count) & 1) ? _data[byte] & 0x0F : _data[byte] >> 4);
        ++count;
    } while (count < 4 && value < (count == 1 ? 0x4 : count == 2 ? 0x10 : 0x40));
    return {value, count};
}

// One line being drawn: its field's reader (in bits from the unit's start, and the bits of the
// last read of 8 bytes not taken yet), its row and the group of pixels being drawn (`acc`, the
// group of pixel x: its pixels before x, the bits above them zero; the row in memory holds it
// too).
struct CNVobSubRunDecoder::Pen {
    std::uint8_t* line;
    int x;
    int end;   // the field's end, in nibbles
    int bit;   // the reader's position
    int last;  // the last position a code read from `word` may start at; below bit: read again
    std::uint64_t word;
    std::uint64_t acc;
    int at() const { return bit >> 2; }  // in nibbles
};

namespace {

// A run of `length` pixels with `pen` at x (below w) of a `w`-pixel line: its stores end with
// the line.
template <typename Pen>
[[gnu::always_inline]] inline void drawRun(Pen& p, std::uint64_t pen, int length, int w) {
    const int first = p.x >> 5;
    CNVobSubRunDecoder::storeGroup(p.line + first * 8, p.acc | (pen << (2 * (p.x & 31))));
    const int end = p.x + std::min(length, w - p.x);
    const int last = end >> 5;
    for (int g = first + 1; g <= last; ++g) CNVobSubRunDecoder::storeGroup(p.line + g * 8, pen);
    p.acc = (last != first ? pen : p.acc | (pen << (2 * (p.x & 31)))) & lowPixels(end & 31);
    p.x += length;
}

}  // namespace

void CNVobSubRunDecoder::setCodes(const std::array<std::uint8_t, 4>& codes) {
    if (_made && codes == _codes) return;
    _codes = codes;
    _made = true;
    for (std::size_t v = 0; v < 4; ++v) _pens[v] = spread(codes[v]);
    // By the first byte of the codes: one or two codes of one nibble (runs of 1 to 3 pixels),
    // or one of two nibbles (4 to 15); longer codes are read one at a time.
    std::array<std::uint32_t, 16> single{};
    for (std::size_t q = 4; q < 16; ++q) single[q] = std::uint32_t(_pens[q & 3] & lowPixels(int(q >> 2)));
    for (int i = 0; i < 256; ++i) {
        const int high = i >> 4;
        const int low = i & 15;
        Entry& e = _entries[std::size_t(i)];
        if (high >= 4) {
            e = {single[std::size_t(high)], std::uint16_t(high >> 2), 4};
            if (low >= 4) {
                e.pattern |= single[std::size_t(low)] << (2 * e.pixels);
                e.pixels = std::uint16_t(e.pixels + (low >> 2));
                e.bits = 8;
            }
        } else if (high >= 1) {
            e = {std::uint32_t(_pens[std::size_t(i & 3)] & lowPixels(i >> 2)), std::uint16_t(i >> 2), 8};
        } else {
            e = {0, kLongerCode, 0};
        }
    }
}

// Draws the next code (or two) of `p`'s line: whether the line goes on, is full, or its
// field's data ended (or ran past the unit) first. (`bytes`, `size`, `pens` and `entries` are
// the decoder's, passed as values: read from the decoder, they would be read again after every
// store of pixels, which might have changed them as far as the compiler knows.)
[[gnu::always_inline]] inline CNVobSubRunDecoder::Step CNVobSubRunDecoder::_step(Pen& p, int w,
                                                                                 const std::uint8_t* bytes,
                                                                                 int size,
                                                                                 const std::uint64_t* pens,
                                                                                 const Entry* entries) const {
    if (p.bit > p.last) {
        // The bits of one read of 8 bytes that lie before the field's end (60 from an odd
        // nibble): codes are taken from it while a whole one (16 bits at most) fits.
        const int at = p.at();
        const int inField = std::min(60 - (at & 1) * 4, (p.end - at) * 4);
        if ((at >> 1) + 8 > size || inField < 16) {
            // Near the unit's or the field's end: one code, a nibble at a time.
            const Code code = at < p.end ? _code(at) : Code{-1, 0};
            if (code.value < 0) return kDataEnded;
            p.bit = (at + code.nibbles) * 4;
            p.last = p.bit - 1;
            const bool fill = code.nibbles == 4 && code.value < 0x100;
            drawRun(p, pens[code.value & 3], fill ? w - p.x : code.value >> 2, w);
            return p.x >= w ? kLineDone : kGoOn;
        }
        p.word = qFromBigEndian<std::uint64_t>(bytes + (at >> 1)) << ((at & 1) * 4);
        p.last = p.bit + inField - 16;
    }
    const Entry e = entries[p.word >> 56];
    if (p.x + e.pixels < w) [[likely]] {
        // Short runs that leave the line unfinished: or-ed into the group, what goes past it
        // stored as the next one's start.
        const int n = p.x & 31;
        std::uint8_t* const group = p.line + (p.x >> 5) * 8;
        const std::uint64_t merged = p.acc | (std::uint64_t(e.pattern) << (2 * n));
        const std::uint64_t carry = (std::uint64_t(e.pattern) >> 1) >> (63 - 2 * n);
        storeGroup(group, merged);
        storeGroup(group + 8, carry);
        const int x = p.x + e.pixels;
        p.acc = (x >> 5) != (p.x >> 5) ? carry : merged;
        p.x = x;
        p.word <<= e.bits;
        p.bit += e.bits;
        return kGoOn;
    }
    const auto next = std::uint32_t(p.word >> 48);
    const int length = kCodeBits[next >> 10];
    const int value = int(next >> kCodeShifts[next >> 10]);
    p.word <<= length;
    p.bit += length;
    // Four nibbles below 0x100 end the line.
    drawRun(p, pens[value & 3], length == 16 && next < 0x100 ? w - p.x : value >> 2, w);
    return p.x >= w ? kLineDone : kGoOn;
}

// Draws the lines of `a` and `b` (of the two fields) to their ends, side by side, one code of
// one, then one of the other, so that the processor works on both chains of codes at once: how
// each ended. (Functions of their own, on copies: the pens' values then stay in registers.)
[[gnu::noinline]] std::array<CNVobSubRunDecoder::Step, 2> CNVobSubRunDecoder::_drawTwoLines(Pen& a, Pen& b,
                                                                                            int w) const {
    const std::uint8_t* const bytes = _data;
    const int size = _limit;
    const std::array<std::uint64_t, 4> pens = _pens;
    const Entry* const entries = _entries.data();
    Pen pa = a;
    Pen pb = b;
    Step ra;
    Step rb;
    for (;;) {
        ra = _step(pa, w, bytes, size, pens.data(), entries);
        if (ra != kGoOn) {
            do rb = _step(pb, w, bytes, size, pens.data(), entries);
            while (rb == kGoOn);
            break;
        }
        rb = _step(pb, w, bytes, size, pens.data(), entries);
        if (rb != kGoOn) {
            do ra = _step(pa, w, bytes, size, pens.data(), entries);
            while (ra == kGoOn);
            break;
        }
    }
    a = pa;
    b = pb;
    return {ra, rb};
}

[[gnu::noinline]] CNVobSubRunDecoder::Step CNVobSubRunDecoder::_drawLine(Pen& a, int w) const {
    const std::array<std::uint64_t, 4> pens = _pens;
    Pen pa = a;
    Step r;
    do r = _step(pa, w, _data, _limit, pens.data(), _entries.data());
    while (r == kGoOn);
    a = pa;
    return r;
}

CNVobSubRunDecoder::Fields CNVobSubRunDecoder::draw(std::uint8_t* bits, std::ptrdiff_t stride, int w, int h,
                                                    std::array<int, 2> starts, std::array<int, 2> ends,
                                                    int clearCode) const {
    Fields f{starts, 0, false, 0, 0};
    int x = 0;
    int y = 0;
    auto penAt = [&](int row, std::size_t field) {
        const int at = f.position[field];
        return Pen{bits + stride * row, 0, ends[field], at * 4, at * 4 - 1, 0, 0};
    };
    auto lineDrawn = [&](const Pen& pen, Step step) {
        if (step == kDataEnded) {
            x = pen.x;
            return false;
        }
        const int at = pen.at();
        f.position[std::size_t(f.plane)] = at + (at & 1);
        ++y;
        f.plane = 1 - f.plane;
        x = 0;
        return true;
    };
    while (y < h) {
        Pen first = penAt(y, std::size_t(f.plane));
        if (y + 1 == h) {
            const Step step = _drawLine(first, w);
            if (!lineDrawn(first, step)) break;
            continue;
        }
        Pen second = penAt(y + 1, std::size_t(1 - f.plane));
        const auto [firstStep, secondStep] = _drawTwoLines(first, second, w);
        if (!lineDrawn(first, firstStep) || !lineDrawn(second, secondStep)) break;
    }
    f.cleared = y < h;
    f.clearedRow = y;
    f.clearedColumn = x;
    if (!f.cleared || clearCode < 0) return f;
    // What the data did not reach (and what a line drawn beside one whose field ran out drew).
    const std::uint64_t pen = spread(clearCode);
    std::uint8_t* row = bits + stride * y;
    const int n = x & 31;
    std::uint8_t* group = row + (x >> 5) * 8;
    storeGroup(group, (loadGroup(group) & lowPixels(n)) | (pen << (2 * n)));
    for (group += 8; group + 8 <= row + stride; group += 8) storeGroup(group, pen);
    for (++y; y < h; ++y) {
        row = bits + stride * y;
        for (group = row; group + 8 <= row + stride; group += 8) storeGroup(group, pen);
    }
    return f;
}

void CNVobSubRunDecoder::copyRows(const std::uint8_t* from, std::ptrdiff_t stride, int left, int w, int h,
                                  std::uint8_t* to, int toStride) {
    const int shift = 2 * (left & 31);
    const int groups = (w + 31) / 32;
    const int rowBytes = (w + 3) / 4;
    const auto lastMask = std::uint8_t(w % 4 ? (1u << (2 * (w % 4))) - 1 : 0xFF);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = from + stride * y + (left >> 5) * 8;
        std::uint8_t* out = to + std::ptrdiff_t(toStride) * y;
        for (int g = 0; g < groups; ++g) {
            std::uint64_t v = loadGroup(src + g * 8);
            if (shift) v = (v >> shift) | (loadGroup(src + g * 8 + 8) << (64 - shift));
            storeGroup(out + g * 8, v);  // what lies past the row the next row writes over
        }
        out[rowBytes - 1] &= lastMask;
    }
}
