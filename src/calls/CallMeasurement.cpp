#include "calls/CallMeasurement.h"

#include "calls/FramePowers.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {

// A frame belongs to a call where its ridge stands this far above the noise (dB): high enough that the
// few bins around a call's ridge almost never reach it by chance, low enough to follow a weak call's
// faint ends.
constexpr double edgeExcessDb = 10;
// A strong call ends where it falls this far below its own peak (dB) rather than into the noise, so that
// its reverberation and the window's reach do not lengthen it.
constexpr double edgeBelowPeakDb = 20;
// A frame's centre sees the call this long before it starts (a fraction of the frame length).
constexpr double edgeReach = 0.35;
// Sound spread over more than this share of the band at its peak is a click or a burst, not a call;
// bins count when they are above the threshold and within 25 dB of the peak.
constexpr double maxSpread = 0.5;
constexpr double spreadBelowPeakDb = 25;
// The characteristic frequency is looked for in the last 40 % of the call.
constexpr double finalPart = 0.4;
// The SNR counts the noise this far (real Hz) beyond the call's lowest and highest frequencies.
constexpr double snrMarginHz = 5000;

double fromDb(double db) {
    return std::pow(10.0, db / 10.0);
}

double toDb(double power) {
    return 10.0 * std::log10(std::max(power, 1e-30));
}

struct RidgePoint {
    double centre = 0; ///< file sample at the frame's centre
    double excess = 0; ///< ridge power over the floor
    double power = 0;  ///< interpolated peak power of the ridge
    double bin = 0;    ///< interpolated ridge position, in bins
};

// A parabola through the dB levels of a bin and its neighbours: the peak between bins, and its power.
std::pair<double, double> interpolatedPeak(double before, double at, double after) {
    const double a = toDb(before);
    const double b = toDb(at);
    const double c = toDb(after);
    const double curvature = a - 2 * b + c;
    const double offset = curvature < 0 ? std::clamp(0.5 * (a - c) / curvature, -0.5, 0.5) : 0.0;
    return {offset, fromDb(b - 0.25 * (a - c) * offset)};
}

// The frames of a candidate a fine hop apart: the power of every bin of the band and the ridge (the
// strongest bin over the floor, among those where the candidate was found), between bins.
class FineFrames {
public:
    FineFrames(std::span<const float> samples, qint64 samplesStart, const CallCandidate& candidate,
               const CallAnalysis& analysis, FramePowers& powers)
        : m_floor(candidate.floor), m_first(analysis.measurement.firstBin - 1),
          m_width(analysis.measurement.endBin - m_first + 1) {
        const FrameGrid& grid = analysis.measurement;
        const int n = grid.fftSize;
        const int lo = std::max(grid.firstBin, candidate.firstBin - 2);
        const int hi = std::min(grid.endBin, candidate.endBin + 2);
        const qint64 samplesEnd = samplesStart + qint64(samples.size());
        const qint64 lastStart = std::min(samplesEnd - n, candidate.endSample);
        for (qint64 start = std::max(samplesStart, candidate.startSample - n); start <= lastStart && hi > lo;
             start += grid.hop) {
            m_levels.resize(m_levels.size() + std::size_t(m_width));
            float* level = m_levels.data() + m_levels.size() - std::size_t(m_width);
            powers.compute(samples.data() + (start - samplesStart), m_first, m_width, level);
            m_ridge.push_back(ridge(level, lo, hi, double(start) + n / 2.0));
        }
    }

    const std::vector<RidgePoint>& ridge() const { return m_ridge; }
    /** The power of bin k at frame i. */
    float level(std::size_t i, int k) const {
        return m_levels[i * std::size_t(m_width) + std::size_t(k - m_first)];
    }
    /** Bins with a power, [firstBin(), endBin()). */
    int firstBin() const { return m_first; }
    int endBin() const { return m_first + m_width; }

private:
    RidgePoint ridge(const float* level, int lo, int hi, double centre) const {
        int best = lo;
        double bestExcess = -1;
        for (int k = lo; k < hi; ++k) {
            const double excess = level[k - m_first] / std::max(m_floor[std::size_t(k)], 1e-30f);
            if (excess > bestExcess) {
                bestExcess = excess;
                best = k;
            }
        }
        const auto [offset, power] =
            interpolatedPeak(level[best - m_first - 1], level[best - m_first], level[best - m_first + 1]);
        return {centre, bestExcess, power, best + offset};
    }

    const std::vector<float>& m_floor;
    int m_first;
    int m_width;
    std::vector<float> m_levels;
    std::vector<RidgePoint> m_ridge;
};

struct Span {
    std::size_t first = 0;
    std::size_t last = 0;
};

// Runs of frames above the noise edge, joined when less than the merge gap apart.
std::vector<Span> soundGroups(const std::vector<RidgePoint>& points, const CallAnalysis& analysis) {
    const double edge = fromDb(edgeExcessDb);
    const double reach = edgeReach * analysis.measurement.fftSize;
    std::vector<Span> groups;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].excess < edge) {
            continue;
        }
        if (!groups.empty()) {
            const double gap = (points[i].centre - reach) - (points[groups.back().last].centre + reach);
            if (gap < analysis.mergeGapSamples) {
                groups.back().last = i;
                continue;
            }
        }
        groups.push_back({i, i});
    }
    return groups;
}

// Share of the band's bins carrying the sound at a frame: near 1 for clicks and bursts.
double spread(const FineFrames& frames, std::size_t frame, const std::vector<float>& floor, double limit) {
    int above = 0;
    for (int k = frames.firstBin() + 1; k + 1 < frames.endBin(); ++k) {
        above += frames.level(frame, k) >= limit * floor[std::size_t(k)] ? 1 : 0;
    }
    return double(above) / std::max(1, frames.endBin() - frames.firstBin() - 2);
}

// The ridge's frequency at an edge of the call. Frames that reach over the edge see the call's first
// (or last) instants blended with the next ones, so the ridge is followed back from the frames that lie
// wholly inside: a line through those of the next half frame, carried to the edge.
double edgeBin(const std::vector<const RidgePoint*>& ridge, double edge, double inward, int fftSize) {
    double n = 0, st = 0, sf = 0, stt = 0, stf = 0;
    for (const RidgePoint* point : ridge) {
        const double t = (point->centre - edge) * inward;
        if (t >= fftSize / 2.0 && t <= fftSize) {
            n += 1;
            st += t;
            sf += point->bin;
            stt += t * t;
            stf += t * point->bin;
        }
    }
    const double spread = n * stt - st * st;
    if (n < 2 || !(spread > 0)) {
        return inward > 0 ? ridge.front()->bin : ridge.back()->bin;
    }
    // The line's value at t = 0, the edge.
    const double slope = (n * stf - st * sf) / spread;
    return (sf - slope * st) / n;
}

// The frequency where the ridge is flattest in the call's final part.
double characteristicBin(const std::vector<const RidgePoint*>& ridge, double start, double end, int span) {
    const double from = end - finalPart * (end - start);
    double best = ridge.back()->bin;
    double flattest = HUGE_VAL;
    for (std::size_t i = 0; i < ridge.size(); ++i) {
        if (ridge[i]->centre < from) {
            continue;
        }
        const std::size_t a = i >= std::size_t(span) ? i - std::size_t(span) : 0;
        const std::size_t b = std::min(ridge.size() - 1, i + std::size_t(span));
        if (b == a) {
            continue;
        }
        const double slope =
            std::abs((ridge[b]->bin - ridge[a]->bin) / (ridge[b]->centre - ridge[a]->centre));
        // Later points win ties: a call flattening into its end has its characteristic frequency there.
        if (slope <= flattest) {
            flattest = slope;
            best = ridge[i]->bin;
        }
    }
    return best;
}

} // namespace

std::vector<Call> measureCandidate(std::span<const float> samples, qint64 samplesStart,
                                   const CallCandidate& candidate, const CallAnalysis& analysis,
                                   FramePowers& powers) {
    const FineFrames frames(samples, samplesStart, candidate, analysis, powers);
    const std::vector<RidgePoint>& points = frames.ridge();
    const std::vector<float>& floor = candidate.floor;
    const FrameGrid& grid = analysis.measurement;
    const double reach = edgeReach * grid.fftSize;
    const double binHz = analysis.binHz(grid);
    std::vector<Call> calls;
    for (const Span group : soundGroups(points, analysis)) {
        std::size_t loudest = group.first;
        double peakExcess = 0;
        for (std::size_t i = group.first; i <= group.last; ++i) {
            peakExcess = std::max(peakExcess, points[i].excess);
            loudest = points[i].power > points[loudest].power ? i : loudest;
        }
        const double edge = std::max(fromDb(edgeExcessDb), peakExcess / fromDb(edgeBelowPeakDb));
        std::vector<std::size_t> inside;
        for (std::size_t i = group.first; i <= group.last; ++i) {
            if (points[i].excess >= edge) {
                inside.push_back(i);
            }
        }
        const double startSample = points[inside.front()].centre - reach;
        const double endSample = points[inside.back()].centre + reach;
        const double length = endSample - startSample;
        if (length < analysis.minDurationSamples || length > analysis.maxDurationSamples) {
            continue;
        }
        const double spreadLimit = std::max(analysis.thresholdRatio, peakExcess / fromDb(spreadBelowPeakDb));
        if (spread(frames, loudest, floor, spreadLimit) > maxSpread) {
            continue;
        }

        Call call;
        call.start = analysis.realSeconds(startSample);
        call.end = analysis.realSeconds(endSample);
        call.peakLevelDb = toDb(points[loudest].power / powers.sineGain());
        std::vector<const RidgePoint*> ridge;
        for (const std::size_t i : inside) {
            ridge.push_back(&points[i]);
        }
        const double lastBin = grid.binCount() - 1;
        const double startBin = std::clamp(edgeBin(ridge, startSample, 1, grid.fftSize), 1.0, lastBin);
        const double endBin = std::clamp(edgeBin(ridge, endSample, -1, grid.fftSize), 1.0, lastBin);
        double low = std::min(startBin, endBin);
        double high = std::max(startBin, endBin);
        for (const RidgePoint* point : ridge) {
            low = std::min(low, point->bin);
            high = std::max(high, point->bin);
        }
        call.lowFrequency = low * binHz;
        call.highFrequency = high * binHz;
        call.startFrequency = startBin * binHz;
        call.endFrequency = endBin * binHz;
        const int slopeSpan = std::max(1, grid.fftSize / (4 * grid.hop));
        call.characteristicFrequency = characteristicBin(ridge, startSample, endSample, slopeSpan) * binHz;

        // The call's spectrum, summed over its frames, over its own band widened by the SNR margin.
        const int margin = int(std::ceil(snrMarginHz / binHz));
        const int bandLo = std::max(frames.firstBin() + 1, int(std::floor(low)) - margin);
        const int bandHi = std::min(frames.endBin() - 1, int(std::ceil(high)) + margin + 1);
        // The noise is taken out, so that a tilted background does not pull the peak to its side.
        std::vector<double> spectrum(std::size_t(bandHi - bandLo + 2), 0.0);
        for (const std::size_t i : inside) {
            for (int k = bandLo - 1; k <= bandHi; ++k) {
                spectrum[std::size_t(k - bandLo + 1)] += frames.level(i, k) - floor[std::size_t(k)];
            }
        }
        // Frequency of maximum energy: the peak of that spectrum within the call's range, between bins,
        // once smoothed over neighbouring bins so that the noise left in a broad sweep's spectrum does
        // not choose it.
        std::vector<double> smooth(spectrum.size(), 0.0);
        for (std::size_t k = 1; k + 1 < spectrum.size(); ++k) {
            smooth[k] = std::max(0.0, spectrum[k - 1] + 2 * spectrum[k] + spectrum[k + 1]);
        }
        const auto from =
            std::size_t(std::clamp(int(std::lround(low)) - bandLo + 1, 2, int(smooth.size()) - 3));
        const auto to =
            std::size_t(std::clamp(int(std::lround(high)) - bandLo + 1, int(from), int(smooth.size()) - 3));
        const std::size_t p = std::size_t(
            std::max_element(smooth.begin() + std::ptrdiff_t(from), smooth.begin() + std::ptrdiff_t(to) + 1) -
            smooth.begin());
        const double least = smooth[p] * 1e-3;
        const double offset =
            interpolatedPeak(std::max(smooth[p - 1], least), smooth[p], std::max(smooth[p + 1], least)).first;
        call.peakFrequency = (double(bandLo) - 1 + double(p) + offset) * binHz;

        // Power in the band against the noise there: the signal is what the frames hold beyond the floor.
        double signal = 0;
        double noise = 0;
        for (int k = bandLo; k < bandHi; ++k) {
            signal += spectrum[std::size_t(k - bandLo + 1)];
            noise += floor[std::size_t(k)];
        }
        signal /= double(inside.size());
        call.snrDb = toDb(std::max(signal, noise * 1e-3) / noise);
        calls.push_back(call);
    }
    return calls;
}

} // namespace kolibra
