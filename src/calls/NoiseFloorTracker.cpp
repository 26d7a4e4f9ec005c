#include "calls/NoiseFloorTracker.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace kolibra {

namespace {
// The level is this percentile of the frames. The power of a bin of noise is spread exponentially,
// whose 20th percentile is -ln(0.8) = 0.223 times the mean: this factor makes it the mean noise power.
constexpr double levelPercentile = 0.2;
constexpr float percentileToMean = 4.48f;
constexpr float clearlyAbove = 10;

// The step of a positive float's level is read from its bits: the exponent and the top three bits of the
// mantissa, 8 steps per octave (0.38 dB). Levels outside [2^-80, 2^16] count at the ends.
constexpr int stepBits = 20;
constexpr int stepsPerOctave = 8;
constexpr std::uint32_t lowestStep = (127 - 80) * stepsPerOctave;
constexpr int steps = 96 * stepsPerOctave;

int stepOf(float power) {
    const auto bits = std::bit_cast<std::uint32_t>(std::max(power, 0.0f)) >> stepBits;
    return int(std::min<std::uint32_t>(std::max(bits, lowestStep) - lowestStep, steps - 1));
}

// The lowest power of a step, the inverse of stepOf.
float powerOf(int step) {
    return std::bit_cast<float>((std::uint32_t(step) + lowestStep) << stepBits);
}

} // namespace

NoiseFloorTracker::NoiseFloorTracker(int binCount, int blockFrames)
    : m_bins(binCount), m_blockFrames(std::min(blockFrames, 65'535)),
      m_floorDbSum(std::size_t(binCount), 0.0), m_histogram(std::size_t(binCount) * steps, 0),
      m_lowest(std::size_t(binCount), steps), m_highest(std::size_t(binCount), 0),
      m_steps(std::size_t(binCount), 0) {
    m_filling.powers.reserve(std::size_t(m_bins) * std::size_t(m_blockFrames));
}

void NoiseFloorTracker::add(const float* powers) {
    m_filling.powers.insert(m_filling.powers.end(), powers, powers + m_bins);
    // In three passes: the steps and their range vectorise, only the counting goes bin by bin. The bin
    // count is read once, as the stores below might otherwise change it for all the compiler knows.
    const std::size_t bins = std::size_t(m_bins);
    int* const frameSteps = m_steps.data();
    for (std::size_t k = 0; k < bins; ++k) {
        frameSteps[k] = stepOf(powers[k]);
    }
    quint16* const histogram = m_histogram.data();
    for (std::size_t k = 0; k < bins; ++k) {
        ++histogram[k * steps + std::size_t(frameSteps[k])];
    }
    int* const lowest = m_lowest.data();
    int* const highest = m_highest.data();
    for (std::size_t k = 0; k < bins; ++k) {
        lowest[k] = std::min(lowest[k], frameSteps[k]);
        highest[k] = std::max(highest[k], frameSteps[k]);
    }
    if (++m_filling.frames == m_blockFrames) {
        closeBlock();
    }
}

void NoiseFloorTracker::closeBlock() {
    FloorBlock& block = m_filling;
    block.level.assign(std::size_t(m_bins), 0.0f);
    for (std::size_t k = 0; k < std::size_t(m_bins); ++k) {
        quint16* counts = m_histogram.data() + k * steps;
        const auto levelAt = [&](int rank) {
            int below = 0;
            int step = m_lowest[k];
            while (below + counts[step] <= rank) {
                below += counts[step++];
            }
            // Within the step, the ranks are spread evenly over its width.
            const float within = (float(rank - below) + 0.5f) / float(counts[step]);
            return powerOf(step) * std::exp2(within / stepsPerOctave) * percentileToMean;
        };
        // Frames far above this first estimate are calls, not noise (noise passes ten times its mean
        // power once in 20,000 frames): the percentile is taken again among the others, so that a bat
        // calling on one frequency much of the time does not raise the floor there.
        const float first = levelAt(int(levelPercentile * (block.frames - 1)));
        int calls = 0;
        for (int step = stepOf(first * clearlyAbove); step <= m_highest[k]; ++step) {
            calls += counts[step];
        }
        block.level[k] = levelAt(int(levelPercentile * std::max(0, block.frames - calls - 1)));
        std::fill(counts + m_lowest[k], counts + m_highest[k] + 1, quint16(0));
        m_lowest[k] = steps;
        m_highest[k] = 0;
    }
    const qint64 next = block.firstFrame + block.frames;
    m_complete.push_back(std::move(block));
    m_filling = FloorBlock();
    m_filling.firstFrame = next;
    m_filling.powers.reserve(std::size_t(m_bins) * std::size_t(m_blockFrames));
}

bool NoiseFloorTracker::takeReady(FloorBlock& block, std::vector<float>& floor, bool finishing) {
    if (finishing && m_filling.frames > 0) {
        closeBlock();
    }
    if (m_complete.empty() || (!finishing && m_complete.size() < 3)) {
        return false;
    }
    std::array<const std::vector<float>*, 5> around{};
    std::size_t count = 0;
    for (const auto& level : m_past) {
        around[count++] = &level;
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(3, m_complete.size()); ++i) {
        around[count++] = &m_complete[i].level;
    }
    floor.resize(std::size_t(m_bins));
    std::array<float, 5> values{};
    for (std::size_t k = 0; k < std::size_t(m_bins); ++k) {
        for (std::size_t i = 0; i < count; ++i) {
            values[i] = (*around[i])[k];
        }
        // Five values at most: an insertion sort, which also spares GCC's bounds warning about
        // std::sort's branch for long ranges.
        for (std::size_t i = 1; i < count; ++i) {
            for (std::size_t j = i; j > 0 && values[j] < values[j - 1]; --j) {
                std::swap(values[j], values[j - 1]);
            }
        }
        // The lower middle of an even count: the quieter of the two keeps calls out.
        floor[k] = values[(count - 1) / 2];
        m_floorDbSum[k] += 10.0 * std::log10(std::max(floor[k], 1e-30f)) * m_complete.front().frames;
    }
    block = std::move(m_complete.front());
    m_complete.pop_front();
    m_past.push_back(block.level);
    if (m_past.size() > 2) {
        m_past.pop_front();
    }
    m_handedFrames = block.firstFrame + block.frames;
    return true;
}

std::vector<float> NoiseFloorTracker::typicalFloorDb() const {
    if (m_handedFrames == 0) {
        return {};
    }
    std::vector<float> mean(m_floorDbSum.size());
    for (std::size_t k = 0; k < mean.size(); ++k) {
        mean[k] = float(m_floorDbSum[k] / double(m_handedFrames));
    }
    return mean;
}

} // namespace kolibra
