#pragma once

#include "views/spectral/PowerSpectrum.h"
#include "views/spectral/SpectrumTransform.h"

#include <QStringView>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kolibra {

/**
 * The averaged power spectrum of a block that arrives in pieces: frames at 75 % overlap run across the
 * pieces' boundaries, and each bin keeps the mean of the dB values of its strongest half of the frames.
 * Memory does not grow with the block: up to exactValueLimit frame values are kept and averaged exactly
 * (the same result as computePowerSpectrum over the whole block); a longer block is counted per bin in a
 * fixed histogram of dB levels holding each bucket's count and exact sum, so only the one bucket the
 * strongest half ends in is averaged as a whole, an error below one bucket width (0.01 dB for N = 512,
 * under 0.1 dB for N = 8192).
 */
class PowerSpectrumAccumulator {
public:
    /** Frame values kept exactly; past this the levels go into the histogram (16M values, 64 MB). */
    static constexpr std::int64_t exactValueLimit = 16'000'000;
    /** The histogram's cells over all bins, each a count and a sum (128 MB at most). */
    static constexpr std::int64_t histogramCellLimit = 8'000'000;

    /**
     * `expectedSamples` is the block's length, known before the first piece: it decides between the exact
     * store and the histogram. Throws std::invalid_argument for a size that is not a power of two.
     */
    PowerSpectrumAccumulator(int fftSize, QStringView windowKind, std::int64_t expectedSamples,
                             std::int64_t exactValues = exactValueLimit);

    /** Stops add() between frames once the flag is set, for a computation that was overtaken. */
    void setStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

    /** The next piece of the block. */
    void add(std::span<const float> samples);

    /** N/2 points labelled k·sampleRate/N. A block of at most N samples is one zero-padded frame. */
    std::vector<PowerSpectrumPoint> result(double sampleRate);

    std::int64_t receivedSamples() const { return m_received; }
    std::int64_t frameCount() const { return m_frames; }
    bool isExact() const { return m_histogram.empty(); }
    /** Width in dB of a histogram bucket; 0 while the values are kept exactly. */
    double bucketWidth() const { return m_bucketWidth; }

private:
    struct Bucket {
        double sum = 0.0;
        std::uint32_t count = 0;
    };

    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }
    void addFrame(const float* frame);
    double strongestHalfMean(std::size_t bin, std::int64_t kept, std::vector<float>& scratch) const;

    SpectrumTransform m_transform;
    std::vector<float> m_window;
    std::size_t m_hop;
    std::size_t m_bins;
    /** The received samples from the next frame's start on: always fewer than N. */
    std::vector<float> m_pending;
    std::vector<float> m_frame;
    std::vector<float> m_levels;
    std::int64_t m_received = 0;
    std::int64_t m_frames = 0;
    const std::atomic<bool>* m_stop = nullptr;

    /** Exact store, frame after frame. */
    std::vector<float> m_values;
    /** Histogram store: bin-major, m_bucketCount buckets per bin from the dB floor up. */
    std::vector<Bucket> m_histogram;
    std::size_t m_bucketCount = 0;
    double m_bucketWidth = 0.0;
};

/**
 * The samples a power spectrum analyses from a piece of several channels: `channel`'s own (0 past its
 * end, or when the piece has no such channel), or without a channel the mean of all channels for each
 * index. `count` samples are written to `out`.
 */
void mixForPowerSpectrum(std::span<const std::span<const float>> channels, std::optional<int> channel,
                         std::size_t count, std::vector<float>& out);

} // namespace kolibra
