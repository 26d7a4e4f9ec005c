#pragma once

#include <cmath>
#include <numbers>
#include <vector>

// The textbook transform the engine must agree with: radix-2 decimation in time with the twiddle
// computed by cosine and sine for every butterfly. Kept out of the program on purpose; the tests
// and the benchmark compare FFTW against it.
namespace kolibra::reference {

/** Magnitudes |X[k]| / N of bins 0 to N/2 - 1 of an already windowed frame. */
inline std::vector<double> magnitudes(const std::vector<float>& frame) {
    const std::size_t n = frame.size();
    std::vector<double> re(frame.begin(), frame.end());
    std::vector<double> im(n, 0.0);
    int bits = 0;
    while ((std::size_t{1} << bits) < n)
        ++bits;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t j = 0;
        for (int b = 0; b < bits; ++b)
            j |= ((i >> b) & 1u) << (bits - 1 - b);
        if (j > i) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (std::size_t m = 2; m <= n; m *= 2) {
        for (std::size_t s = 0; s < n; s += m) {
            for (std::size_t k = 0; k < m / 2; ++k) {
                const double theta =
                    -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(m);
                const double wr = std::cos(theta);
                const double wi = std::sin(theta);
                const std::size_t a = s + k;
                const std::size_t b = a + m / 2;
                const double tr = re[b] * wr - im[b] * wi;
                const double ti = re[b] * wi + im[b] * wr;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
    std::vector<double> out(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
        out[k] = std::hypot(re[k], im[k]) / static_cast<double>(n);
    return out;
}

/** max(floorDb, 20·log10(magnitude + epsilon)) in double, the way the levels are defined. */
inline std::vector<double> decibels(const std::vector<double>& magnitudes, double epsilon, double floorDb) {
    std::vector<double> out(magnitudes.size());
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = std::max(floorDb, 20.0 * std::log10(magnitudes[k] + epsilon));
    return out;
}

} // namespace kolibra::reference
