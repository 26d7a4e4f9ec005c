#include "calls/CallMeasurement.h"

#include "calls/FramePowers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace kolibra {

namespace {

// A frame belongs to a call where its ridge stands this far above the noise (dB): high enough that the
// few bins around a call's ridge almost never reach it by chance, low enough to follow a weak call's
// faint ends.
constexpr double edgeExcessDb = 10;
// A strong call ends where it falls this far below its own peak (dB) rather than into the noise, so that
// its reverberation and the window's reach do not lengthen it.
constexpr double edgeBelowPeakDb = 20;
// The first frame that rises above the edge is centred this long (a share of the frame length) before
// the call's start, where the window's tail already holds the call's first instants; the last one as long
// after its end.
constexpr double edgeLag = 0.1;
// A frame whose sound covers more than this share of the spectrum is a click or a burst of noise, not a
// call, whose energy at any instant lies near its ridge and harmonics. Bins count from this far above the
// noise (dB), which a bin of noise alone passes about one time in twelve, and from the second figure below
// the frame's strongest bin (dB), as a loud call leaks through the window into bins further away.
constexpr double maxSpread = 0.5;
constexpr double spreadExcessDb = 4;
constexpr double spreadBelowPeakDb = 30;
// A call fading for a moment into the noise (a constant frequency under interference) is followed
// through the dip while its ridge stays this far above the noise (dB) within this many bins of its course.
constexpr double followExcessDb = 4;
constexpr int followBins = 2;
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
    double centre = 0;      ///< file sample at the frame's centre
    double excess = 0;      ///< ridge power over the floor
    double power = 0;       ///< interpolated peak power of the ridge
    double bin = 0;         ///< interpolated ridge position, in bins
    bool broadband = false; ///< sound over most of the band: a click or a burst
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

// The frames of a candidate a fine hop apart: the power of every bin and the ridge (the strongest bin
// over the floor, among those where the candidate was found), between bins.
class FineFrames {
public:
    FineFrames(std::span<const float> samples, qint64 samplesStart, const CallCandidate& candidate,
               const CallAnalysis& analysis, FramePowers& powers)
        : m_floor(candidate.floor), m_width(analysis.binCount()), m_divisor(std::size_t(m_width)),
          m_excess(std::size_t(m_width)) {
        for (std::size_t k = 0; k < m_divisor.size(); ++k) {
            m_divisor[k] = std::max(m_floor[k], 1e-30f);
        }
        const int n = analysis.fftSize;
        const int lo = std::max(analysis.firstBin, candidate.firstBin - 2);
        const int hi = std::min(analysis.endBin, candidate.endBin + 2);
        const qint64 samplesEnd = samplesStart + qint64(samples.size());
        const qint64 firstStart = std::max(samplesStart, candidate.startSample - n);
        const qint64 lastStart = std::min(samplesEnd - n, candidate.endSample);
        if (lastStart >= firstStart && hi > lo) {
            const auto frames = std::size_t((lastStart - firstStart) / analysis.fineHop + 1);
            m_levels.reserve(frames * std::size_t(m_width));
            m_ridge.reserve(frames);
        }
        for (qint64 start = firstStart; start <= lastStart && hi > lo; start += analysis.fineHop) {
            m_levels.resize(m_levels.size() + std::size_t(m_width));
            float* level = m_levels.data() + m_levels.size() - std::size_t(m_width);
            powers.compute(samples.data() + (start - samplesStart), 0, m_width, level);
            m_ridge.push_back(ridge(level, lo, hi, double(start) + n / 2.0));
        }
    }

    const std::vector<RidgePoint>& ridge() const { return m_ridge; }
    const std::vector<float>& floor() const { return m_floor; }
    /** The power of bin k at frame i. */
    float level(std::size_t i, int k) const { return m_levels[i * std::size_t(m_width) + std::size_t(k)]; }
    int binCount() const { return m_width; }

private:
    RidgePoint ridge(const float* level, int lo, int hi, double centre) {
        // Every bin's excess over the floor at once, in single precision like the levels: this loop
        // vectorises, and the ridge and the spread below only compare its values. The excess is never
        // negative nor NaN (levels are powers, the floor finite and above 0), so its bits, read as an
        // integer, are in its order: their maximum is found in the same vectorised loop.
        float* excess = m_excess.data();
        const float* divisor = m_divisor.data();
        std::int32_t strongestBits = 0;
        for (int k = 1; k < m_width; ++k) {
            excess[k] = level[k] / divisor[k];
            strongestBits = std::max(strongestBits, std::bit_cast<std::int32_t>(excess[k]));
        }
        const float strongest = std::bit_cast<float>(strongestBits);
        int best = lo;
        float bestExcess = -1;
        for (int k = lo; k < hi; ++k) {
            if (excess[k] > bestExcess) {
                bestExcess = excess[k];
                best = k;
            }
        }
        const auto [offset, power] = interpolatedPeak(level[best - 1], level[best], level[best + 1]);
        const double limit = std::max(m_spreadExcess, double(strongest) / m_spreadBelowPeak);
        const auto spread = std::count_if(m_excess.begin() + 1, m_excess.end(),
                                          [limit](float e) { return double(e) >= limit; });
        return {centre, bestExcess, power, best + offset, double(spread) > maxSpread * (m_width - 1)};
    }

    const std::vector<float>& m_floor;
    int m_width;
    /** The floor kept away from 0, by which levels are divided. */
    std::vector<float> m_divisor;
    /** The current frame's levels over the floor. */
    std::vector<float> m_excess;
    const double m_spreadExcess = fromDb(spreadExcessDb);
    const double m_spreadBelowPeak = fromDb(spreadBelowPeakDb);
    std::vector<float> m_levels;
    std::vector<RidgePoint> m_ridge;
};

struct Span {
    std::size_t first = 0;
    std::size_t last = 0;
};

// Whether the ridge of frame `from` can be followed frame by frame to frame `to`, never leaving the
// bins near its course nor falling back into the noise.
bool followed(const FineFrames& frames, std::size_t from, std::size_t to) {
    const std::vector<RidgePoint>& points = frames.ridge();
    const double limit = fromDb(followExcessDb);
    int course = int(std::lround(points[from].bin));
    for (std::size_t i = from + 1; i <= to; ++i) {
        int best = -1;
        double strongest = limit;
        for (int k = std::max(1, course - followBins);
             k <= std::min(frames.binCount() - 2, course + followBins); ++k) {
            const double excess = frames.level(i, k) / std::max(frames.floor()[std::size_t(k)], 1e-30f);
            if (excess >= strongest) {
                strongest = excess;
                best = k;
            }
        }
        if (best < 0 || points[i].broadband) {
            return false;
        }
        course = best;
    }
    return std::abs(points[to].bin - course) <= followBins + 1;
}

// Runs of frames above the noise edge, clicks and bursts left out, joined when less than the merge gap
// apart or when the call can be followed from one to the next.
std::vector<Span> soundGroups(const FineFrames& frames, const CallAnalysis& analysis) {
    const std::vector<RidgePoint>& points = frames.ridge();
    const double edge = fromDb(edgeExcessDb);
    const double lag = edgeLag * analysis.fftSize;
    std::vector<Span> groups;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].excess < edge || points[i].broadband) {
            continue;
        }
        if (!groups.empty()) {
            const std::size_t last = groups.back().last;
            const double gap = (points[i].centre + lag) - (points[last].centre - lag);
            if (gap < analysis.mergeGapSamples || (i > last + 1 && followed(frames, last, i))) {
                groups.back().last = i;
                continue;
            }
        }
        groups.push_back({i, i});
    }
    return groups;
}

// The ridge's frequency at an edge of the call. Frames that reach over the edge see the call's first
// (or last) instants blended with the next ones, so the ridge is followed back from the frames that lie
// wholly inside: a line through those of the next half frame, carried to the edge.
double edgeBin(const std::vector<const RidgePoint*>& ridge, double edge, double inward, int fftSize) {
    double n = 0, st = 0, sf = 0, stt = 0, stf = 0;
    for (const RidgePoint* point : ridge) {
        const double t = (point->centre - edge) * inward / fftSize;
        if (t >= 0.5 && t <= 1) {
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

// The peak frequency and the SNR, from the call's spectrum summed over its frames, over its own band
// widened by the SNR margin (bins low to high, between bins).
void measureSpectrum(const FineFrames& frames, const std::vector<std::size_t>& inside,
                     const std::vector<float>& floor, double low, double high, double binHz, Call& call) {
    const int margin = std::max(2, int(std::ceil(snrMarginHz / binHz)));
    const int bandLo = std::max(1, int(std::floor(low)) - margin);
    const int bandHi = std::min(frames.binCount() - 1, int(std::ceil(high)) + margin + 1);
    // The noise is taken out, so that a tilted background does not pull the peak to its side.
    std::vector<double> spectrum(std::size_t(bandHi - bandLo + 2), 0.0);
    for (const std::size_t i : inside) {
        for (int k = bandLo - 1; k <= bandHi; ++k) {
            spectrum[std::size_t(k - bandLo + 1)] += frames.level(i, k) - floor[std::size_t(k)];
        }
    }
    // Frequency of maximum energy: the peak of that spectrum within the call's range, between bins, once
    // smoothed over neighbouring bins so that the noise left in a broad sweep's spectrum does not choose it.
    std::vector<double> smooth(spectrum.size(), 0.0);
    for (std::size_t k = 1; k + 1 < spectrum.size(); ++k) {
        smooth[k] = std::max(0.0, spectrum[k - 1] + 2 * spectrum[k] + spectrum[k + 1]);
    }
    const int last = std::max(1, int(smooth.size()) - 2);
    const auto from = std::size_t(std::clamp(int(std::lround(low)) - bandLo + 1, 1, last));
    const auto to = std::size_t(std::clamp(int(std::lround(high)) - bandLo + 1, int(from), last));
    const auto p = std::size_t(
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
}

} // namespace

std::vector<Call> measureCandidate(std::span<const float> samples, qint64 samplesStart,
                                   const CallCandidate& candidate, const CallAnalysis& analysis,
                                   FramePowers& powers) {
    const FineFrames frames(samples, samplesStart, candidate, analysis, powers);
    const std::vector<RidgePoint>& points = frames.ridge();
    const std::vector<float>& floor = candidate.floor;
    const double lag = edgeLag * analysis.fftSize;
    const double binHz = analysis.binHz();
    std::vector<Call> calls;
    for (const Span group : soundGroups(frames, analysis)) {
        // Groups start and end on frames of sound; clicks inside them are left out.
        std::size_t loudest = group.first;
        double peakExcess = 0;
        for (std::size_t i = group.first; i <= group.last; ++i) {
            if (!points[i].broadband) {
                peakExcess = std::max(peakExcess, points[i].excess);
                loudest = points[i].power > points[loudest].power ? i : loudest;
            }
        }
        const double edge = std::max(fromDb(edgeExcessDb), peakExcess / fromDb(edgeBelowPeakDb));
        std::vector<std::size_t> inside;
        for (std::size_t i = group.first; i <= group.last; ++i) {
            if (points[i].excess >= edge && !points[i].broadband) {
                inside.push_back(i);
            }
        }
        const double startSample = points[inside.front()].centre + lag;
        const double endSample = points[inside.back()].centre - lag;
        const double length = endSample - startSample;
        if (length < analysis.minDurationSamples || length > analysis.maxDurationSamples) {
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
        const double lastBin = analysis.binCount() - 1;
        const double startBin = std::clamp(edgeBin(ridge, startSample, 1, analysis.fftSize), 1.0, lastBin);
        const double endBin = std::clamp(edgeBin(ridge, endSample, -1, analysis.fftSize), 1.0, lastBin);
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
        const int slopeSpan = std::max(1, analysis.fftSize / (4 * analysis.fineHop));
        call.characteristicFrequency = characteristicBin(ridge, startSample, endSample, slopeSpan) * binHz;

        measureSpectrum(frames, inside, floor, low, high, binHz, call);
        calls.push_back(call);
    }
    return calls;
}

} // namespace kolibra
