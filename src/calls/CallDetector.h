#pragma once

#include "calls/CallAnalysis.h"
#include "calls/CallDetection.h"
#include "calls/CallMeasurement.h"
#include "calls/FramePowers.h"
#include "calls/NoiseFloorTracker.h"

#include <optional>
#include <span>
#include <vector>

namespace kolibra {

/**
 * Finds calls in a stream of samples of one channel, pushed in order in pieces of any size. A first pass
 * on frames back to back compares each frame with the noise floor of its frequencies and marks where
 * sound rises above the threshold; each stretch so marked is then measured on frames a small hop apart.
 * It keeps about a second of samples and frames, whatever the length of the stream.
 */
class CallDetector {
public:
    /** The parameters must be ones parameterProblem() accepts. */
    CallDetector(const CallDetectionInput& input, const CallDetectionParameters& parameters);

    /** The next samples. Stops between frames and answers false once `cancel` is tripped. */
    bool push(std::span<const float> samples, const CancelFlag* cancel = nullptr);
    /** Ends the stream: the calls still open are measured. */
    CallDetectionResult finish();

    const CallAnalysis& analysis() const { return m_analysis; }

private:
    struct Segment {
        qint64 firstFrame = 0;
        qint64 lastFrame = 0;
        int firstBin = 0;
        int endBin = 0;
        bool tooLong = false;
        std::vector<float> floor;
    };

    qint64 frameStart(qint64 frame) const { return m_firstSample + frame * m_analysis.hop; }
    void analyseFrame(const float* samples);
    void evaluate(const FloorBlock& block, const std::vector<float>& floor);
    void close();
    void keep(Call call);
    void trimHistory();

    CallAnalysis m_analysis;
    int m_channel = 0;
    qint64 m_firstSample = 0;
    FramePowers m_powers;
    NoiseFloorTracker m_floor;

    std::vector<float> m_history;
    qint64 m_historyStart = 0;
    qint64 m_nextFrame = 0;
    std::vector<float> m_power;

    std::optional<Segment> m_open;
    std::vector<Call> m_calls;
};

} // namespace kolibra
