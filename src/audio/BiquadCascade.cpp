#include "audio/BiquadCascade.h"

#include <algorithm>
#include <cmath>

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
        default:
            runSections<4>(input, output, coefficients, state);
            break;
        }
        input = output;
    }
}

} // namespace kolibra
