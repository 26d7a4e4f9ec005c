/*
 * Works out which stretches of audio a spectrogram run has to compute, and a text key that tells
 * one run from another. planSpectrogramRun turns the view into a sample range, takes either the
 * whole recording or the loaded window as its source, and lets tileGrid cut the range into tiles
 * for each lane. The functions keep no state between calls, and the tiles in a plan are absolute
 * sample indices of the recording.
 */
#include "views/tiles/SpectrogramTiling.h"

#include "audio/TimelineReading.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {

/** A number as the run key writes it: shortest round-trip form, no grouping. */
QString keyNumber(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// No lanes give 0, which also rules out the progressive path.
qint64 longestLane(const SpectrogramInputs& inputs) {
    qint64 loaded = 0;
    for (const SpectrogramLane& lane : inputs.lanes) {
        loaded = std::max(loaded, lane.samples.size());
    }
    return loaded;
}

} // namespace

double effectiveOverlap(double overlap, double boxWidth, double sampleRate, double viewDuration,
                        int fftSize) {
    if (sampleRate == 0 || viewDuration == 0) {
        return overlap;
    }
    // One pixel column covers viewDuration * sampleRate / boxWidth samples, and that hop sets the
    // overlap. At 48000 Hz, 1 s, 1000 pixels and an FFT of 512 the hop is 48 and x is 90.625; at
    // 20 s the hop is 960, x is negative and the setting wins.
    const double x = 100 * (1 - viewDuration * sampleRate / std::max(1.0, boxWidth) / fftSize);
    return std::max(overlap, std::min(95.0, x));
}

qint64 tileSamples(double sampleRate, int fftSize, int channelCount) {
    const qint64 fits = framesPerRead(channelCount) - 2 * qint64(fftSize);
    // The lower bound is applied last, so the FFT length wins even over a smaller read limit.
    return std::max<qint64>(fftSize, std::min(qint64(std::floor(sampleRate * 2)), fits));
}

std::vector<TileSpan> tileGrid(qint64 rangeStart, qint64 rangeEnd, qint64 length, qint64 tile,
                               qint64 offset) {
    std::vector<TileSpan> tiles;
    if (tile <= 0 || length <= 0) {
        return tiles;
    }
    const qint64 p = std::clamp<qint64>(rangeStart, 0, length);
    const qint64 m = std::clamp<qint64>(rangeEnd, p, length);
    const qint64 first = p / tile;
    // Rounds the end up to a whole tile. With tile 100, length 1000 and range 250 to 450, first is
    // 2 and last is 4, so padding gives samples 100 to 600. The max keeps last from falling below
    // first when the range is empty.
    const qint64 last = std::max(first, (m + tile - 1) / tile - 1);
    for (qint64 k = std::max<qint64>(0, first - paddingTiles); k <= last + paddingTiles; ++k) {
        const qint64 start = k * tile;
        if (start >= length) {
            break;
        }
        tiles.push_back({start + offset, std::min(length, start + tile) + offset});
    }
    return tiles;
}

bool useProgressiveSpectrogram(const SpectrogramInputs& inputs) {
    const qint64 loaded = longestLane(inputs);
    return !inputs.audioSourceKey.isEmpty() && inputs.hasProgressiveSource && inputs.totalSamples > 0 &&
           loaded > 0 && loaded < inputs.totalSamples;
}

QString spectrogramRunKey(const SpectrogramInputs& inputs) {
    QStringList lanes;
    for (const SpectrogramLane& lane : inputs.lanes) {
        lanes << QStringLiteral("%1:%2").arg(lane.channel).arg(lane.samples.size());
    }
    // The box width enters the key only through the effective overlap, so a resize that leaves the
    // overlap alone keeps the key.
    const double overlap = effectiveOverlap(inputs.overlap, inputs.boxWidth, inputs.sampleRate,
                                            inputs.viewDuration, inputs.fftSize);
    return QStringList{inputs.activeFilePath.isEmpty() ? QStringLiteral("memory") : inputs.activeFilePath,
                       inputs.audioSourceKey.isEmpty() ? QStringLiteral("source") : inputs.audioSourceKey,
                       QString::number(inputs.audioVersion),
                       QString::number(inputs.audioWindowStartSample),
                       QString::number(inputs.fftSize),
                       keyNumber(overlap),
                       inputs.isDirty ? QStringLiteral("dirty") : QStringLiteral("clean"),
                       keyNumber(inputs.sampleRate),
                       inputs.showSpectrogram ? QStringLiteral("spectrogram")
                                              : QStringLiteral("no-spectrogram"),
                       keyNumber(inputs.viewDuration),
                       keyNumber(inputs.viewStart),
                       lanes.join(u','),
                       QString::number(inputs.totalSamples),
                       inputs.windowKind}
        .join(u':');
}

SpectrogramPlan planSpectrogramRun(const SpectrogramInputs& inputs) {
    SpectrogramPlan plan;
    const double sr = inputs.sampleRate;
    if (!inputs.showSpectrogram || inputs.lanes.empty() || sr == 0 || inputs.viewDuration == 0) {
        return plan;
    }
    plan.overlap = effectiveOverlap(inputs.overlap, inputs.boxWidth, sr, inputs.viewDuration, inputs.fftSize);
    // Floor and ceil widen the range to whole samples, so a partly visible sample at either edge
    // is included.
    const qint64 first = qint64(std::floor(inputs.viewStart * sr));
    const qint64 last = qint64(std::ceil((inputs.viewStart + inputs.viewDuration) * sr));
    const qint64 loaded = longestLane(inputs);
    const qint64 total = inputs.totalSamples;
    const qint64 windowStart = inputs.audioWindowStartSample;

    plan.progressive = useProgressiveSpectrogram(inputs);
    qint64 vs = 0;
    qint64 ve = 0;
    if (plan.progressive) {
        vs = std::clamp<qint64>(first, 0, total);
        ve = std::max(vs, std::min(total, last));
        plan.sourceTotal = total;
    } else {
        // Cuts the view to the loaded window; a view wholly outside it leaves ve <= vs and ends as
        // EmptyLanes.
        vs = std::max(first, windowStart);
        ve = std::min(last, windowStart + loaded);
        plan.sourceTotal = loaded;
    }
    plan.outcome = SpectrogramPlan::Outcome::EmptyLanes;
    if (ve <= vs) {
        return plan;
    }
    plan.outcome = SpectrogramPlan::Outcome::Tiles;

    // Every channel from index 2 has a lane, so the last lane's channel tells how many the file has.
    const int channelCount = inputs.lanes.empty() ? 1 : inputs.lanes.back().channel + 1;
    const qint64 tile = tileSamples(sr, inputs.fftSize, channelCount);
    for (int lane = 0; lane < int(inputs.lanes.size()); ++lane) {
        // The loaded arrays start at windowStart, so the range is shifted to array indices and
        // tileGrid adds windowStart back.
        const std::vector<TileSpan> spans =
            plan.progressive ? tileGrid(vs, ve, total, tile)
                             : tileGrid(vs - windowStart, ve - windowStart, inputs.lanes[lane].samples.size(),
                                        tile, windowStart);
        for (const TileSpan& span : spans) {
            plan.tasks.push_back({lane, span});
        }
    }
    // Lanes were added one after another; sorting by time first puts the same tile of each lane
    // side by side, so no channel waits for another to finish.
    std::stable_sort(plan.tasks.begin(), plan.tasks.end(), [](const TileTask& a, const TileTask& b) {
        return std::tie(a.span.startSample, a.span.endSample, a.lane) <
               std::tie(b.span.startSample, b.span.endSample, b.lane);
    });
    return plan;
}

} // namespace kolibra
