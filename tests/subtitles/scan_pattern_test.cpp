// The scanf-style matcher the readers use: counts stop at the first mismatch, white space in
// a pattern matches any run (also none), and absurd numbers saturate.

#include "subtitles/scan_pattern.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

struct ScanCase {
    const char* input;
    const char* pattern;
    int count;
    std::vector<int64_t> numbers;  // the first values, as numbers
};

TEST(ScanPattern, CountsAndValues) {
    constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();
    const ScanCase cases[] = {
        {"00:00:01,000 --> 00:00:04,000 X1:100", "%d:%d:%d,%d --> %d:%d:%d,%d", 8, {0, 0, 1, 0, 0, 0, 4, 0}},
        {"00:00:01,000-->00:00:04,000", "%d:%d:%d,%d --> %d:%d:%d,%d", 8, {0, 0, 1, 0, 0, 0, 4, 0}},
        {"00:00:01.000 --> 00:00:04,000", "%d:%d:%d,%d --> %d:%d:%d,%d", 3, {0, 0, 1}},
        {"  +12 -7", "%d %d", 2, {12, -7}},
        {"-", "%d", 0, {}},
        {"", "%d", 0, {}},
        {"{100}{abc}", "{%ld}{%ld}", 1, {100}},
        {"{100}", "{%ld}{}", 1, {100}},
        {" {100}{200}", "{%ld}{%ld}", 0, {}},
        {"{ 100 } { 200 }Text", "{%ld } {%ld }", 2, {100, 200}},
        {"{ 100 }{ 200 }", "{%ld}{%ld}", 1, {100}},
        {"99999999999", "%d", 1, {kIntMax}},
        {"-99999999999", "%d", 1, {kIntMin}},
        {"99999999999999999999999", "%ld", 1, {kLongMax}},
        {"ff,0x10,FFFFFFFFF", "%x,%x,%x", 3, {255, 16, 0xFFFFFFFF}},
        {"80%", "%d%%", 1, {80}},
    };
    for (const ScanCase& c : cases) {
        CNScanValue values[8];
        EXPECT_EQ(CNScanPattern(c.input, c.pattern, values, 8), c.count) << c.input << " / " << c.pattern;
        for (size_t i = 0; i < c.numbers.size(); ++i)
            EXPECT_EQ(values[i].number, c.numbers[i]) << c.input << " #" << i;
    }
}

TEST(ScanPattern, CharacterAndOffset) {
    CNScanValue v[6];
    EXPECT_EQ(CNScanPattern("00:00:05,1=First", "%d:%d:%d,%d%c%n", v, 6), 5);
    EXPECT_EQ(v[3].number, 1);
    EXPECT_EQ(v[4].character, '=');
    EXPECT_EQ(v[5].number, 11);
    // %c takes white space and line ends as they come.
    EXPECT_EQ(CNScanPattern("00:00:05\n", "%d:%d:%d%c%n", v, 5), 4);
    EXPECT_EQ(v[3].character, '\n');
    EXPECT_EQ(v[4].number, 9);
    // Nothing left for %c: the count stops before it.
    EXPECT_EQ(CNScanPattern("00:00:05", "%d:%d:%d%c%n", v, 5), 3);
    EXPECT_EQ(CNScanPattern("  word rest", "%s %s", v, 2), 2);
    EXPECT_EQ(v[0].word, "word");
    EXPECT_EQ(v[1].word, "rest");
    EXPECT_EQ(CNScanPattern("abcdef", "%3s", v, 1), 1);
    EXPECT_EQ(v[0].word, "abc");
}

}  // namespace
