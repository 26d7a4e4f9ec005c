#pragma once

#include <QtGlobal>
#include <memory>

struct soxr;

namespace kolibra {

/**
 * Converts a stream of source samples to a fixed number of source samples per output frame (`step`),
 * low-pass filtering first so that nothing above the output's Nyquist frequency folds into the audible
 * band. Planar float channels in and out. The output is aligned with the input: the first output frame
 * is the first input sample, the filter's delay is taken care of inside.
 */
class BandLimitedResampler {
public:
    BandLimitedResampler(double step, int channels);
    ~BandLimitedResampler();
    BandLimitedResampler(const BandLimitedResampler&) = delete;
    BandLimitedResampler& operator=(const BandLimitedResampler&) = delete;

    double step() const { return m_step; }
    int channels() const { return m_channels; }
    bool isValid() const { return m_soxr != nullptr; }

    /**
     * Feeds up to `inFrames` frames of `in` (one pointer per channel) and writes up to `outFrames` frames
     * to `out`; answers the frames written and sets `consumed` to the frames taken.
     */
    qsizetype process(const float* const* in, qsizetype inFrames, float* const* out, qsizetype outFrames,
                      qsizetype& consumed);

private:
    double m_step;
    int m_channels;
    soxr* m_soxr = nullptr;
};

} // namespace kolibra
