#pragma once

#include "audio/BiquadCascade.h"
#include "audio/SampleArray.h"
#include "audio/Timeline.h"

#include <QString>
#include <optional>
#include <span>
#include <vector>

namespace kolibra {

/** Which side of the cutoff a filter removes: "lowpass" keeps the frequencies below it. */
enum class FilterKind { Lowpass, Highpass };
/** "elliptic" is the Butterworth cascade with every section's Q raised, for a sharper knee. */
enum class FilterFamily { Butterworth, Elliptic };

/** The values of the filter dialog, kept for the program's run. */
struct FilterSettings {
    FilterKind kind = FilterKind::Lowpass;
    FilterFamily family = FilterFamily::Butterworth;
    int order = 4; // 2, 4, 6 or 8
    double frequency = 10'000.0;

    bool operator==(const FilterSettings&) const = default;
};

/** The orders the dialog and kolibra-cli offer. */
constexpr int filterOrders[] = {2, 4, 6, 8};

QString filterKindName(FilterKind kind);
QString filterFamilyName(FilterFamily family);
std::optional<FilterKind> filterKindFromName(const QString& name);
std::optional<FilterFamily> filterFamilyFromName(const QString& name);

/** The Audio EQ Cookbook low-pass or high-pass section for a cutoff (Hz) at a sample rate. */
BiquadCoefficients biquadCoefficients(double sampleRate, double cutoff, FilterKind kind, double q);

/**
 * The cutoff actually used: between 1 Hz and one below the Nyquist frequency; a value that is not a
 * number (an empty field) counts as 0, hence 1 Hz.
 */
double clampCutoff(double frequency, double sampleRate);

/** The order / 2 section qualities of the cascade, in the order the sections run. */
std::vector<double> sectionQualities(int order, FilterFamily family);

/** The sections of the dialog's filter, ready to run. */
BiquadCascade filterCascade(double sampleRate, double cutoff, FilterKind kind, int order,
                            FilterFamily family);

/**
 * Filters samples [start, end) in place with one section (direct form I). The section starts from rest
 * at `start`, so nothing outside the range is read or changed.
 */
void applyBiquad(std::span<float> samples, qsizetype start, qsizetype end, double sampleRate, double cutoff,
                 FilterKind kind, double q);

/**
 * New channel arrays: each affected channel (all of them, or only `channel`) is a copy of its input in
 * which [range.start, range.end) ran through every section of the cascade in turn; the other channels
 * are the input arrays themselves. The sections run in double precision, and the values are rounded to
 * 32 bits once, at the end of the cascade.
 */
SampleChannels filterChannels(const SampleChannels& channels, SampleRange range, double sampleRate,
                              double cutoff, FilterKind kind, int order, FilterFamily family,
                              std::optional<int> channel);

} // namespace kolibra
