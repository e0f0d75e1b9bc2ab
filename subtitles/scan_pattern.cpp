/*
 * Matches text against a small scanf-like pattern, working on views that need no terminating zero.
 * CNScanPattern walks pattern and input side by side and returns the count so far at the first
 * mismatch. For numbers, readNumber delivers sign and magnitude, and signedValue fits decimal ones
 * into 32 or 64 bits. Decimal values out of range are pinned to the nearest limit, which lets
 * callers add up times without overflow.
 */
#include "subtitles/scan_pattern.h"

#include <cstddef>
#include <limits>

namespace {

constexpr size_t kNoWidth = std::numeric_limits<size_t>::max();

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads an optionally signed number at `*pos` (at most `width` characters) in base 10 or 16.
// On success stores the sign and the magnitude (saturated at 2^64 - 1) and advances `*pos`.
bool readNumber(std::string_view input, size_t* pos, size_t width, int base, bool* negative,
                uint64_t* magnitude) {
    size_t i = *pos;
    // The position must not lie beyond the input, as the subtraction is unsigned. Sign and "0x"
    // count toward the width: width 3 reads "-12" from "-123".
    const size_t limit = width == kNoWidth || width > input.size() - i ? input.size() : i + width;
    *negative = false;
    if (i < limit && (input[i] == '+' || input[i] == '-')) {
        *negative = input[i] == '-';
        ++i;
    }
    // The prefix is skipped only when a hex digit follows; "0xg" reads as the number 0 and stops
    // at the "x".
    if (base == 16 && i + 2 < limit && input[i] == '0' && (input[i + 1] == 'x' || input[i + 1] == 'X') &&
        hexDigit(input[i + 2]) >= 0) {
        i += 2;
    }
    const size_t digitsStart = i;
    uint64_t value = 0;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    while (i < limit) {
        const int digit =
            base == 16 ? hexDigit(input[i]) : (input[i] >= '0' && input[i] <= '9' ? input[i] - '0' : -1);
        if (digit < 0) break;
        const uint64_t b = static_cast<uint64_t>(base);
        const uint64_t d = static_cast<uint64_t>(digit);
        // The test is value * b + d > kMax rearranged so that it cannot overflow. A pinned value
        // stays pinned, and the loop goes on so that the whole number is consumed.
        value = value > (kMax - d) / b ? kMax : value * b + d;
        ++i;
    }
    // A lone sign is no number; `*pos` is still where it was.
    if (i == digitsStart) return false;
    *magnitude = value;
    *pos = i;
    return true;
}

int64_t signedValue(bool negative, uint64_t magnitude, int64_t minimum, int64_t maximum) {
    if (negative) {
        const uint64_t limit = static_cast<uint64_t>(-(minimum + 1)) + 1;  // |minimum| without overflow
        // The equal case has to return here: 2^63 does not fit int64_t, so the negation below
        // could not form the 64-bit minimum.
        if (magnitude >= limit) return minimum;
        return -static_cast<int64_t>(magnitude);
    }
    if (magnitude > static_cast<uint64_t>(maximum)) return maximum;
    return static_cast<int64_t>(magnitude);
}

}  // namespace

int CNScanPattern(std::string_view input, std::string_view pattern, CNScanValue* values, int capacity) {
    size_t in = 0;
    size_t p = 0;
    int count = 0;
    int slot = 0;
    auto skipSpace = [&] {
        while (in < input.size() && CNIsScanSpace(input[in])) ++in;
    };
    auto store = [&]() -> CNScanValue* {
        // The slot advances even without a target, so a call with no array still counts its
        // matches and a short array is not overrun.
        CNScanValue* target = values && slot < capacity ? &values[slot] : nullptr;
        ++slot;
        return target;
    };
    while (p < pattern.size()) {
        const char pc = pattern[p];
        if (CNIsScanSpace(pc)) {
            while (p < pattern.size() && CNIsScanSpace(pattern[p])) ++p;
            // White space in the pattern matches a run of any length in the input, even none, so
            // this step cannot fail.
            skipSpace();
            continue;
        }
        if (pc != '%') {
            // Text after the last conversion does not show in the result: "{%d}" gives 1 for "{5}"
            // and for "{5" alike.
            if (in >= input.size() || input[in] != pc) return count;
            ++in;
            ++p;
            continue;
        }
        ++p;
        if (p < pattern.size() && pattern[p] == '%') {
            skipSpace();
            if (in >= input.size() || input[in] != '%') return count;
            ++in;
            ++p;
            continue;
        }
        size_t width = kNoWidth;
        if (p < pattern.size() && pattern[p] >= '1' && pattern[p] <= '9') {
            width = 0;
            while (p < pattern.size() && pattern[p] >= '0' && pattern[p] <= '9') {
                // Growth stops at six digits, so a long width can neither overflow nor reach
                // kNoWidth.
                if (width < 100000) width = width * 10 + static_cast<size_t>(pattern[p] - '0');
                ++p;
            }
        }
        int longs = 0;
        while (p < pattern.size() && pattern[p] == 'l') {
            ++longs;
            ++p;
        }
        if (p >= pattern.size()) return count;
        const char conversion = pattern[p++];
        switch (conversion) {
            case 'd': {
                skipSpace();
                bool negative = false;
                uint64_t magnitude = 0;
                if (!readNumber(input, &in, width, 10, &negative, &magnitude)) return count;
                // "99999999999" becomes 2147483647 under %d but is kept in full under %ld.
                const int64_t value =
                    longs == 0 ? signedValue(negative, magnitude, std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max())
                               : signedValue(negative, magnitude, std::numeric_limits<int64_t>::min(),
                                             std::numeric_limits<int64_t>::max());
                if (CNScanValue* target = store()) target->number = value;
                ++count;
                break;
            }
            case 'x':
            case 'X': {
                skipSpace();
                bool negative = false;
                uint64_t magnitude = 0;
                if (!readNumber(input, &in, width, 16, &negative, &magnitude)) return count;
                uint64_t bits;
                if (longs == 0) {
                    const uint32_t value =
                        magnitude > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(magnitude);
                    // A minus sign wraps as in unsigned arithmetic: "-1" is stored as 4294967295
                    // under %x and as -1 under %lx.
                    bits = negative ? static_cast<uint32_t>(0u - value) : value;
                } else {
                    bits = negative ? 0u - magnitude : magnitude;
                }
                if (CNScanValue* target = store()) target->number = static_cast<int64_t>(bits);
                ++count;
                break;
            }
            case 'c': {
                const size_t n = width == kNoWidth ? 1 : width;
                // White space is not skipped here, so a space can itself be the character read.
                // With a width, all of its characters must be present.
                if (input.size() - in < n) return count;
                if (CNScanValue* target = store()) {
                    target->character = input[in];
                    // The word is a view into the input and is valid only as long as the input's
                    // bytes are.
                    target->word = input.substr(in, n);
                }
                in += n;
                ++count;
                break;
            }
            case 's': {
                skipSpace();
                if (in >= input.size()) return count;
                const size_t start = in;
                while (in < input.size() && !CNIsScanSpace(input[in]) &&
                       (width == kNoWidth || in - start < width))
                    ++in;
                if (CNScanValue* target = store()) target->word = input.substr(start, in - start);
                ++count;
                break;
            }
            case 'n':
                // Takes a slot without raising the count, so a full match of "%d%n" returns 1 with
                // the offset in values[1].
                if (CNScanValue* target = store()) target->number = static_cast<int64_t>(in);
                break;
            default:
                // An unknown conversion ends the scan just as a mismatch does.
                return count;
        }
    }
    return count;
}
