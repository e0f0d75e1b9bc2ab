// The entry times of a subtitle track inside a movie, read from the file alone: SubRip, ASS and
// DVD pictures in Matroska, mov_text in MP4 (whose empty gap samples are not entries), PGS
// pictures without durations (whose clearing display sets end them), and the tracks or files
// that cannot give any.

#include "platform/movie/embedded_subtitle_times.h"

#include "support/rar_writer.h"
#include "support/test_support.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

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

// A PGS stream of display sets (composition and end segments): a picture shown at each
// (start, end), cleared by a composition without objects.
QByteArray pgsStream(const std::vector<std::pair<double, double>>& shown) {
    const auto segment = [](double seconds, char type, const QByteArray& data) {
        QByteArray out("PG");
        char number[4];
        qToBigEndian<quint32>(quint32(seconds * 90000), number);
        out += QByteArray(number, 4) + QByteArray(4, '\0') + type;
        qToBigEndian<quint16>(quint16(data.size()), number);
        return out + QByteArray(number, 2) + data;
    };
    const auto composition = [](bool object) {
        // 320x240, 25 fps, number 1, epoch start, palette 0; one object at (0, 0) or none.
        const QByteArray data = QByteArray::fromHex("014000f0100001800000");
        return object ? data + '\1' + QByteArray(8, '\0') : data + '\0';
    };
    QByteArray out;
    for (const auto& [start, end] : shown) {
        out += segment(start, 0x16, composition(true)) + segment(start, char(0x80), {});
        out += segment(end, 0x16, composition(false)) + segment(end, char(0x80), {});
    }
    return out;
}

TEST(EmbeddedSubtitleTimes, APgsPictureLastsUntilTheDisplaySetThatClearsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(testing_support::writeBytes(dir.filePath("pictures.sup"), pgsStream({{1, 3}, {5, 6.5}})));
    const QString movie = dir.filePath("pgs.mkv");
    QProcess mux;
    mux.start(
        QStringLiteral("ffmpeg"),
        {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=gray:s=320x240:r=25:d=8", "-i",
         dir.filePath("pictures.sup"), "-map", "0", "-map", "1", "-c:v", "mpeg4", "-c:s", "copy", movie});
    ASSERT_TRUE(mux.waitForFinished(120000) && mux.exitCode() == 0)
        << mux.readAllStandardError().toStdString();
    const auto result = EmbeddedSubtitleTimes::read(movie, 1, std::stop_token());
    ASSERT_EQ(result.error, Error::None);
    ASSERT_EQ(result.entries.size(), 2u);
    // Where the track starts is the muxer's choice; the lengths and the gap are the stream's.
    const auto& first = result.entries[0];
    const auto& second = result.entries[1];
    EXPECT_NEAR(first.end - first.start, 2, 0.002);
    EXPECT_NEAR(second.start - first.start, 4, 0.002);
    EXPECT_NEAR(second.end - second.start, 1.5, 0.002);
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
