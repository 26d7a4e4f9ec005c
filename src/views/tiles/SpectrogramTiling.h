#pragma once

#include "audio/SampleArray.h"

#include <QString>
#include <vector>

namespace kolibra {

/** Tiles beyond each side of the visible range, computed ahead for scrolling. */
constexpr int paddingTiles = 1;

/** One lane of the spectrogram: a channel and its audio window array. */
struct SpectrogramLane {
    int channel = 0;
    SampleArray samples;
};

/** Everything a spectrogram run depends on; a change of its run key starts a new run. */
struct SpectrogramInputs {
    QString activeFilePath; // empty without a file
    QString audioSourceKey; // the timeline id, else the file path; empty without a source
    bool hasProgressiveSource = false;
    qint64 audioVersion = 0;
    qint64 audioWindowStartSample = 0;
    bool isDirty = false;
    double sampleRate = 0.0;
    qint64 totalSamples = 0; // the timeline length, else the metadata's sample count
    bool showSpectrogram = true;
    double viewStart = 0.0;
    double viewDuration = 0.0;
    std::vector<SpectrogramLane> lanes;
    int fftSize = 512;
    double overlap = 0.0; // the setting; the run uses the effective overlap
    QString windowKind;
    double boxWidth = 1000.0; // width of the first lane's spectrogram box, in layout pixels
};

struct TileSpan {
    qint64 startSample = 0;
    qint64 endSample = 0;
    bool operator==(const TileSpan&) const = default;
};

struct TileTask {
    int lane = 0;
    TileSpan span;
};

/** What a run does: publish nothing, publish empty lanes, or compute tiles. */
struct SpectrogramPlan {
    enum class Outcome { NoLanes, EmptyLanes, Tiles };
    Outcome outcome = Outcome::NoLanes;
    bool progressive = false;
    qint64 sourceTotal = 0;
    double overlap = 0.0; // effective
    std::vector<TileTask> tasks;
};

/** Raises the overlap when zoomed in, to about one frame per pixel column but at most 95 %. */
double effectiveOverlap(double overlap, double boxWidth, double sampleRate, double viewDuration, int fftSize);

/** Two seconds of audio, at least one FFT length; shorter for a file of many channels, whose tile read
 * (the tile and one FFT length each side, every channel) must stay within one read's bytes. */
qint64 tileSamples(double sampleRate, int fftSize, int channelCount = 1);

/**
 * The tiles of size `tile` over [rangeStart, rangeEnd) of an array of `length` samples, one padding tile
 * each side, aligned on multiples of `tile` and cut at `length`; `offset` moves them to absolute indices.
 */
std::vector<TileSpan> tileGrid(qint64 rangeStart, qint64 rangeEnd, qint64 length, qint64 tile,
                               qint64 offset = 0);

/** Whether tiles read their own audio through the progressive source instead of the audio window. */
bool useProgressiveSpectrogram(const SpectrogramInputs& inputs);

QString spectrogramRunKey(const SpectrogramInputs& inputs);

/** The tile tasks of a run, sorted by tile start, then end, then lane: left to right. */
SpectrogramPlan planSpectrogramRun(const SpectrogramInputs& inputs);

} // namespace kolibra
