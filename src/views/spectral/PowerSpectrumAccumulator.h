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
 * fixed histogram of dB levels, each level then standing for its bucket's centre: an error of at most
 * half a bucket (0.025 dB for N = 512, under 0.05 dB for N = 8192). Levels at the -160 dB floor and
 * levels past the top of the histogram keep their exact values.
 */
class PowerSpectrumAccumulator {
public:
    /** Frame values kept exactly; past this the levels go into the histogram (16M values, 64 MB). */
    static constexpr std::int64_t exactValueLimit = 16'000'000;
    /** The histogram's counts over all bins (32 MB at most). */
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
    /** Width in dB of a histogram bucket; 0 while the values are kept exactly. The error is half of it. */
    double bucketWidth() const { return m_bucketWidth; }

private:
    bool stopped() const { return m_stop && m_stop->load(std::memory_order_relaxed); }
    void addFrame(const float* frame);
    void countBatch();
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
    /**
     * Histogram store: bin-major, m_bucketCount counts per bin. Bucket 0 holds the floor exactly, bucket b
     * the levels in [floor + (b-1)·width, floor + b·width); the last one also every level above, whose
     * exact sum is kept per bin in m_overflowSums.
     */
    std::vector<std::uint32_t> m_histogram;
    std::vector<double> m_overflowSums;
    /** Levels of the last frames, counted a batch at a time and bin after bin. */
    std::vector<float> m_batch;
    std::size_t m_batched = 0;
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
