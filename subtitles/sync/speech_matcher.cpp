#include "subtitles/sync/speech_matcher.h"

#include "subtitles/sync/fourier_transform.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>

namespace {

using Complex = std::complex<double>;

// 23.976 frames per second exactly.
constexpr double kFilmRate = 24000.0 / 1001.0;

// An on/off signal over the compared frames, and its mean and the norm of its values less
// the mean: the correlations are those of the centred signals.
struct Signal {
    double ratio = 1;
    std::vector<uint8_t> on;
    double mean = 0;
    double norm = 0;

    double centred(size_t n) const { return (on[n] ? 1.0 : 0.0) - mean; }
};

Signal measured(Signal s) {
    size_t count = 0;
    for (uint8_t v : s.on) count += v ? 1 : 0;
    const auto frames = static_cast<double>(s.on.size());
    if (frames == 0) return s;
    s.mean = static_cast<double>(count) / frames;
    const double on = static_cast<double>(count);
    s.norm = std::sqrt(on * (1 - s.mean) * (1 - s.mean) + (frames - on) * s.mean * s.mean);
    return s;
}

// The subtitle signal as the movie shows it with times multiplied by `ratio`, over `frames`.
Signal stretch(std::span<const uint8_t> subtitles, double ratio, size_t frames) {
    Signal s;
    s.ratio = ratio;
    s.on.resize(frames);
    for (size_t n = 0; n < frames; ++n) {
        const auto source = static_cast<size_t>(std::floor(static_cast<double>(n) / ratio));
        s.on[n] = source < subtitles.size() && subtitles[source] ? 1 : 0;
    }
    return measured(std::move(s));
}

// The halves of the spectrum of a + i b from its values at k and N - k: A[k] and B[k].
std::pair<Complex, Complex> split(Complex zk, Complex zm) {
    const Complex a = (zk + std::conj(zm)) * 0.5;
    const Complex b = (zk - std::conj(zm)) * Complex(0, -0.5);
    return {a, b};
}

// Correlations this close to the peak (3 s) belong to it: the lines' own lengths widen it.
constexpr long kPeakWidth = 300;
// The top of a peak: the correlations within this part of its height above the mean.
constexpr double kPlateau = 0.01;
// How much better than one before it in the list a ratio must score.
constexpr double kRatioMargin = 0.01;

// The best offset of one candidate from its correlations (`at(lag)`, lag in frames), and the
// peak's height above the correlations away from it.
template <class At>
CNSpeechMatch bestOffset(const At& at, long reach, double ratio, double norm) {
    CNSpeechMatch match;
    match.ratio = ratio;
    double best = -HUGE_VAL;
    long bestLag = 0;
    for (long lag = -reach; lag <= reach; ++lag) {
        const double c = at(lag);
        if (c > best) {
            best = c;
            bestLag = lag;
        }
    }
    double sum = 0;
    double squares = 0;
    double count = 0;
    for (long lag = -reach; lag <= reach; ++lag) {
        if (std::abs(lag - bestLag) <= kPeakWidth) continue;
        const double c = at(lag);
        sum += c;
        squares += c * c;
        count += 1;
    }
    const double mean = count > 0 ? sum / count : 0;
    const double deviation = count > 0 ? std::sqrt(std::max(squares / count - mean * mean, 0.0)) : 0;
    // An entry shown longer than its line is spoken correlates as much over a range of offsets
    // (the line anywhere inside it): the middle of the peak's top is the offset.
    const double top = best - kPlateau * (best - mean);
    long first = bestLag;
    long last = bestLag;
    while (first > -reach && at(first - 1) >= top) --first;
    while (last < reach && at(last + 1) >= top) ++last;
    match.offset = static_cast<double>(first + last) / 2 * kCNSpeechFrameSeconds;
    match.score = norm > 0 ? best / norm : 0;
    match.prominence = deviation > 0 ? (best - mean) / deviation : 0;
    return match;
}

// Correlates the speech (spectrum `speech`) with one or two stretched signals at once: their
// sum a + i b goes through one transform, and the correlations come back as the real and the
// imaginary part of one inverse.
class Correlator {
  public:
    Correlator(std::span<const uint8_t> speech, size_t length, long reach)
        : _transform(length), _reach(reach), _frames(speech.size()), _spectrum(length), _work(length) {
        Signal values;
        values.on.assign(speech.begin(), speech.end());
        values = measured(std::move(values));
        _speechNorm = values.norm;
        for (size_t n = 0; n < _frames; ++n) _spectrum[n] = values.centred(n);
        _transform.forward(_spectrum);
    }

    double speechNorm() const { return _speechNorm; }

    // The best offsets of `a` and, when given, `b`.
    std::pair<CNSpeechMatch, std::optional<CNSpeechMatch>> correlate(const Signal& a, const Signal* b) {
        const size_t length = _transform.length();
        std::fill(_work.begin(), _work.end(), Complex());
        for (size_t n = 0; n < _frames; ++n) _work[n] = Complex(a.centred(n), b ? b->centred(n) : 0.0);
        _transform.forward(_work);
        // W = V conj(A) + i V conj(B), written at k and N - k together.
        for (size_t k = 0; k <= length / 2; ++k) {
            const size_t m = (length - k) & (length - 1);
            const auto [ak, bk] = split(_work[k], _work[m]);
            const auto [am, bm] = split(_work[m], _work[k]);
            const Complex i(0, 1);
            _work[k] = _spectrum[k] * std::conj(ak) + i * _spectrum[k] * std::conj(bk);
            _work[m] = _spectrum[m] * std::conj(am) + i * _spectrum[m] * std::conj(bm);
        }
        _transform.inverse(_work);
        const auto index = [length](long lag) { return static_cast<size_t>(lag) & (length - 1); };
        std::pair<CNSpeechMatch, std::optional<CNSpeechMatch>> result;
        result.first = bestOffset([&](long lag) { return _work[index(lag)].real(); }, _reach, a.ratio,
                                  a.norm * _speechNorm);
        if (b) {
            result.second = bestOffset([&](long lag) { return _work[index(lag)].imag(); }, _reach, b->ratio,
                                       b->norm * _speechNorm);
        }
        return result;
    }

  private:
    CNFourierTransform _transform;
    long _reach;
    size_t _frames;
    double _speechNorm = 0;
    std::vector<Complex> _spectrum;
    std::vector<Complex> _work;
};

}  // namespace

std::vector<double> CNSpeechMatchOptions::defaultRatios() {
    return {25.0 / kFilmRate, kFilmRate / 25.0, 24.0 / kFilmRate, kFilmRate / 24.0, 25.0 / 24.0, 24.0 / 25.0};
}

CNSpeechMatch CNMatchSpeech(std::span<const uint8_t> subtitles, std::span<const uint8_t> speech,
                            const CNSpeechMatchOptions& options) {
    if (speech.empty() || subtitles.empty()) return {};
    const long reach = std::max(0L, std::lround(options.maxOffsetSeconds / kCNSpeechFrameSeconds));
    const size_t frames = speech.size();
    Correlator correlator(speech, CNFourierTransform::lengthFor(frames + static_cast<size_t>(reach) + 1),
                          reach);
    if (correlator.speechNorm() <= 0) return {};

    std::vector<double> ratios{1.0};
    for (double r : options.ratios) {
        if (r > 0 && std::find(ratios.begin(), ratios.end(), r) == ratios.end()) ratios.push_back(r);
    }
    // Ratios 0.1 % apart (24 <-> 23.976) correlate about as well over a short film: a ratio
    // later in the list (1 first, then the options' order, the most common change first) wins
    // only when it is clearly better.
    CNSpeechMatch best;
    const auto consider = [&best](const CNSpeechMatch& m) {
        if (m.score > best.score * (1 + kRatioMargin)) best = m;
    };
    for (size_t i = 0; i < ratios.size(); i += 2) {
        const Signal a = stretch(subtitles, ratios[i], frames);
        if (i + 1 < ratios.size()) {
            const Signal b = stretch(subtitles, ratios[i + 1], frames);
            const auto [ma, mb] = correlator.correlate(a, &b);
            consider(ma);
            consider(*mb);
        } else {
            consider(correlator.correlate(a, nullptr).first);
        }
    }
    best.matched = best.score >= options.minimumScore && best.prominence >= options.minimumProminence;
    return best;
}

std::vector<uint8_t> CNSubtitleSignal(std::span<const CNTimedInterval> entries) {
    double last = 0;
    for (const auto& e : entries) last = std::max(last, e.end);
    // A bound against absurd end times (a damaged file): one day.
    constexpr double kLongest = 24 * 3600.0;
    const auto frames = static_cast<size_t>(std::ceil(std::min(last, kLongest) / kCNSpeechFrameSeconds));
    std::vector<uint8_t> signal(frames, 0);
    for (const auto& e : entries) {
        const double start = std::max(e.start, 0.0);
        const double end = std::min(e.end, kLongest);
        if (!(end > start)) continue;
        const auto from = static_cast<size_t>(std::ceil(start / kCNSpeechFrameSeconds));
        const auto to = std::min(frames, static_cast<size_t>(std::floor(end / kCNSpeechFrameSeconds)) + 1);
        for (size_t n = from; n < to; ++n) signal[n] = 1;
    }
    return signal;
}
