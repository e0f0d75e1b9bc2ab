// The re-timing of text subtitle files: each format's timing lines read and written back with
// every time t made t x ratio + offset, the rest of the file byte for byte.

#include "subtitles/sync/subtitle_retimer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Format = CNSubtitleRetimer::Format;

struct RetimeCase {
    const char* name;
    const char* text;
    double frameRate;
    Format format;
    std::vector<CNTimedInterval> entries;
    double ratio;
    double offset;
    const char* retimed;
};

void PrintTo(const RetimeCase& c, std::ostream* out) {
    *out << c.name;
}

class SubtitleRetimer : public ::testing::TestWithParam<RetimeCase> {};

TEST_P(SubtitleRetimer, ReadsAndRewritesTheTimes) {
    const RetimeCase& c = GetParam();
    const CNSubtitleRetimer retimer(QByteArray(c.text), c.frameRate);
    ASSERT_EQ(retimer.format(), c.format);
    const auto entries = retimer.entries();
    ASSERT_EQ(entries.size(), c.entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_NEAR(entries[i].start, c.entries[i].start, 1e-9) << i;
        EXPECT_NEAR(entries[i].end, c.entries[i].end, 1e-9) << i;
    }
    EXPECT_EQ(retimer.retimed(c.ratio, c.offset).toStdString(), std::string(c.retimed));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SubtitleRetimer,
    ::testing::Values(
        RetimeCase{"SubRip",
                   "1\r\n00:00:01,000 --> 00:00:02,500\r\nH\xe9llo 00:00:09,000\r\n\r\n"
                   "2\r\n01:59:59,990 --> 02:00:00,100 X1:10\r\nBye\r\n",
                   0,
                   Format::SubRip,
                   {{1, 2.5}, {7199.99, 7200.1}},
                   1,
                   2.48,
                   "1\r\n00:00:03,480 --> 00:00:04,980\r\nH\xe9llo 00:00:09,000\r\n\r\n"
                   "2\r\n02:00:02,470 --> 02:00:02,580 X1:10\r\nBye\r\n"},
        RetimeCase{"SubRipBeforeZero",
                   "1\n00:00:01,000 --> 00:00:03,000\nA\n",
                   0,
                   Format::SubRip,
                   {{1, 3}},
                   1,
                   -2,
                   "1\n00:00:00,000 --> 00:00:01,000\nA\n"},
        RetimeCase{
            "WebVTT",
            "WEBVTT\n\n01:02.500 --> 01:04.000 align:start\nA\n\n1:00:00.000 --> 1:00:01.000\nB\n",
            0,
            Format::WebVTT,
            {{62.5, 64}, {3600, 3601}},
            2,
            0,
            "WEBVTT\n\n00:02:05.000 --> 00:02:08.000 align:start\nA\n\n02:00:00.000 --> 02:00:02.000\nB\n"},
        RetimeCase{"ASS",
                   "[Events]\nFormat: Layer, Start, End, Style, Text\n"
                   "Dialogue: 0,0:01:02.50,0:01:04.00,Default,,0,0,0,,Hi, 0:00:01.00\n",
                   0,
                   Format::ASS,
                   {{62.5, 64}},
                   1,
                   -0.25,
                   "[Events]\nFormat: Layer, Start, End, Style, Text\n"
                   "Dialogue: 0,0:01:02.25,0:01:03.75,Default,,0,0,0,,Hi, 0:00:01.00\n"},
        RetimeCase{"MicroDVD",
                   "{1}{1}25.000\n{250}{300}Ten {y:i}seconds\n{500}{}Open\n",
                   25,
                   Format::MicroDVD,
                   {{10, 12}, {20, 25}},
                   25 / (24000.0 / 1001),
                   0,
                   "{1}{1}25.000\n{261}{313}Ten {y:i}seconds\n{521}{}Open\n"},
        RetimeCase{"TMPlayer",
                   "00:00:10:First\n00:00:12=Second\n",
                   0,
                   Format::TMPlayer,
                   {{10, 12}, {12, 17}},
                   1,
                   3,
                   "00:00:13:First\n00:00:15=Second\n"},
        RetimeCase{"NoTimes", "just some text\n", 0, Format::None, {}, 1, 3, "just some text\n"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
