/*
 * Windows and transforms a frame at a time, and derives once, from the window, the two gains that
 * relate its powers to noise and sine levels.
 */
#include "calls/FramePowers.h"

#include "views/spectral/WindowFunction.h"

namespace kolibra {

FramePowers::FramePowers(int fftSize)
    : m_transform(fftSize), m_window(windowCoefficients(WindowKind::Hann, fftSize)) {
    double sum = 0;
    double squares = 0;
    for (const float w : m_window) {
        sum += w;
        squares += double(w) * w;
    }
    const double n = fftSize;
    m_noiseGain = squares / (n * n);
    // A sine's positive-frequency half gives |X| = A × Σw / 2; with Hann's Σw near N / 2, the gain
    // is about 1/16.
    m_sineGain = (sum / (2 * n)) * (sum / (2 * n));
}

void FramePowers::compute(const float* samples, int first, int count, float* out) {
    m_transform.transform(samples, m_window.data());
    m_transform.powers(first, count, out);
}

} // namespace kolibra
