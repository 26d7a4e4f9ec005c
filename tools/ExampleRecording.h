#pragma once

#include <cstddef>
#include <vector>

namespace kolibra::examples {

constexpr double sampleRate = 384'000.0;
constexpr std::size_t frameCount = 3 * 384'000;

/** One call the generator placed: where it starts and how long it lasts, seconds. */
struct PlacedCall {
    double onset = 0;
    double length = 0;
};

/** The example's samples at `sampleRate`, and the calls placed in them in the order of their onsets. */
struct ExampleRecording {
    std::vector<float> samples;
    std::vector<PlacedCall> calls;
};

/**
 * Three synthetic bat passes over background noise, 3 s long. Only integer arithmetic and IEEE + − × ÷
 * are used (no libm transcendentals, no fused operations), so every build makes the same samples.
 */
ExampleRecording synthesiseExample();

} // namespace kolibra::examples
