// The three text readers, one small fixture file per case: what each file gives, entry by
// entry, read through the registry as the movie model reads it.

#include "subtitles_test_support.h"

#include <limits>

using subtitles_test::Entry;
using subtitles_test::SubtitlesTest;

namespace {

struct FormatCase {
    const char* file;
    int32_t type;      // the format the registry picks
    int32_t fpsIndex;  // frame-rate index of the load (MicroDVD)
    std::vector<Entry> entries;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.file;
}

class TextFormats : public SubtitlesTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(TextFormats, ReadsTheFixture) {
    const FormatCase& c = GetParam();
    auto stream = load(c.file, c.fpsIndex);
    ASSERT_TRUE(stream) << "no format read " << c.file;
    EXPECT_EQ(stream->type(), c.type);
    EXPECT_TRUE(stream->isTextBased());
    EXPECT_FALSE(stream->loadFailed());
    EXPECT_EQ(subtitles_test::entriesOf(*stream), c.entries);
}

const QString kLongLine = QString(1500, QLatin1Char('a'));
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    SubRip, TextFormats,
    ::testing::Values(
        FormatCase{"srt_basic.srt", 0, 0, {{1000, 2500, "Hello\nworld"}, {3000, 4000, "Bye"}}},
        // A full stop before the milliseconds reads like the comma; named .txt, such a file is
        // SubRip too (not TMPlayer text "000 --> ...").
        FormatCase{"srt_full_stop.srt", 0, 0, {{1000, 2000, "Full stop"}, {3000, 4000, "Comma"}}},
        FormatCase{"srt_dots.txt", 0, 0, {{1000, 2500, "Dotted"}, {3000, 4000, "Milliseconds"}}},
        // Line ends: carriage returns alone (old Mac files), and a stray one before a CRLF
        // blank line, end lines as line feeds do; inside the text they stay line breaks.
        FormatCase{"srt_cr.srt", 0, 0, {{1000, 2000, "Mac one\rsecond line"}, {3000, 4000, "Mac two"}}},
        FormatCase{"srt_lone_cr.srt", 0, 0, {{1000, 2000, "First"}, {3000, 4000, "Second"}}},
        // A blank line ends the entry only where the next entry (or the end) follows it.
        FormatCase{"srt_blank_inside.srt",
                   0,
                   0,
                   {{1000, 2000, "First part\n\nafter a blank line"},
                    {3000, 4000, "Next"},
                    {5000, 6000, "No index\n\n99"}}},
        // Display coordinates after the times are ignored.
        FormatCase{"srt_coordinates.srt", 0, 0, {{1000, 4000, "Placed"}}},
        // Ends are cut back to the next start, even below their own start; no reordering.
        FormatCase{"srt_overlap.srt",
                   0,
                   0,
                   {{1000, 3000, "First"}, {3000, 2000, "Second"}, {2000, 7000, "Earlier"}}},
        FormatCase{"srt_last_no_blank.srt", 0, 0, {{1000, 2000, "One"}, {3000, 4000, "Last line"}}},
        // A timing line followed by a blank line gives nothing; reading goes on.
        FormatCase{"srt_timing_then_blank.srt", 0, 0, {{3000, 4000, "Kept"}}},
        // Carriage returns stay inside the text; only the ends are trimmed.
        FormatCase{"srt_crlf.srt", 0, 0, {{1000, 2000, "Line one\r\nLine two"}, {3000, 4000, "Padded"}}},
        // A line of spaces is text, not the end of the entry.
        FormatCase{"srt_spaces_line.srt", 0, 0, {{1000, 2000, "Line one\n   \nLine two"}}},
        // Tags and braces stay verbatim; a further timing line is text.
        FormatCase{"srt_tags.srt",
                   0,
                   0,
                   {{1000, 2000,
                     "<i>Hello</i> {\\an8}<font color=\"#ff0000\">red</font> &amp;\n00:00:05,000 --> "
                     "00:00:06,000"}}},
        // A line longer than a piece arrives in pieces, which join up again.
        FormatCase{"srt_long_line.srt", 0, 0, {{1000, 2000, kLongLine}}},
        // Absurd hours saturate instead of overflowing; negative times are kept.
        FormatCase{"srt_absurd.srt", 0, 0, {{kMax, -18000000, "Huge"}, {-18000000, 1000, "Negative"}}},
        // A NUL byte ends a line the way it ends a C string.
        FormatCase{"srt_nul.srt", 0, 0, {{1000, 2000, "BeforeNext line"}}}));

INSTANTIATE_TEST_SUITE_P(
    MicroDVD, TextFormats,
    ::testing::Values(
        // Frame-accurate milliseconds at 25 fps: {10}{35} is 400 to 1400 ms.
        FormatCase{
            "sub_basic.sub", 1, 3, {{0, 400, "Hello"}, {400, 1400, "Hi"}, {49360, 52000, "Frame accurate"}}},
        // {start}{} ends where the next entry starts, or 100 frames later at the end.
        FormatCase{"sub_undefined_end.sub", 1, 3, {{4000, 12000, "Text"}, {12000, 16000, "More"}}},
        FormatCase{"sub_undefined_last.sub", 1, 3, {{2000, 2400, "Before"}, {4000, 8000, "Text"}}},
        FormatCase{"sub_spaces.sub", 1, 3, {{4000, 8000, "Spaced"}}},
        // A frame-rate line is an ordinary entry.
        FormatCase{"sub_fps_line.sub", 1, 3, {{40, 40, "23.976"}, {1000, 2000, "Real"}}},
        // "|" starts a line; of "||" only the first becomes a line feed.
        FormatCase{"sub_pipes.sub", 1, 3, {{0, 2000, "Line one\nLine two"}, {2000, 3000, "A\n|B"}}},
        // Formatting codes go at the start of each line; other braces stay.
        FormatCase{"sub_codes.sub",
                   1,
                   3,
                   {{22440, 26520, "For me, people were\nthe way they were."},
                    {28000, 30000, "Blue"},
                    {32000, 34000, "Keep {braces} and {y:i} here"},
                    {36000, 38000, "{Q:x}Unknown code"}}},
        // Nothing but a line end gives an empty entry; nothing at all (last line) none.
        FormatCase{"sub_empty_text.sub", 1, 3, {{4000, 8000, ""}}},
        FormatCase{"sub_leading_space.sub", 1, 3, {{12000, 16000, "A subtitle line"}}},
        FormatCase{"sub_crlf.sub", 1, 3, {{0, 1000, "Carriage"}, {1000, 2000, "Return"}}},
        FormatCase{"sub_cr.sub", 1, 3, {{1000, 2000, "Mac one\ntwo"}, {3000, 4000, "Mac three"}}},
        // 23.976 fps: 1234 frames are 51468 ms.
        FormatCase{
            "sub_basic.sub", 1, 1, {{0, 417, "Hello"}, {417, 1459, "Hi"}, {51468, 54220, "Frame accurate"}}},
        // Named .txt: TMPlayer refuses it, the probing order finds MicroDVD.
        FormatCase{"microdvd.txt", 1, 3, {{1000, 2000, "MicroDVD named txt"}, {3000, 4000, "Second"}}}));

INSTANTIATE_TEST_SUITE_P(
    TMPlayer, TextFormats,
    ::testing::Values(
        FormatCase{"tmp_basic.txt", 3, 0, {{5000, 9000, "Hello"}, {9000, 12000, "World"}}},
        FormatCase{"tmp_separators.txt", 3, 0, {{60000, 65000, "Equals"}, {65000, 68000, "Space"}}},
        // The two-part form joins its parts into one entry.
        FormatCase{"tmp_two_part.txt", 3, 0, {{5000, 9000, "First\nSecond"}, {9000, 12000, "Third"}}},
        // A first part at the end of the file is dropped.
        FormatCase{"tmp_part1_last.txt", 3, 0, {{5000, 8000, "Only"}}},
        FormatCase{"tmp_pipes.txt", 3, 0, {{5000, 8000, "A\nB"}}},
        // Every end becomes the next start, even an earlier one.
        FormatCase{"tmp_backwards.txt", 3, 0, {{20000, 10000, "Later"}, {10000, 13000, "Earlier"}}},
        // A time whose separator is its line end takes the next line as text.
        FormatCase{"tmp_bare_time.txt", 3, 0, {{5000, 9000, "Whole next line"}, {9000, 12000, "After"}}},
        // A SubRip file named .txt is read as SubRip, with its own times and texts; a TMPlayer
        // file of the same name that holds a SubRip-like line stays TMPlayer.
        FormatCase{"subrip_named.txt", 0, 0, {{1000, 2000, "Text line"}, {3500, 4000, "More text"}}},
        FormatCase{
            "tmp_arrow_text.txt", 3, 0, {{1000, 5000, "Lines -> with arrows"}, {5000, 8000, "01:02"}}}));

// The movie's time scale converts every reader time.
TEST_F(SubtitlesTest, TimesFollowTheMovieTimeScale) {
    auto srt = load("srt_basic.srt", 0, CNSubtitlesOwner(600, 25.0f));
    ASSERT_TRUE(srt);
    EXPECT_EQ(subtitles_test::entriesOf(*srt),
              (std::vector<Entry>{{600, 1500, "Hello\nworld"}, {1800, 2400, "Bye"}}));
    auto sub = load("sub_basic.sub", 3, CNSubtitlesOwner(90000, 25.0f));
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->subtitles()[1]->start(), 36000);  // 400 ms
    EXPECT_EQ(sub->subtitles()[1]->end(), 126000);   // 1400 ms
    auto tmp = load("tmp_basic.txt", 0, CNSubtitlesOwner(600, 25.0f));
    ASSERT_TRUE(tmp);
    EXPECT_EQ(tmp->subtitles()[1]->end(), 7200);  // 9 s + 3 s
}

// MicroDVD with the movie's own rate (index 0), and with a movie that has none.
TEST_F(SubtitlesTest, MicroDVDUsesTheMovieRateForIndexZero) {
    auto stream = load("sub_undefined_end.sub", 0, CNSubtitlesOwner(1000, 50.0f));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->subtitles()[0]->start(), 2000);  // frame 100 at 50 fps
    auto noRate = load("sub_undefined_end.sub", 0, CNSubtitlesOwner(1000, 0.0f));
    ASSERT_TRUE(noRate);
    EXPECT_FLOAT_EQ(noRate->actualFrameRate(0), kCNFallbackFrameRate);
    EXPECT_EQ(noRate->subtitles()[0]->start(), 4170);  // 100 frames at 23.976 fps
}

}  // namespace
