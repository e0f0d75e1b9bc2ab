#pragma once
// CNFourierTransform: the discrete Fourier transform of complex sequences of one power-of-two
// length, in place (iterative radix 2). It keeps the twiddle factors and the bit-reversal
// order of its length, so one object serves many transforms of that length. The speech
// matcher correlates long on/off signals with it. Any thread; one transform at a time per
// object.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CNFourierTransform {
  public:
    // `length` must be a power of two, at least 2.
    explicit CNFourierTransform(size_t length);

    size_t length() const { return _length; }
    // X[k] = sum x[n] e^(-2 pi i n k / N).
    void forward(std::span<std::complex<double>> data) const;
    // x[n] = 1/N sum X[k] e^(+2 pi i n k / N).
    void inverse(std::span<std::complex<double>> data) const;

    // The smallest power of two at least `count` (and at least 2).
    static size_t lengthFor(size_t count);

  private:
    void transform(std::span<std::complex<double>> data) const;

    size_t _length;
    std::vector<std::complex<double>> _twiddles;  // e^(-2 pi i k / N), k < N/2
    std::vector<uint32_t> _reversed;              // the bit-reversed index of each index
};
