/*
 * Averages the spectrum of samples arriving in pieces: each bin gets the mean of its strongest
 * half of the frame levels. The constructor picks one of two stores, all levels exactly or a
 * histogram per bin, and an empty m_histogram marks the exact one from then on. add() cuts
 * overlapping frames and carries unfinished samples over in m_pending; addFrame() stores each
 * frame's levels, in histogram mode through a batch that countBatch() empties. result() belongs
 * after the last add(). A separate function picks or mixes the channels into one signal.
 */
#include "views/spectral/PowerSpectrumAccumulator.h"

#include "views/spectral/WindowFunction.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace kolibra {

namespace {
constexpr double powerEpsilon = 1e-12;
constexpr float powerFloorDb = -160.0f;
/** Levels above this (a magnitude of 10, far past full scale) share the top bucket, whose sum stays exact. */
constexpr double histogramTopDb = 20.0;
constexpr double finestBucketDb = 0.05;
constexpr std::size_t batchFrames = 256;

// Up to one frame of samples counts as a single padded frame. 2048 samples with size 512 and hop
// 128 give 1536 / 128 + 1 = 13.
std::int64_t expectedFrames(std::int64_t samples, std::int64_t size, std::int64_t hop) {
    return samples <= size ? 1 : (samples - size) / hop + 1;
}
} // namespace

// The hop is at least 1 because a size below 4 would make it 0 and add() would never advance.
// Members initialise in declaration order, so m_bins must be declared after m_transform and before
// m_levels.
PowerSpectrumAccumulator::PowerSpectrumAccumulator(int fftSize, QStringView windowKind,
                                                   std::int64_t expectedSamples, std::int64_t exactValues)
    : m_transform(fftSize), m_window(windowCoefficients(windowKindFromName(windowKind), fftSize)),
      m_hop(static_cast<std::size_t>(std::max(1, fftSize / 4))),
      m_bins(static_cast<std::size_t>(m_transform.binCount())), m_frame(static_cast<std::size_t>(fftSize)),
      m_levels(m_bins) {
    m_pending.reserve(static_cast<std::size_t>(fftSize));
    const std::int64_t frames =
        expectedFrames(std::max<std::int64_t>(0, expectedSamples), fftSize, static_cast<std::int64_t>(m_hop));
    // Decided once from the expected length: 13 frames of 256 bins need 3328 values. A longer
    // input than expected does not switch stores, m_values just grows.
    if (m_bins == 0 || frames * static_cast<std::int64_t>(m_bins) <= exactValues) {
        m_values.reserve(static_cast<std::size_t>(frames) * m_bins);
        return;
    }
    const double span = histogramTopDb - powerFloorDb;
    const auto affordable = static_cast<std::size_t>(histogramCellLimit) / m_bins;
    // Between 3 buckets (floor, one regular, overflow) and 180 / 0.05 + 2 = 3602, as far as the
    // cell limit allows.
    m_bucketCount =
        std::clamp<std::size_t>(affordable, 3, static_cast<std::size_t>(span / finestBucketDb) + 2);
    // The floor and overflow buckets take no part of the span: 1802 buckets give 180 / 1800 = 0.1
    // dB.
    m_bucketWidth = span / static_cast<double>(m_bucketCount - 2);
    m_histogram.resize(m_bucketCount * m_bins);
    m_overflowSums.resize(m_bins);
    m_batch.resize(batchFrames * m_bins);
}

void PowerSpectrumAccumulator::add(std::span<const float> samples) {
    const std::size_t size = m_frame.size();
    std::size_t next = 0; // index in `samples` of the next frame's start once m_pending is used up
    // Frames that begin in the samples held back from the previous piece.
    while (!m_pending.empty() && m_pending.size() + samples.size() >= size) {
        if (stopped()) {
            return;
        }
        // m_pending stays shorter than a frame, so the piece supplies at least one sample. With
        // size 8, hop 2 and 7 samples held, a long enough piece gives frames with 7, 5, 3 and 1
        // held samples; the last hop then passes the held ones and next becomes 1.
        std::copy(m_pending.begin(), m_pending.end(), m_frame.begin());
        std::copy_n(samples.begin(), size - m_pending.size(),
                    m_frame.begin() + std::ptrdiff_t(m_pending.size()));
        addFrame(m_frame.data());
        if (m_hop < m_pending.size()) {
            m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(m_hop));
        } else {
            next = m_hop - m_pending.size();
            m_pending.clear();
        }
    }
    m_received += static_cast<std::int64_t>(samples.size());
    // Samples still held mean the piece could not complete another frame, so all of it is kept.
    if (!m_pending.empty()) {
        m_pending.insert(m_pending.end(), samples.begin(), samples.end());
        return;
    }
    for (; next + size <= samples.size(); next += m_hop) {
        if (stopped()) {
            return;
        }
        addFrame(samples.data() + next);
    }
    // Keeps everything from the next frame's start. 10 samples with size 8 and hop 2 give frames
    // at 0 and 2, and the 6 samples from 4 on are held.
    m_pending.assign(samples.begin() + std::ptrdiff_t(std::min(next, samples.size())), samples.end());
}

void PowerSpectrumAccumulator::addFrame(const float* frame) {
    ++m_frames;
    if (m_bins == 0) {
        return;
    }
    m_transform.transform(frame, m_window.data());
    if (m_histogram.empty()) {
        // Frames lie one after another, m_bins levels each, which is the layout
        // strongestHalfMean() indexes.
        m_values.resize(m_values.size() + m_bins);
        m_transform.decibels(powerEpsilon, powerFloorDb, m_values.data() + m_values.size() - m_bins);
        return;
    }
    m_transform.decibels(powerEpsilon, powerFloorDb, m_batch.data() + m_batched * m_bins);
    if (++m_batched == batchFrames) {
        countBatch();
    }
}

// Does nothing with an empty batch, so result() may call it right after a full one was counted.
void PowerSpectrumAccumulator::countBatch() {
    const float scale = static_cast<float>(1.0 / m_bucketWidth);
    const auto top = static_cast<float>(histogramTopDb);
    const std::size_t last = m_bucketCount - 1;
    // Sixteen bins (one cache line of the batch) at a time: each line of the batch is read once, and the
    // sixteen rows' few hot lines (a bin's levels lie within a few dB) stay in the first-level cache.
    constexpr std::size_t group = 16;
    for (std::size_t k0 = 0; k0 < m_bins; k0 += group) {
        const std::size_t width = std::min(group, m_bins - k0);
        for (std::size_t f = 0; f < m_batched; ++f) {
            const float* levels = m_batch.data() + f * m_bins + k0;
            for (std::size_t j = 0; j < width; ++j) {
                const std::size_t k = k0 + j;
                std::uint32_t* row = m_histogram.data() + k * m_bucketCount;
                if (levels[j] > top) {
                    m_overflowSums[k] += levels[j];
                    ++row[last];
                    continue;
                }
                // The floor alone falls in bucket 0; bucket b holds [floor + (b-1)·width, floor + b·width).
                const float above = (levels[j] - powerFloorDb) * scale;
                // With 0.1 dB buckets, -100 dB gives 600 and goes to bucket 601. The limit keeps a
                // level of exactly 20 dB in the highest regular bucket, as the last one holds only
                // levels with an exact sum.
                ++row[above > 0.0f ? std::min(last - 1, 1 + static_cast<std::size_t>(above)) : 0];
            }
        }
    }
    m_batched = 0;
}

// Needs kept between 1 and the number of frames counted.
double PowerSpectrumAccumulator::strongestHalfMean(std::size_t bin, std::int64_t kept,
                                                   std::vector<float>& scratch) const {
    if (m_histogram.empty()) {
        const auto frames = static_cast<std::size_t>(m_frames);
        scratch.resize(frames);
        for (std::size_t f = 0; f < frames; ++f) {
            scratch[f] = m_values[f * m_bins + bin];
        }
        const auto keep = static_cast<std::ptrdiff_t>(kept);
        // Only moves the strongest levels to the front without sorting them, which is enough for a
        // mean.
        std::nth_element(scratch.begin(), scratch.begin() + (keep - 1), scratch.end(), std::greater<>());
        return std::accumulate(scratch.begin(), scratch.begin() + keep, 0.0) / static_cast<double>(kept);
    }
    // From the strongest bucket down, each level counting as its bucket's centre.
    const std::uint32_t* row = m_histogram.data() + bin * m_bucketCount;
    const std::size_t last = m_bucketCount - 1;
    double sum = 0.0;
    std::int64_t taken = 0;
    if (row[last] > 0) {
        const std::int64_t take = std::min<std::int64_t>(row[last], kept);
        // If fewer are needed than the bucket holds, they count at its mean: 4 out of 10 add four
        // tenths of the sum.
        sum += m_overflowSums[bin] / row[last] * static_cast<double>(take);
        taken += take;
    }
    // The decrement in the condition starts the walk just below the overflow bucket and still
    // includes bucket 0, whose value is the floor itself.
    for (std::size_t b = last; b-- > 0 && taken < kept;) {
        const std::int64_t take = std::min<std::int64_t>(row[b], kept - taken);
        const double centre =
            b == 0 ? powerFloorDb : powerFloorDb + (static_cast<double>(b) - 0.5) * m_bucketWidth;
        sum += centre * static_cast<double>(take);
        taken += take;
    }
    return sum / static_cast<double>(kept);
}

std::vector<PowerSpectrumPoint> PowerSpectrumAccumulator::result(double sampleRate) {
    const int size = m_transform.fftSize();
    std::vector<PowerSpectrumPoint> points(m_bins);
    for (std::size_t k = 0; k < m_bins; ++k) {
        // Bin 10 at 48000 Hz and size 512 is 937.5 Hz.
        points[k].frequency = static_cast<double>(k) * sampleRate / size;
    }
    if (m_frames == 0) {
        // A block shorter than one frame is that frame, zero-padded, with the window over all N values.
        std::fill(m_frame.begin(), m_frame.end(), 0.0f);
        std::copy(m_pending.begin(), m_pending.end(), m_frame.begin());
        if (m_bins > 0) {
            m_transform.transform(m_frame.data(), m_window.data());
            m_transform.decibels(powerEpsilon, powerFloorDb, m_levels.data());
        }
        for (std::size_t k = 0; k < m_bins; ++k) {
            points[k].decibels = m_levels[k];
        }
        return points;
    }
    if (!m_histogram.empty()) {
        // The last batch is usually partly filled, and its frames would be missing from the
        // averages.
        countBatch();
    }
    // Rounds up: 5 frames keep 3, and a single frame keeps itself.
    const std::int64_t kept = std::max<std::int64_t>(1, (m_frames + 1) / 2);
    std::vector<float> scratch;
    for (std::size_t k = 0; k < m_bins; ++k) {
        points[k].decibels = strongestHalfMean(k, kept, scratch);
    }
    return points;
}

// The output has exactly count values, with zeros past a channel's end. A channel index out of
// range gives silence; no index means the mean of all channels.
void mixForPowerSpectrum(std::span<const std::span<const float>> channels, std::optional<int> channel,
                         std::size_t count, std::vector<float>& out) {
    out.assign(count, 0.0f);
    if (channel) {
        if (*channel < 0 || static_cast<std::size_t>(*channel) >= channels.size()) {
            return;
        }
        const std::span<const float> samples = channels[static_cast<std::size_t>(*channel)];
        std::copy_n(samples.begin(), std::min(count, samples.size()), out.begin());
        return;
    }
    if (channels.empty()) {
        return;
    }
    if (channels.size() == 1) {
        std::copy_n(channels[0].begin(), std::min(count, channels[0].size()), out.begin());
        return;
    }
    // Divides by all channels, including those that have ended: 0.5 beside an ended channel gives
    // 0.25.
    const double divisor = static_cast<double>(channels.size());
    for (std::size_t i = 0; i < count; ++i) {
        double sum = 0.0;
        for (const std::span<const float>& samples : channels) {
            sum += i < samples.size() ? samples[i] : 0.0f;
        }
        out[i] = static_cast<float>(sum / divisor);
    }
}

} // namespace kolibra
