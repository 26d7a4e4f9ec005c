#pragma once

#include "audio/BandLimitedResampler.h"

#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

namespace kolibra {

/** A run of source samples from some index: `count` samples at `data`. */
struct SourceRun {
    const float* data = nullptr;
    qint64 count = 0;
    /** The samples exist but are not here yet (a streamed read in flight). */
    bool missing = false;
};

/** The run of source samples starting at an index; a run of 0 samples that is not missing is past the end. */
using SourceRunLookup = std::function<SourceRun(qint64 index)>;

/** The part of the source a heterodyne loops over, in source samples: [start, end). */
struct LoopRange {
    double start = 0.0;
    double end = 0.0;
};

/**
 * A heterodyne bat detector: the source heard at its real speed, multiplied by a cosine at the beat
 * frequency and low-pass filtered, so that ultrasound near the beat frequency sounds at the difference
 * frequency. Where the source holds more samples than the output per second, mixing and filtering run
 * at the source rate and the result is band-limited before it is decimated: otherwise calls far from
 * the beat frequency would fold back into the audible band as false tones.
 */
class HeterodyneSynthesizer {
public:
    static constexpr double cornerHz = 6000.0;
    static constexpr double outputGain = 1.8;
    static constexpr int stages = 3;

    /** `step`: source samples per output sample (sample rate × interpretation factor / output rate). */
    HeterodyneSynthesizer(double outputRate, double step);
    ~HeterodyneSynthesizer();

    double step() const { return m_step; }

    /**
     * Writes up to `frames` output samples, moving `position` (source samples) through `loop` and back
     * to its start at its end. Answers the samples written: fewer when the source was missing, the
     * position then waits there. A `frequency` other than the last one is reached sample by sample over
     * this block, with no jump of phase.
     */
    int render(float* out, int frames, double& position, LoopRange loop, double frequency,
               const SourceRunLookup& lookup);
    /** Forgets what was mixed ahead of the position: after a seek the position is read anew. */
    void dropPending();

private:
    int renderInterpolated(float* out, int frames, double& position, LoopRange loop, double frequency,
                           const SourceRunLookup& lookup);
    int renderDecimated(float* out, int frames, double& position, LoopRange loop, double frequency,
                        const SourceRunLookup& lookup);
    float mixAndFilter(float x);
    /**
     * Aims the oscillator at `frequency` for the next `samples` mixed at `mixRate`, gliding there from
     * the current frequency, and trims the rounding drift of its phase.
     */
    void tune(double frequency, double mixRate, qint64 samples);
    /** The oscillator's rotation per mixed sample at `frequency`. */
    void rotateBy(double frequency);

    double m_outputRate;
    double m_step;
    double m_alpha;
    // The beat oscillator as a rotating unit vector: cos φ without a cosine per sample.
    double m_cos = 1.0;
    double m_sin = 0.0;
    double m_rotationCos = 1.0;
    double m_rotationSin = 0.0;
    double m_mixRate = 1.0;
    bool m_tuned = false;
    /** The frequency of the next mixed sample, and where a glide takes it. */
    double m_frequency = 0.0;
    double m_target = 0.0;
    double m_glideStep = 0.0;
    qint64 m_glideLeft = 0;
    double m_state[stages] = {};
    std::unique_ptr<BandLimitedResampler> m_resampler;
    std::vector<float> m_mixed; // filtered source-rate samples the resampler has not taken yet
    qsizetype m_mixedRead = 0;
};

} // namespace kolibra
