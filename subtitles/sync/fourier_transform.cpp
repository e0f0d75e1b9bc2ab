#include "subtitles/sync/fourier_transform.h"

#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

CNFourierTransform::CNFourierTransform(size_t length) : _length(length) {
    assert(length >= 2 && (length & (length - 1)) == 0);
    _twiddles.resize(length / 2);
    for (size_t k = 0; k < length / 2; ++k) {
        const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(length);
        _twiddles[k] = {std::cos(angle), std::sin(angle)};
    }
    int bits = 0;
    while ((size_t{1} << bits) < length) ++bits;
    _reversed.resize(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t r = 0;
        for (int b = 0; b < bits; ++b) r |= static_cast<uint32_t>((i >> b) & 1) << (bits - 1 - b);
        _reversed[i] = r;
    }
}

size_t CNFourierTransform::lengthFor(size_t count) {
    size_t length = 2;
    while (length < count) length <<= 1;
    return length;
}

void CNFourierTransform::transform(std::span<std::complex<double>> data) const {
    assert(data.size() == _length);
    for (size_t i = 0; i < _length; ++i) {
        if (i < _reversed[i]) std::swap(data[i], data[_reversed[i]]);
    }
    // The products are written out: std::complex's operator* checks for infinities on every
    // multiplication, which costs more than the butterfly itself.
    double* const d = reinterpret_cast<double*>(data.data());
    const double* const w = reinterpret_cast<const double*>(_twiddles.data());
    for (size_t half = 1; half < _length; half <<= 1) {
        const size_t step = _length / (2 * half);
        for (size_t start = 0; start < _length; start += 2 * half) {
            for (size_t j = 0; j < half; ++j) {
                const double wr = w[2 * j * step];
                const double wi = w[2 * j * step + 1];
                double* const a = d + 2 * (start + j);
                double* const b = d + 2 * (start + j + half);
                const double tr = b[0] * wr - b[1] * wi;
                const double ti = b[0] * wi + b[1] * wr;
                b[0] = a[0] - tr;
                b[1] = a[1] - ti;
                a[0] += tr;
                a[1] += ti;
            }
        }
    }
}

void CNFourierTransform::forward(std::span<std::complex<double>> data) const {
    transform(data);
}

void CNFourierTransform::inverse(std::span<std::complex<double>> data) const {
    for (auto& value : data) value = std::conj(value);
    transform(data);
    const double scale = 1.0 / static_cast<double>(_length);
    for (auto& value : data) value = std::conj(value) * scale;
}
