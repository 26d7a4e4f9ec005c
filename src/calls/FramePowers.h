#pragma once

#include "views/spectral/SpectrumTransform.h"

#include <vector>

namespace kolibra {

/**
 * Hann-windowed power spectra of frames, |X[k]|² / N² as the spectrogram's magnitudes squared, through
 * the spectral engine's transform. One instance per thread.
 */
class FramePowers {
public:
    explicit FramePowers(int fftSize);

    int fftSize() const { return m_transform.fftSize(); }
    int binCount() const { return m_transform.binCount(); }

    /** The powers of bins [first, first + count) of the frame of fftSize() samples at `samples`. */
    void compute(const float* samples, int first, int count, float* out);

    /** Σw² / N² of the window: a bin's mean power per unit of white-noise variance. */
    double noiseGain() const { return m_noiseGain; }
    /** A sine of amplitude A on a bin reads A² × sineGain() there. */
    double sineGain() const { return m_sineGain; }

private:
    SpectrumTransform m_transform;
    std::vector<float> m_window;
    double m_noiseGain = 0;
    double m_sineGain = 0;
};

} // namespace kolibra
