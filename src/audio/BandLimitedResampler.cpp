#include "audio/BandLimitedResampler.h"

#include <QLoggingCategory>
#include <soxr.h>

namespace kolibra {

Q_LOGGING_CATEGORY(lcResampler, "kolibra.audio.resampler")

BandLimitedResampler::BandLimitedResampler(double step, int channels) : m_step(step), m_channels(channels) {
    // 16-bit quality keeps aliasing near −100 dB at a fraction of the cost of the higher recipes, which
    // matters at 80 source samples per frame (a 384 kHz recording played ten times faster).
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    m_soxr = soxr_create(step, 1.0, unsigned(channels), &error, &io, &quality, &runtime);
    if (error) {
        qCWarning(lcResampler) << "Unable to create the resampler:" << error;
        soxr_delete(m_soxr);
        m_soxr = nullptr;
    }
}

BandLimitedResampler::~BandLimitedResampler() {
    soxr_delete(m_soxr);
}

qsizetype BandLimitedResampler::process(const float* const* in, qsizetype inFrames, float* const* out,
                                        qsizetype outFrames, qsizetype& consumed) {
    consumed = 0;
    if (!m_soxr) {
        return 0;
    }
    size_t inDone = 0;
    size_t outDone = 0;
    soxr_process(m_soxr, in, size_t(inFrames), &inDone, const_cast<float**>(out), size_t(outFrames),
                 &outDone);
    consumed = qsizetype(inDone);
    return qsizetype(outDone);
}

} // namespace kolibra
