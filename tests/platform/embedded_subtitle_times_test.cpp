// The entry times of a subtitle track inside a movie, read from the file alone: SubRip, ASS and
// DVD pictures in Matroska, mov_text in MP4 (whose empty gap samples are not entries), and the
// tracks or files that cannot give any.

#include "platform/movie/embedded_subtitle_times.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using platform::EmbeddedSubtitleTimes;
using Error = EmbeddedSubtitleTimes::Error;

struct Case {
    const char* file;
    int stream;  // the container's stream index
    Error error;
    std::vector<std::pair<double, double>> entries;
};

TEST(EmbeddedSubtitleTimes, EachTrackGivesTheTimesOfItsEntries) {
    const Case cases[] = {
        {"tracks.mkv", 3, Error::None, {{1, 3}, {5, 7}}},
        {"tracks.mkv", 4, Error::None, {{1, 3}, {3.5, 5.5}}},
        {"tracks.mkv", 5, Error::None, {{1, 2.49}, {4, 5.183}, {7.5, 8.99}}},
        {"movtext.mp4", 1, Error::None, {{1, 3}, {5, 7}}},
        {"tracks.mkv", 1, Error::NoTrack, {}},  // the sound
        {"tracks.mkv", 99, Error::NoTrack, {}},
        {"not_a_movie.mp4", 0, Error::Unreadable, {}},
        {"missing.mkv", 3, Error::Unreadable, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " stream " + std::to_string(c.stream));
        const auto result = EmbeddedSubtitleTimes::read(
            testing_support::mediaPath(QString::fromLatin1(c.file)), c.stream, std::stop_token());
        EXPECT_EQ(result.error, c.error);
        ASSERT_EQ(result.entries.size(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_NEAR(result.entries[i].start, c.entries[i].first, 0.002) << i;
            EXPECT_NEAR(result.entries[i].end, c.entries[i].second, 0.002) << i;
        }
    }
}

TEST(EmbeddedSubtitleTimes, AStopRequestedEndsTheReadWithNothing) {
    std::stop_source stop;
    stop.request_stop();
    const auto result = EmbeddedSubtitleTimes::read(testing_support::mediaPath(QStringLiteral("tracks.mkv")),
                                                    3, stop.get_token());
    EXPECT_EQ(result.error, Error::Cancelled);
    EXPECT_TRUE(result.entries.empty());
}

}  // namespace
