#pragma once

#include <array>
#include <span>
#include <vector>

namespace kolibra {

/** A second-order section's coefficients, divided by a0. */
struct BiquadCoefficients {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

/**
 * Second-order sections run one after the other (direct form I), each starting from rest. The state
 * is kept between calls, so a signal given block by block comes out as if it had been given at once.
 * The arithmetic is in double precision; values are rounded to 32 bits only when they leave the last
 * section.
 */
class BiquadCascade {
public:
    explicit BiquadCascade(std::vector<BiquadCoefficients> sections);

    /**
     * Filters `input` into `output`, which has its size and may be the same memory. NaN and infinities
     * enter the sections as 0.
     */
    void process(std::span<const float> input, std::span<float> output);

private:
    /** The two previous inputs and outputs of a section: x[n-1], x[n-2], y[n-1], y[n-2]. */
    using SectionState = std::array<double, 4>;

    std::vector<BiquadCoefficients> m_sections;
    std::vector<SectionState> m_state;
};

} // namespace kolibra
