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
// Matching stops at the first directive that fails; the result is the number of values read
// until then. The input ends where the view ends (callers cut C-string lines at their NUL).

#include <cstdint>
#include <string_view>

struct CNScanValue {
    int64_t number = 0;     // %d, %x and their long forms, %n
    char character = 0;     // %c (its first character)
    std::string_view word;  // %s, %c
};

// Matches `input` against `pattern`; conversion i (%n included) stores into `values[i]` when
// i < capacity. Returns the count of values read before the first mismatch, %n not counted.
int CNScanPattern(std::string_view input, std::string_view pattern, CNScanValue* values = nullptr,
                  int capacity = 0);

// Whether `c` is white space for the scanner (space, tab, line feed, vertical tab, form feed,
// carriage return).
constexpr bool CNIsScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
