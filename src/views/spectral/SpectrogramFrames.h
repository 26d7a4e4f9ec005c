#pragma once

#include "audio/SampleArray.h"

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace kolibra {

/** One spectrogram job: a segment of one channel and the range whose frames are wanted. */
struct SpectrogramRequest {
    int id = 0;
    /** The segment: shared, never copied, and read by the worker. */
    SampleArray samples;
    /** Absolute sample index of samples[0]. */
    std::int64_t segmentStartSample = 0;
    /** The requested range [startSample, endSample), absolute. */
    std::int64_t startSample = 0;
    std::int64_t endSample = 0;
    int fftSize = 512;
    /** Percent, 0 to 95, not necessarily whole. */
    double overlap = 0.0;
    QString windowKind;
};

/**
 * The dB spectra of successive frames. Frame k covers the absolute samples
 * [startSample + k·hopSize, startSample + k·hopSize + fftSize) and is centred on
 * startSample + k·hopSize + fftSize/2; bin b stands for b·sampleRate/fftSize.
 */
struct SpectrogramFrames {
    /** Frame-major: frame k holds the dB of bins 0 to fftSize/2 - 1 at [k·binCount(), (k+1)·binCount()). */
    std::vector<float> frames;
    int hopSize = 1;
    int fftSize = 0;
    std::int64_t startSample = 0;

    int binCount() const { return fftSize / 2; }
    int frameCount() const { return binCount() > 0 ? static_cast<int>(frames.size()) / binCount() : 0; }
    std::span<const float> frame(int k) const {
        return {frames.data() + static_cast<std::size_t>(k) * binCount(),
                static_cast<std::size_t>(binCount())};
    }
};

} // namespace kolibra
