#pragma once

#include <fftw3.h>
namespace kolibra {

/**
 * The real transform of one frame length with its magnitudes and dB levels. It owns its work
 * arrays, so each thread uses its own instance; the FFTW plan behind it is made once per size
 * for the whole program and shared.
 *
 * Precision: single-precision window and windowed frame, double-precision transform, dB in single
 * precision. For the readouts and the power spectrum, whose numbers are read as such; the picture
 * uses PictureTransform.
 */
class SpectrumTransform {
public:
    /**
     * Plans made from now on are picked by FFTW's estimate instead of by timing candidates: a plan
     * costs microseconds instead of 80 ms (N = 512) to 300 ms (N = 8192), and transforms are a
     * little slower. For one-shot tools, where the planning would be most of the run.
     */
    static void planQuickly();

    /** Throws std::invalid_argument unless fftSize is a power of two. */
    explicit SpectrumTransform(int fftSize);
    ~SpectrumTransform();
    SpectrumTransform(const SpectrumTransform&) = delete;
    SpectrumTransform& operator=(const SpectrumTransform&) = delete;

    int fftSize() const { return m_size; }
    /** N/2: bins 0 to N/2 - 1 are returned, the Nyquist bin is not. */
    int binCount() const { return m_size / 2; }

    /** Multiplies a frame by the window in single precision, then transforms it in double. */
    void transform(const float* samples, const float* window);
    /** |X[k]| / N of the last transform, for the binCount() bins. */
    void magnitudes(double* out) const;
    /** |X[k]|² / N² of the last transform for the `count` bins from `first`, in single precision. */
    void powers(int first, int count, float* out) const;
    /** max(floorDb, 20·log10(|X[k]| / N + epsilon)) of the last transform, in single precision. */
    void decibels(double epsilon, float floorDb, float* out);

private:
    int m_size;
    fftw_plan m_plan;
    double* m_input;
    fftw_complex* m_output;
};

/**
 * The spectrogram picture's transform, single precision throughout: about twice as fast as the double
 * transform, and its levels differ from it by about 0.1 dB at most above -120 dB, well under one colour
 * step of the palette. Same ownership and plan sharing as SpectrumTransform.
 */
class PictureTransform {
public:
    /** Throws std::invalid_argument unless fftSize is a power of two. */
    explicit PictureTransform(int fftSize);
    ~PictureTransform();
    PictureTransform(const PictureTransform&) = delete;
    PictureTransform& operator=(const PictureTransform&) = delete;

    int binCount() const { return m_size / 2; }

    /**
     * max(floorDb, 20·log10(|X[k]| / N + epsilon)) of the frame at `samples` times the window, for the
     * binCount() bins; samples that are not finite count as silence.
     */
    void decibels(const float* samples, const float* window, double epsilon, float floorDb, float* out);

private:
    int m_size;
    fftwf_plan m_plan;
    float* m_input;
    fftwf_complex* m_output;
};

/** True for 1, 2, 4, 8, ... */
bool isPowerOfTwo(int value);

} // namespace kolibra
