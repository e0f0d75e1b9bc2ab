#pragma once
// The speech matcher: finds the timing of a subtitle stream from the speech of its movie. Both
// are on/off signals of 10 ms frames (kCNSpeechFrameSeconds): a subtitle entry shown or not,
// speech heard or not. The answer is the ratio R and offset S for which the entries' times t,
// corrected to t x R + S, line up best with the speech: for every candidate ratio (the
// frame-rate changes between releases) the subtitle signal is stretched by it and correlated
// with the speech over every offset within the reach, by FFT; the best offset of the best ratio
// wins. Its score is the correlation coefficient of the two signals at that offset; a match
// also needs the peak to stand well above the correlations at the other offsets, so that
// subtitles of another film, which correlate a little anywhere, are not taken for a match.
//
// A pure function: no state, any thread. Memory: two arrays of complex doubles of the next
// power of two above the speech's length plus the reach (32 MiB for two hours).

#include <cstdint>
#include <span>
#include <vector>

// The length of one frame of the signals.
constexpr double kCNSpeechFrameSeconds = 0.01;

// An entry's display time in seconds.
struct CNTimedInterval {
    double start = 0;
    double end = 0;
};

struct CNSpeechMatchOptions {
    // Offsets are looked for between -reach and +reach seconds.
    double maxOffsetSeconds = 60;
    // The ratios tried after 1, most common first (the frame-rate changes 25 <-> 23.976,
    // 24 <-> 23.976, 25 <-> 24, both ways).
    std::vector<double> ratios = defaultRatios();
    // The least correlation coefficient of a match.
    double minimumScore = 0.35;
    // The least height of the peak above the mean of the correlations at every offset, in
    // standard deviations of them.
    double minimumProminence = 4.5;

    static std::vector<double> defaultRatios();
};

struct CNSpeechMatch {
    double offset = 0;      // S, seconds
    double ratio = 1;       // R
    double score = 0;       // the correlation coefficient at the best offset
    double prominence = 0;  // the peak's height in standard deviations
    bool matched = false;   // score and prominence reach the options' minimums

    // An entry's time corrected by the match.
    double corrected(double time) const { return time * ratio + offset; }
};

// The best (R, S) for `subtitles` against `speech` (one value per frame, non-zero: on). The
// speech's length bounds what is compared. Empty or silent signals give no match.
CNSpeechMatch CNMatchSpeech(std::span<const uint8_t> subtitles, std::span<const uint8_t> speech,
                            const CNSpeechMatchOptions& options = {});

// The on/off signal of entries: frame n is on when some entry shows at n x 10 ms. Times below
// 0 are left out; the signal ends with the last entry.
std::vector<uint8_t> CNSubtitleSignal(std::span<const CNTimedInterval> entries);
