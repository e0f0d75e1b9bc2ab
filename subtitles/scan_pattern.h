#pragma once
// Matching of one line of a subtitle file against a scanf-style pattern, the way the C
// library's sscanf matches it, with 64-bit values and no undefined behaviour on absurd input.
//
// Directives:
//   white space  matches any run of white space in the input, also none;
//   %d %ld %lld  skip white space, read an optionally signed decimal integer (at least one
//                digit); %d saturates at the signed 32-bit range, %ld and %lld at 64 bits;
//   %x %X %lx %llX  the same for hexadecimal, with an optional "0x"; %x yields an unsigned
//                32-bit value (saturated; a minus sign negates modulo 2^32), the long forms
//                an unsigned 64-bit value held in the same bits;
//   %c           one character (or `width` characters), white space not skipped;
//   %s           skip white space, read a word of non-white characters (at most `width`);
//   %n           the number of input characters consumed so far; not counted as a value;
//   %%           skip white space, then a literal "%";
//   any other character must stand in the input exactly.
// A width between "%" and the conversion limits the characters a conversion reads.
// Matching stops at the first directive that fails; the result is the number of values read
// until then. The input ends where the view ends (callers cut C-string lines at their NUL).
//
// Two forms: CNScanPattern<"pattern">(input, ...) takes the pattern apart at compile time and
// matches it without interpretation (for the readers' hot loops); CNScanPattern(input,
// pattern, ...) takes a pattern known only at run time.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

// One conversion's value. Left uninitialised (the readers' arrays are on hot paths); only the
// fields of conversions that were read are set.
struct CNScanValue {
    int64_t number;         // %d, %x and their long forms, %n
    char character;         // %c (its first character)
    const char* wordStart;  // %s, %c
    size_t wordLength;
    std::string_view word() const { return std::string_view(wordStart, wordLength); }
    void setWord(std::string_view w) {
        wordStart = w.data();
        wordLength = w.size();
    }
};

// Whether `c` is white space for the scanner (space, tab, line feed, vertical tab, form feed,
// carriage return).
constexpr bool CNIsScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A pattern taken apart into its directives.
class CNScanFormat {
  public:
    static constexpr int kCapacity = 64;

    enum class Kind : uint8_t { Space, Literal, Percent, Decimal, Hex, Character, Word, Count, Invalid };
    struct Op {
        Kind kind = Kind::Invalid;
        uint8_t longs = 0;   // number of "l" modifiers
        char literal = 0;    // Literal
        uint32_t width = 0;  // 0: none
    };

    constexpr explicit CNScanFormat(std::string_view pattern) {
        size_t p = 0;
        while (p < pattern.size() && _count < kCapacity) {
            Op op;
            const char pc = pattern[p];
            if (CNIsScanSpace(pc)) {
                while (p < pattern.size() && CNIsScanSpace(pattern[p])) ++p;
                op.kind = Kind::Space;
            } else if (pc != '%') {
                op.kind = Kind::Literal;
                op.literal = pc;
                ++p;
            } else if (++p < pattern.size() && pattern[p] == '%') {
                op.kind = Kind::Percent;
                ++p;
            } else {
                while (p < pattern.size() && pattern[p] >= '0' && pattern[p] <= '9') {
                    if (op.width < 100000) op.width = op.width * 10 + static_cast<uint32_t>(pattern[p] - '0');
                    ++p;
                }
                while (p < pattern.size() && pattern[p] == 'l') {
                    ++op.longs;
                    ++p;
                }
                const char conversion = p < pattern.size() ? pattern[p++] : '\0';
                switch (conversion) {
                    case 'd':
                        op.kind = Kind::Decimal;
                        break;
                    case 'x':
                    case 'X':
                        op.kind = Kind::Hex;
                        break;
                    case 'c':
                        op.kind = Kind::Character;
                        break;
                    case 's':
                        op.kind = Kind::Word;
                        break;
                    case 'n':
                        op.kind = Kind::Count;
                        break;
                    default:
                        op.kind = Kind::Invalid;
                        break;
                }
            }
            _ops[_count++] = op;
        }
        _complete = p >= pattern.size();
    }
    // Whether the whole pattern fitted.
    constexpr bool complete() const { return _complete; }
    constexpr int size() const { return _count; }
    constexpr Op op(int i) const { return _ops[i]; }

  private:
    Op _ops[kCapacity] = {};
    int _count = 0;
    bool _complete = false;
};

// A pattern as a template argument: CNScanPattern<"%d:%d">(...).
template <size_t N>
struct CNScanLiteral {
    char text[N]{};
    constexpr CNScanLiteral(const char (&s)[N]) {  // NOLINT(google-explicit-constructor)
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    constexpr std::string_view view() const { return std::string_view(text, N - 1); }
};

namespace cn_scan {

// Where a match stands.
struct State {
    std::string_view input;
    size_t in = 0;
    int count = 0;
    int slot = 0;
    CNScanValue* values = nullptr;
    int capacity = 0;

    [[gnu::always_inline]] void skipSpace() {
        while (in < input.size() && CNIsScanSpace(input[in])) ++in;
    }
    // The value of the next conversion, or nullptr when the caller keeps no more values.
    CNScanValue* next() {
        CNScanValue* target = values && slot < capacity ? &values[slot] : nullptr;
        ++slot;
        return target;
    }
};

inline int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An optionally signed number at `state.in` (at most `width` characters, 0 for any) in base 10
// or 16: its sign and magnitude (saturated at 2^64 - 1). False when there is no digit.
[[gnu::always_inline]] inline bool readNumber(State& state, uint32_t width, int base, bool* negative,
                                              uint64_t* magnitude) {
    const std::string_view input = state.input;
    size_t i = state.in;
    const size_t limit = width == 0 || width > input.size() - i ? input.size() : i + width;
    *negative = false;
    if (i < limit && (input[i] == '+' || input[i] == '-')) {
        *negative = input[i] == '-';
        ++i;
    }
    const size_t digitsStart = i;
    uint64_t value = 0;
    if (base == 10) {
        constexpr uint64_t kLimit = std::numeric_limits<uint64_t>::max() / 10 - 1;
        while (i < limit) {
            const auto digit = static_cast<unsigned>(static_cast<unsigned char>(input[i])) - '0';
            if (digit > 9) break;
            value = value > kLimit ? std::numeric_limits<uint64_t>::max() : value * 10 + digit;
            ++i;
        }
    } else {
        if (i + 2 < limit && input[i] == '0' && (input[i + 1] == 'x' || input[i + 1] == 'X') &&
            hexDigit(input[i + 2]) >= 0) {
            i += 2;
        }
        constexpr uint64_t kLimit = std::numeric_limits<uint64_t>::max() / 16 - 1;
        while (i < limit) {
            const int digit = hexDigit(input[i]);
            if (digit < 0) break;
            value = value > kLimit ? std::numeric_limits<uint64_t>::max()
                                   : value * 16 + static_cast<uint64_t>(digit);
            ++i;
        }
    }
    if (i == digitsStart) return false;
    *magnitude = value;
    state.in = i;
    return true;
}

inline int64_t signedValue(bool negative, uint64_t magnitude, int64_t minimum, int64_t maximum) {
    if (negative) {
        const uint64_t limit = static_cast<uint64_t>(-(minimum + 1)) + 1;  // |minimum| without overflow
        if (magnitude >= limit) return minimum;
        return -static_cast<int64_t>(magnitude);
    }
    if (magnitude > static_cast<uint64_t>(maximum)) return maximum;
    return static_cast<int64_t>(magnitude);
}

// One directive; false when matching stops there. Inlined, so that the unrolled form keeps
// only the code of its own directives.
[[gnu::always_inline]] inline bool step(State& s, CNScanFormat::Kind kind, uint8_t longs, char literal,
                                        uint32_t width) {
    using Kind = CNScanFormat::Kind;
    const size_t n = s.input.size();
    switch (kind) {
        case Kind::Space:
            s.skipSpace();
            return true;
        case Kind::Literal:
            if (s.in >= n || s.input[s.in] != literal) return false;
            ++s.in;
            return true;
        case Kind::Percent:
            s.skipSpace();
            if (s.in >= n || s.input[s.in] != '%') return false;
            ++s.in;
            return true;
        case Kind::Decimal: {
            s.skipSpace();
            bool negative = false;
            uint64_t magnitude = 0;
            if (!readNumber(s, width, 10, &negative, &magnitude)) return false;
            const int64_t value = longs == 0
                                      ? signedValue(negative, magnitude, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max())
                                      : signedValue(negative, magnitude, std::numeric_limits<int64_t>::min(),
                                                    std::numeric_limits<int64_t>::max());
            if (CNScanValue* target = s.next()) target->number = value;
            ++s.count;
            return true;
        }
        case Kind::Hex: {
            s.skipSpace();
            bool negative = false;
            uint64_t magnitude = 0;
            if (!readNumber(s, width, 16, &negative, &magnitude)) return false;
            uint64_t bits;
            if (longs == 0) {
                const uint32_t value =
                    magnitude > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(magnitude);
                bits = negative ? static_cast<uint32_t>(0u - value) : value;
            } else {
                bits = negative ? 0u - magnitude : magnitude;
            }
            if (CNScanValue* target = s.next()) target->number = static_cast<int64_t>(bits);
            ++s.count;
            return true;
        }
        case Kind::Character: {
            const size_t length = width == 0 ? 1 : width;
            if (n - s.in < length) return false;
            if (CNScanValue* target = s.next()) {
                target->character = s.input[s.in];
                target->setWord(s.input.substr(s.in, length));
            }
            s.in += length;
            ++s.count;
            return true;
        }
        case Kind::Word: {
            s.skipSpace();
            if (s.in >= n) return false;
            const size_t start = s.in;
            while (s.in < n && !CNIsScanSpace(s.input[s.in]) && (width == 0 || s.in - start < width)) ++s.in;
            if (CNScanValue* target = s.next()) target->setWord(s.input.substr(start, s.in - start));
            ++s.count;
            return true;
        }
        case Kind::Count:
            if (CNScanValue* target = s.next()) target->number = static_cast<int64_t>(s.in);
            return true;
        case Kind::Invalid:
            return false;
    }
    return false;
}

}  // namespace cn_scan

// Matches `input` against a pattern known at compile time; conversion i (%n included) stores
// into `values[i]` when i < capacity. Returns the count of values read before the first
// mismatch, %n not counted.
template <CNScanLiteral Pattern>
int CNScanPattern(std::string_view input, CNScanValue* values = nullptr, int capacity = 0) {
    static constexpr CNScanFormat kFormat(Pattern.view());
    static_assert(kFormat.complete(), "pattern too long");
    cn_scan::State state{input, 0, 0, 0, values, capacity};
    // Every directive unrolled with its constants, so nothing is interpreted at run time.
    [&state]<size_t... I>(std::index_sequence<I...>) {
        (cn_scan::step(state, kFormat.op(I).kind, kFormat.op(I).longs, kFormat.op(I).literal,
                       kFormat.op(I).width) &&
         ...);
    }
    (std::make_index_sequence<static_cast<size_t>(kFormat.size())>{});
    return state.count;
}

// The same with a pattern known only at run time.
int CNScanPattern(std::string_view input, std::string_view pattern, CNScanValue* values = nullptr,
                  int capacity = 0);
