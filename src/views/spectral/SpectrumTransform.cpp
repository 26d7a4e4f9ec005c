#include "views/spectral/SpectrumTransform.h"

#include "audio/FiniteSamples.h"
#include "views/spectral/DecibelConversion.h"

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace kolibra {

namespace {

std::atomic<unsigned> g_planningEffort = FFTW_MEASURE;

// The double and single precision halves of FFTW, so that both share one plan cache.
struct DoubleFftw {
    using Plan = fftw_plan;
    static Plan plan(int size) {
        auto* input = fftw_alloc_real(static_cast<std::size_t>(size));
        auto* output = fftw_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
        const Plan made = fftw_plan_dft_r2c_1d(size, input, output, g_planningEffort.load());
        fftw_free(output);
        fftw_free(input);
        return made;
    }
};

struct SingleFftw {
    using Plan = fftwf_plan;
    static Plan plan(int size) {
        auto* input = fftwf_alloc_real(static_cast<std::size_t>(size));
        auto* output = fftwf_alloc_complex(static_cast<std::size_t>(size / 2 + 1));
        const Plan made = fftwf_plan_dft_r2c_1d(size, input, output, g_planningEffort.load());
        fftwf_free(output);
        fftwf_free(input);
        return made;
    }
};

// FFTW's planner is not thread-safe and its plans may be executed from any thread on new arrays
// with the same alignment (fftw_malloc gives that). So every worker shares one plan per size,
// made on first use under this lock and kept for the life of the program.
template <typename Fftw> typename Fftw::Plan planForSize(int size) {
    static std::mutex lock;
    // Never destroyed: destroying the table at exit would leave the plans unreachable, which leak
    // checkers report, while a worker may still be using one.
    static auto& plans = *new std::map<int, typename Fftw::Plan>;
    const std::lock_guard guard(lock);
    auto found = plans.find(size);
    if (found != plans.end())
        return found->second;
    const auto plan = Fftw::plan(size);
    if (!plan)
        throw std::runtime_error("Unable to plan an FFT of size " + std::to_string(size));
    plans.emplace(size, plan);
    return plan;
}

void requirePowerOfTwo(int fftSize) {
    if (!isPowerOfTwo(fftSize))
        throw std::invalid_argument("FFT size must be a power of two, got " + std::to_string(fftSize));
}

} // namespace

void SpectrumTransform::planQuickly() {
    g_planningEffort = FFTW_ESTIMATE;
}

bool isPowerOfTwo(int value) {
    return value > 0 && (value & (value - 1)) == 0;
}

SpectrumTransform::SpectrumTransform(int fftSize) : m_size(fftSize) {
    requirePowerOfTwo(fftSize);
    m_plan = planForSize<DoubleFftw>(fftSize);
    m_input = fftw_alloc_real(static_cast<std::size_t>(fftSize));
    m_output = fftw_alloc_complex(static_cast<std::size_t>(fftSize / 2 + 1));
}

SpectrumTransform::~SpectrumTransform() {
    fftw_free(m_output);
    fftw_free(m_input);
}

void SpectrumTransform::transform(const float* samples, const float* window) {
    // A float file may hold NaN or infinities (a broken recorder, a bad conversion); they count as
    // silence, where one of them would otherwise fill every bin of the frame. Masked out rather than
    // tested, so that the loop vectorises.
    double* const input = m_input;
    const int size = m_size;
    for (int i = 0; i < size; ++i) {
        input[i] = static_cast<double>(finiteOrZero(samples[i] * window[i]));
    }
    fftw_execute_dft_r2c(m_plan, m_input, m_output);
}

void SpectrumTransform::magnitudes(double* out) const {
    const double scale = 1.0 / m_size;
    for (int k = 0; k < binCount(); ++k)
        out[k] = std::sqrt(m_output[k][0] * m_output[k][0] + m_output[k][1] * m_output[k][1]) * scale;
}

void SpectrumTransform::powers(int first, int count, float* out) const {
    const double scale = 1.0 / (double(m_size) * m_size);
    for (int k = 0; k < count; ++k) {
        const double* bin = m_output[first + k];
        out[k] = static_cast<float>((bin[0] * bin[0] + bin[1] * bin[1]) * scale);
    }
}

void SpectrumTransform::decibels(double epsilon, float floorDb, float* out) {
    binsToDecibels(&m_output[0][0], out, static_cast<std::size_t>(binCount()), 1.0 / m_size, epsilon,
                   floorDb);
}

PictureTransform::PictureTransform(int fftSize) : m_size(fftSize) {
    requirePowerOfTwo(fftSize);
    m_plan = planForSize<SingleFftw>(fftSize);
    m_input = fftwf_alloc_real(static_cast<std::size_t>(fftSize));
    m_output = fftwf_alloc_complex(static_cast<std::size_t>(fftSize / 2 + 1));
}

PictureTransform::~PictureTransform() {
    fftwf_free(m_output);
    fftwf_free(m_input);
}

// Built for AVX2 as well as for the baseline, the loader picking the one the processor supports, as the
// dB conversion is: with the window product in baseline SSE instructions between FFTW's AVX codelets
// and the AVX2 conversion, a frame took a third longer with some of the plans FFTW measures as best.
// Not under ThreadSanitizer, whose runtime does not exist yet when the loader runs the picking function.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void PictureTransform::decibels(const float* samples, const float* window, double epsilon, float floorDb,
                                float* out) {
    // A product that is not finite (its sample was not) is cleared with a mask, so the loop vectorises:
    // with a test and a branch per sample it cost as much as the transform.
    for (int i = 0; i < m_size; ++i) {
        m_input[i] = finiteOrZero(samples[i] * window[i]);
    }
    fftwf_execute_dft_r2c(m_plan, m_input, m_output);
    binsToDecibels(&m_output[0][0], out, static_cast<std::size_t>(binCount()), 1.0 / m_size, epsilon,
                   floorDb);
}

} // namespace kolibra
