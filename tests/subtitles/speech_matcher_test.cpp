// The speech matcher on made-up signals: a film's lines at random-looking times, the
// subtitles of those lines moved and stretched as another release's would be, and what the
// matcher gives back; the FFT it correlates with, against the plain sum.

#include "subtitles/sync/speech_matcher.h"
#include "subtitles/sync/fourier_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double kFilm = 24000.0 / 1001.0;

// `count` lines of 1 to 4 s with gaps of 1 to 8 s, from `first` on.
std::vector<CNTimedInterval> lines(unsigned seed, int count, double first = 5) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> length(1.0, 4.0), gap(1.0, 8.0);
    std::vector<CNTimedInterval> result;
    double t = first;
    for (int i = 0; i < count; ++i) {
        const double l = length(random);
        result.push_back({t, t + l});
        t += l + gap(random);
    }
    return result;
}

// The speech of `spoken`: each line heard but for short pauses between words, plus the
// detector's false alarms (music) in some gaps, over `seconds`.
std::vector<uint8_t> speechOf(const std::vector<CNTimedInterval>& spoken, double seconds, unsigned seed) {
    std::vector<uint8_t> speech(static_cast<size_t>(seconds / kCNSpeechFrameSeconds), 0);
    std::mt19937 random(seed);
    std::bernoulli_distribution pause(0.15), music(0.2);
    for (const auto& line : spoken) {
        for (double t = line.start; t < line.end; t += 0.25) {
            if (pause(random)) continue;
            const auto from = static_cast<size_t>(t / kCNSpeechFrameSeconds);
            const auto to = std::min(static_cast<size_t>(line.end / kCNSpeechFrameSeconds), speech.size());
            for (size_t n = from; n < from + 25 && n < to; ++n) speech[n] = 1;
        }
        if (music(random)) {
            const auto from = static_cast<size_t>((line.end + 0.6) / kCNSpeechFrameSeconds);
            for (size_t n = from; n < from + 50 && n < speech.size(); ++n) speech[n] = 1;
        }
    }
    return speech;
}

// The subtitle file of `spoken` whose times, corrected by (ratio, offset), are the speech's:
// the entries a little longer than the speech at both ends, as subtitles are.
std::vector<CNTimedInterval> fileOf(const std::vector<CNTimedInterval>& spoken, double ratio, double offset) {
    std::vector<CNTimedInterval> file;
    for (const auto& line : spoken)
        file.push_back({(line.start - 0.2 - offset) / ratio, (line.end + 0.2 - offset) / ratio});
    return file;
}

struct MatchCase {
    const char* name;
    double ratio;
    double offset;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << c.name;
}

class SpeechMatcher : public ::testing::TestWithParam<MatchCase> {};

TEST_P(SpeechMatcher, FindsTheRatioAndOffset) {
    const MatchCase& c = GetParam();
    // Half an hour: 24 and 23.976 frames per second part by 1.8 s.
    const auto spoken = lines(7, 250, 80);
    const auto speech = speechOf(spoken, 1900, 11);
    const auto file = fileOf(spoken, c.ratio, c.offset);
    const CNSpeechMatch match = CNMatchSpeech(CNSubtitleSignal(file), speech);
    EXPECT_TRUE(match.matched) << "score " << match.score << ", prominence " << match.prominence;
    EXPECT_NEAR(match.ratio, c.ratio, 1e-9);
    EXPECT_NEAR(match.offset, c.offset, 0.03);
    // Every entry lands where its line is spoken.
    for (size_t i = 0; i < spoken.size(); ++i)
        EXPECT_NEAR(match.corrected(file[i].start), spoken[i].start - 0.2, 0.05) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Releases, SpeechMatcher,
    ::testing::Values(MatchCase{"InTime", 1, 0}, MatchCase{"Late", 1, 2.7}, MatchCase{"Early", 1, -11.3},
                      MatchCase{"AtTheReach", 1, 59.5}, MatchCase{"Pal", 25 / kFilm, 0},
                      MatchCase{"PalLate", 25 / kFilm, 0.31}, MatchCase{"FilmEarly", kFilm / 25, -4.2},
                      MatchCase{"Cinema", 24 / kFilm, 1.5}, MatchCase{"FromCinema", kFilm / 24, 0},
                      MatchCase{"PalFromCinema", 25.0 / 24, -20}, MatchCase{"CinemaFromPal", 24.0 / 25, 8}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SpeechMatcherRefusals, SubtitlesOfAnotherFilmDoNotMatch) {
    const auto spoken = lines(7, 60, 80);
    const auto speech = speechOf(spoken, 700, 11);
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        const CNSpeechMatch match = CNMatchSpeech(CNSubtitleSignal(lines(100 + seed, 60, 3)), speech);
        EXPECT_FALSE(match.matched) << "seed " << seed << ": score " << match.score << ", prominence "
                                    << match.prominence << " at " << match.offset << " s x " << match.ratio;
    }
}

TEST(SpeechMatcherRefusals, NothingToCompare) {
    const auto spoken = lines(7, 20);
    const auto signal = CNSubtitleSignal(spoken);
    EXPECT_FALSE(CNMatchSpeech(signal, {}).matched);
    EXPECT_FALSE(CNMatchSpeech({}, speechOf(spoken, 200, 1)).matched);
    // Silence throughout, and speech throughout: nothing to line up.
    EXPECT_FALSE(CNMatchSpeech(signal, std::vector<uint8_t>(20000, 0)).matched);
    EXPECT_FALSE(CNMatchSpeech(signal, std::vector<uint8_t>(20000, 1)).matched);
}

TEST(SpeechMatcherSignal, FramesOfTheEntries) {
    const std::vector<CNTimedInterval> entries{{0.015, 0.03}, {-1, 0.005}, {0.05, 0.05}, {0.07, 0.091}};
    const std::vector<uint8_t> expected{1, 0, 1, 1, 0, 0, 0, 0, 1, 1};
    EXPECT_EQ(CNSubtitleSignal(entries), expected);
}

TEST(FourierTransform, AgreesWithTheSum) {
    for (size_t length : {2u, 8u, 64u, 1024u}) {
        CNFourierTransform transform(length);
        std::vector<std::complex<double>> data(length), sum(length);
        std::mt19937 random{static_cast<unsigned>(length)};
        std::uniform_real_distribution<double> value(-1, 1);
        for (auto& d : data) d = {value(random), value(random)};
        for (size_t k = 0; k < length; ++k) {
            for (size_t n = 0; n < length; ++n) {
                const double angle = -2 * std::numbers::pi * double(n * k % length) / double(length);
                sum[k] += data[n] * std::complex<double>(std::cos(angle), std::sin(angle));
            }
        }
        auto transformed = data;
        transform.forward(transformed);
        for (size_t k = 0; k < length; ++k) EXPECT_LT(std::abs(transformed[k] - sum[k]), 1e-9) << length;
        transform.inverse(transformed);
        for (size_t n = 0; n < length; ++n) EXPECT_LT(std::abs(transformed[n] - data[n]), 1e-12) << length;
    }
    EXPECT_EQ(CNFourierTransform::lengthFor(0), 2u);
    EXPECT_EQ(CNFourierTransform::lengthFor(1025), 2048u);
}

}  // namespace
