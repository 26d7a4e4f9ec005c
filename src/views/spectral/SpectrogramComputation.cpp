/*
 * Turns a sample range of one channel into successive dB frames. cutSpectrogramSegment takes the
 * samples with a margin and records their absolute start; computeSpectrogramFrames subtracts that
 * start to work in segment indices and adds it back for the result's position. Too few samples
 * give an empty result, not an error.
 */
#include "views/spectral/SpectrogramComputation.h"

#include "views/spectral/SpectrumTransform.h"
#include "views/spectral/WindowFunction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kolibra {

namespace {
constexpr double spectrogramEpsilon = 1e-8;
constexpr float spectrogramFloorDb = -120.0f;
} // namespace

int spectrogramHopSize(int fftSize, double overlap) {
    // 512 at 75 % overlap gives 128. At 100 % this is 0 and becomes 1, which also keeps the frame
    // count's division valid.
    const double hop = std::floor(fftSize * (1.0 - overlap / 100.0));
    // Written so that NaN and out-of-range overlaps give a valid hop instead of an undefined cast.
    if (!(hop >= 1.0))
        return 1;
    return hop >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(hop);
}

SpectrogramRequest cutSpectrogramSegment(const SampleArray& channel, std::int64_t channelStartSample,
                                         std::int64_t startSample, std::int64_t endSample, int fftSize,
                                         double overlap, const QString& windowKind) {
    const auto length = static_cast<std::int64_t>(channel.size());
    // Both bounds are indices into the channel array. With the channel starting at 1000, a range
    // of 5000 to 6000 and size 512, they are 3488 and 5512, and the segment starts at absolute
    // sample 4488.
    const std::int64_t from = std::max<std::int64_t>(0, startSample - fftSize - channelStartSample);
    const std::int64_t to = std::min(length, endSample + fftSize - channelStartSample);
    SpectrogramRequest request;
    if (to > from)
        request.samples = channel.mid(from, to - from);
    request.segmentStartSample = channelStartSample + from;
    request.startSample = startSample;
    request.endSample = endSample;
    request.fftSize = fftSize;
    request.overlap = overlap;
    request.windowKind = windowKind;
    return request;
}

SpectrogramFrames computeSpectrogramFrames(const SpectrogramRequest& request, std::vector<float> storage) {
    const int size = request.fftSize;
    // Built first, so an invalid size throws before the hop and window are computed.
    PictureTransform transform(size);
    const int hop = spectrogramHopSize(size, request.overlap);
    const std::vector<float> window = windowCoefficients(windowKindFromName(request.windowKind), size);

    const std::int64_t relStart = request.startSample - request.segmentStartSample;
    const std::int64_t relEnd = request.endSample - request.segmentStartSample;
    const auto length = static_cast<std::int64_t>(request.samples.size());
    // Near the segment's end the start moves back so that one whole frame still fits; a segment
    // shorter than a frame starts at 0 and returns empty below.
    const std::int64_t first = std::max<std::int64_t>(0, std::min(length - size, relStart - size));
    const std::int64_t limit = std::min(length, relEnd + size);

    SpectrogramFrames result;
    result.frames = std::move(storage);
    result.frames.clear();
    result.hopSize = hop;
    result.fftSize = size;
    result.startSample = first + request.segmentStartSample;
    if (limit - first < size)
        return result;

    // Only whole frames count: size 512, hop 128, first 488 and limit 2512 give 1512 / 128 + 1 =
    // 12 frames, the last ending at 2408.
    const std::int64_t count = (limit - first - size) / hop + 1;
    // Each frame is computed into a small buffer and appended: filling the whole block with
    // zeros first would cost as much as its dB conversion.
    std::vector<float> levels(static_cast<std::size_t>(transform.binCount()));
    result.frames.reserve(static_cast<std::size_t>(count) * levels.size());
    for (std::int64_t k = 0; k < count; ++k) {
        transform.decibels(request.samples.data() + first + k * hop, window.data(), spectrogramEpsilon,
                           spectrogramFloorDb, levels.data());
        result.frames.insert(result.frames.end(), levels.begin(), levels.end());
    }
    return result;
}

} // namespace kolibra
