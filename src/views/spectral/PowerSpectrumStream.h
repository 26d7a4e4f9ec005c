#pragma once

#include "audio/SampleArray.h"
#include "views/spectral/PowerSpectrumAccumulator.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kolibra {

/**
 * One power spectrum computed piece by piece on the power spectrum worker. The caller keeps it to feed
 * the pieces and to cancel it; the accumulator is made and used on the worker thread only.
 */
class PowerSpectrumStream {
public:
    PowerSpectrumStream(std::int64_t expectedSamples, int fftSize, QString windowKind)
        : m_expectedSamples(expectedSamples), m_fftSize(fftSize), m_windowKind(std::move(windowKind)) {}

    /** The pieces still queued are skipped and the running one stops between two frames. */
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    int fftSize() const { return m_fftSize; }

    // Worker side.
    /** Mixes a piece as mixForPowerSpectrum does and adds it; false when the stream was cancelled. */
    bool add(const SampleChannels& channels, std::optional<int> channel, std::int64_t count);
    std::vector<PowerSpectrumPoint> finish(double sampleRate);

private:
    PowerSpectrumAccumulator& accumulator();

    std::int64_t m_expectedSamples;
    int m_fftSize;
    QString m_windowKind;
    std::atomic<bool> m_cancelled{false};
    std::unique_ptr<PowerSpectrumAccumulator> m_accumulator;
    std::vector<float> m_mixed;
};

using PowerSpectrumStreamPtr = std::shared_ptr<PowerSpectrumStream>;

} // namespace kolibra
