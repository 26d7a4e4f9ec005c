#include "audio/BiquadCascade.h"

#include "audio/FiniteSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kolibra {

namespace {

constexpr std::size_t maximumBlock = 4;

/** Runs `Sections` sections per sample over a block of samples. */
template <std::size_t Sections>
void runSections(std::span<const float> input, std::span<float> output,
                 const BiquadCoefficients* coefficients, std::array<double, 4>* state) {
    std::array<double, Sections> x1, x2, y1, y2;
    for (std::size_t k = 0; k < Sections; ++k) {
        x1[k] = state[k][0];
        x2[k] = state[k][1];
        y1[k] = state[k][2];
        y2[k] = state[k][3];
    }
    for (std::size_t n = 0; n < input.size(); ++n) {
        // A non-finite sample enters as silence, as the pictures show it: one infinity would otherwise
        // turn the sections' state into NaN and every later output with it.
        double value = std::isfinite(input[n]) ? double(input[n]) : 0.0;
        // Sample n leaves section k before it enters section k + 1, which is exactly running each section
        // over the whole output of the previous one; the sections' recursions then overlap in the CPU.
        for (std::size_t k = 0; k < Sections; ++k) {
            const BiquadCoefficients& c = coefficients[k];
            // The newest output enters last, so the loop-carried path is one multiply and one subtract.
            const double y = (c.b0 * value + c.b1 * x1[k] + c.b2 * x2[k] - c.a2 * y2[k]) - c.a1 * y1[k];
            x2[k] = x1[k];
            x1[k] = value;
            y2[k] = y1[k];
            y1[k] = y;
            value = y;
        }
        output[n] = float(value);
    }
    for (std::size_t k = 0; k < Sections; ++k) {
        state[k] = {x1[k], x2[k], y1[k], y2[k]};
    }
}

// Four sections as the four lanes of vectors of doubles, each lane a block of samples behind the one
// before it: in step j, lane k filters block j - k, reading what lane k - 1 wrote for that block in step
// j - 1. Each lane computes exactly what runSections computes for its section, so the output is the
// same to the bit, but the sections' recursions now run side by side in vector instructions instead of
// one after the other in scalar ones. The chain that bounds the speed is each lane's own recursion.
// Two lanes per vector: the width every x86-64 processor has, which the compiler keeps in registers.
using LanePair = double __attribute__((vector_size(2 * sizeof(double))));

constexpr std::size_t pipelineBlock = 256;
// Lane 0's input, then the outputs of lanes 0 to 3: one row is the next lanes' input.
constexpr std::size_t rowWidth = 5;
// Below this many blocks the filling and the draining of the pipeline would cost more than they save.
constexpr std::size_t fewestPipelinedBlocks = 8;

/** The four sections' coefficients and state, lane k for section k. */
struct LaneSections {
    std::array<double, 4> b0, b1, b2, a1, a2, x1, x2, y1, y2;
};

/** Lanes `first` and `first + 1` of `lanes`. */
LanePair pairOf(const std::array<double, 4>& lanes, std::size_t first) {
    return LanePair{lanes[first], lanes[first + 1]};
}

void storePair(std::array<double, 4>& lanes, std::size_t first, LanePair pair) {
    lanes[first] = pair[0];
    lanes[first + 1] = pair[1];
}

/**
 * One step of the four lanes over the block of rows in `previous`, their outputs into `current`: lanes
 * 0 and 1 in one vector, 2 and 3 in another, so that their two recursions overlap. The state is in
 * locals for the loop, so that it stays in registers.
 */
void filterRows(const double* previous, double* current, LaneSections& sections) {
    const LanePair b0[] = {pairOf(sections.b0, 0), pairOf(sections.b0, 2)};
    const LanePair b1[] = {pairOf(sections.b1, 0), pairOf(sections.b1, 2)};
    const LanePair b2[] = {pairOf(sections.b2, 0), pairOf(sections.b2, 2)};
    const LanePair a1[] = {pairOf(sections.a1, 0), pairOf(sections.a1, 2)};
    const LanePair a2[] = {pairOf(sections.a2, 0), pairOf(sections.a2, 2)};
    LanePair x1[] = {pairOf(sections.x1, 0), pairOf(sections.x1, 2)};
    LanePair x2[] = {pairOf(sections.x2, 0), pairOf(sections.x2, 2)};
    LanePair y1[] = {pairOf(sections.y1, 0), pairOf(sections.y1, 2)};
    LanePair y2[] = {pairOf(sections.y2, 0), pairOf(sections.y2, 2)};
    for (std::size_t i = 0; i < pipelineBlock; ++i) {
        for (std::size_t h = 0; h < 2; ++h) {
            LanePair x;
            std::memcpy(&x, previous + i * rowWidth + 2 * h, sizeof x);
            const LanePair y = (b0[h] * x + b1[h] * x1[h] + b2[h] * x2[h] - a2[h] * y2[h]) - a1[h] * y1[h];
            x2[h] = x1[h];
            x1[h] = x;
            y2[h] = y1[h];
            y1[h] = y;
            std::memcpy(current + i * rowWidth + 2 * h + 1, &y, sizeof y);
        }
    }
    for (std::size_t h = 0; h < 2; ++h) {
        storePair(sections.x1, 2 * h, x1[h]);
        storePair(sections.x2, 2 * h, x2[h]);
        storePair(sections.y1, 2 * h, y1[h]);
        storePair(sections.y2, 2 * h, y2[h]);
    }
}

/** Runs four sections over the whole blocks of `input`; returns how many samples that was. */
std::size_t runPipelined(std::span<const float> input, std::span<float> output,
                         const BiquadCoefficients* coefficients, std::array<double, 4>* state) {
    const std::size_t blocks = input.size() / pipelineBlock;
    if (blocks < fewestPipelinedBlocks) {
        return 0;
    }
    LaneSections sections;
    for (std::size_t k = 0; k < 4; ++k) {
        sections.b0[k] = coefficients[k].b0;
        sections.b1[k] = coefficients[k].b1;
        sections.b2[k] = coefficients[k].b2;
        sections.a1[k] = coefficients[k].a1;
        sections.a2[k] = coefficients[k].a2;
        sections.x1[k] = state[k][0];
        sections.x2[k] = state[k][1];
        sections.y1[k] = state[k][2];
        sections.y2[k] = state[k][3];
    }
    // Zeros, so that the lanes that hold no block yet read finite numbers.
    std::array<double, 2 * pipelineBlock * rowWidth> rows{};
    double* previous = rows.data();
    double* current = rows.data() + pipelineBlock * rowWidth;
    // Three more steps than blocks, to drain the pipeline; the input can be the output's memory, since
    // block j is read in step j and the output of block j - 3 is written after it.
    for (std::size_t step = 0; step < blocks + 3; ++step) {
        if (step < blocks) {
            // A sample that is not finite enters as 0, as in runSections, by a mask rather than a branch.
            const std::span<const float> in = input.subspan(step * pipelineBlock, pipelineBlock);
            for (std::size_t i = 0; i < pipelineBlock; ++i) {
                previous[i * rowWidth] = double(finiteOrZero(in[i]));
            }
        } else {
            for (std::size_t i = 0; i < pipelineBlock; ++i) {
                previous[i * rowWidth] = 0.0;
            }
        }
        const LaneSections kept = sections;
        filterRows(previous, current, sections);
        // A lane that held no block (the pipeline filling or draining) keeps its state.
        for (std::size_t k = 0; k < 4; ++k) {
            if (step < k || step - k >= blocks) {
                sections.x1[k] = kept.x1[k];
                sections.x2[k] = kept.x2[k];
                sections.y1[k] = kept.y1[k];
                sections.y2[k] = kept.y2[k];
            }
        }
        if (step >= 3) {
            float* out = output.data() + (step - 3) * pipelineBlock;
            for (std::size_t i = 0; i < pipelineBlock; ++i) {
                out[i] = float(current[i * rowWidth + 4]);
            }
        }
        std::swap(previous, current);
    }
    for (std::size_t k = 0; k < 4; ++k) {
        state[k] = {sections.x1[k], sections.x2[k], sections.y1[k], sections.y2[k]};
    }
    return blocks * pipelineBlock;
}

} // namespace

BiquadCascade::BiquadCascade(std::vector<BiquadCoefficients> sections)
    : m_sections(std::move(sections)), m_state(m_sections.size(), SectionState{}) {}

void BiquadCascade::process(std::span<const float> input, std::span<float> output) {
    if (m_sections.empty()) {
        std::copy(input.begin(), input.end(), output.begin());
        return;
    }
    // Orders above 8 run in blocks of four sections, each block over the output of the previous one.
    for (std::size_t first = 0; first < m_sections.size(); first += maximumBlock) {
        const BiquadCoefficients* coefficients = m_sections.data() + first;
        SectionState* state = m_state.data() + first;
        switch (std::min(maximumBlock, m_sections.size() - first)) {
        case 1:
            runSections<1>(input, output, coefficients, state);
            break;
        case 2:
            runSections<2>(input, output, coefficients, state);
            break;
        case 3:
            runSections<3>(input, output, coefficients, state);
            break;
        default: {
            const std::size_t done = runPipelined(input, output, coefficients, state);
            runSections<4>(input.subspan(done), output.subspan(done), coefficients, state);
            break;
        }
        }
        input = output;
    }
}

} // namespace kolibra
