#pragma once

#include <QString>
#include <vector>

namespace kolibra {

/** One power spectrum job. */
struct PowerSpectrumRequest {
    int id = 0;
    /** The block analysed; it moves to the worker with the request. */
    std::vector<float> samples;
    /** Hz, only used to label the bins. */
    double sampleRate = 0.0;
    int fftSize = 512;
    QString windowKind;
};

/** One bin of a power spectrum: its frequency k·sampleRate/N and its averaged level. */
struct PowerSpectrumPoint {
    double frequency = 0.0;
    double decibels = 0.0;

    bool operator==(const PowerSpectrumPoint&) const = default;
};

/**
 * The averaged spectrum of a block: frames at 75 % overlap, and for each bin the mean of the dB
 * values of its strongest half of the frames. A block of at most N samples is zero-padded to one
 * frame. Throws std::invalid_argument for a size that is not a power of two.
 */
std::vector<PowerSpectrumPoint> computePowerSpectrum(const PowerSpectrumRequest& request);

} // namespace kolibra
