/*
 * Builds low-pass and high-pass filters as cascades of biquad sections and runs them over part of
 * a sample array. An order yields a list of section qualities, each quality together with the
 * shared cutoff yields one set of coefficients, and the cascade runs the sections in turn. The
 * filter functions use the cutoff as given, so a caller has to pass it through the clamp first.
 */
#include "audio/SelectionFilters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kolibra {

namespace {

// Raising every section's Q by this factor is what the "elliptic" family means here.
constexpr double ellipticQualityFactor = 1.35;

} // namespace

QString filterKindName(FilterKind kind) {
    return kind == FilterKind::Lowpass ? QStringLiteral("lowpass") : QStringLiteral("highpass");
}

QString filterFamilyName(FilterFamily family) {
    return family == FilterFamily::Butterworth ? QStringLiteral("butterworth") : QStringLiteral("elliptic");
}

std::optional<FilterKind> filterKindFromName(const QString& name) {
    if (name == u"lowpass") {
        return FilterKind::Lowpass;
    }
    if (name == u"highpass") {
        return FilterKind::Highpass;
    }
    return std::nullopt;
}

std::optional<FilterFamily> filterFamilyFromName(const QString& name) {
    if (name == u"butterworth") {
        return FilterFamily::Butterworth;
    }
    if (name == u"elliptic") {
        return FilterFamily::Elliptic;
    }
    return std::nullopt;
}

BiquadCoefficients biquadCoefficients(double sampleRate, double cutoff, FilterKind kind, double q) {
    const double w0 = 2.0 * std::numbers::pi * cutoff / sampleRate;
    const double c = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    // Dividing everything by a0 makes the leading feedback coefficient 1, so five numbers are
    // enough. The third equals the first because both responses have symmetric feed-forward terms.
    // A low-pass section has gain 1 at 0 Hz, a high-pass one gain 0.
    const double a0 = 1.0 + alpha;
    const bool low = kind == FilterKind::Lowpass;
    const double b0 = low ? (1.0 - c) / 2.0 : (1.0 + c) / 2.0;
    const double b1 = low ? 1.0 - c : -(1.0 + c);
    return {b0 / a0, b1 / a0, b0 / a0, -2.0 * c / a0, (1.0 - alpha) / a0};
}

double clampCutoff(double frequency, double sampleRate) {
    // NaN is replaced first, because every comparison with it is false and the result would hang
    // on argument order.
    const double typed = std::isnan(frequency) ? 0.0 : frequency;
    // At 48,000 Hz, 30,000 becomes 23,999. The lower bound is applied last, so it wins at very
    // small rates.
    return std::max(1.0, std::min(typed, sampleRate / 2.0 - 1.0));
}

std::vector<double> sectionQualities(int order, FilterFamily family) {
    std::vector<double> qualities;
    const double scale = family == FilterFamily::Elliptic ? ellipticQualityFactor : 1.0;
    // Order 4 uses the angles pi/8 and 3pi/8, giving qualities of about 0.541 and 1.307, or 0.731
    // and 1.764 for the elliptic family. An order below 2 gives no section.
    for (int k = 0; k < order / 2; ++k) {
        const double angle = std::numbers::pi * double(2 * k + 1) / double(2 * order);
        qualities.push_back(scale / (2.0 * std::cos(angle)));
    }
    return qualities;
}

BiquadCascade filterCascade(double sampleRate, double cutoff, FilterKind kind, int order,
                            FilterFamily family) {
    std::vector<BiquadCoefficients> sections;
    for (const double q : sectionQualities(order, family)) {
        sections.push_back(biquadCoefficients(sampleRate, cutoff, kind, q));
    }
    return BiquadCascade(std::move(sections));
}

void applyBiquad(std::span<float> samples, qsizetype start, qsizetype end, double sampleRate, double cutoff,
                 FilterKind kind, double q) {
    const auto from = std::size_t(std::clamp<qsizetype>(start, 0, qsizetype(samples.size())));
    // The end is clamped from `from` upwards, so a reversed range such as 50 to 20 becomes empty
    // instead of wrapping the unsigned length.
    const auto to = std::size_t(std::clamp<qsizetype>(end, qsizetype(from), qsizetype(samples.size())));
    const std::span<float> range = samples.subspan(from, to - from);
    BiquadCascade({biquadCoefficients(sampleRate, cutoff, kind, q)}).process(range, range);
}

SampleChannels filterChannels(const SampleChannels& channels, SampleRange range, double sampleRate,
                              double cutoff, FilterKind kind, int order, FilterFamily family,
                              std::optional<int> channel) {
    // This copies references to the sample storage; only a filtered channel is replaced by an
    // array of its own.
    SampleChannels out = channels;
    for (std::size_t k = 0; k < channels.size(); ++k) {
        // An index that matches no channel leaves all of them as they were.
        if (channel && *channel != int(k)) {
            continue;
        }
        const SampleArray& input = channels[k];
        std::vector<float> filtered(input.begin(), input.end());
        const auto from = std::size_t(std::clamp<qint64>(range.start, 0, input.size()));
        const auto to = std::size_t(std::clamp<qint64>(range.end, qint64(from), input.size()));
        const std::span<float> part = std::span(filtered).subspan(from, to - from);
        // A new cascade for each channel, so no filter state runs over from one channel into the
        // next.
        filterCascade(sampleRate, cutoff, kind, order, family).process(part, part);
        out[k] = SampleArray(std::move(filtered));
    }
    return out;
}

} // namespace kolibra
