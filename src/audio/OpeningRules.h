#pragma once

#include "host/WavMetadata.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kolibra {

/** A file is decoded completely only when its data chunk and its samples as floats each fit in this. */
constexpr qint64 completeLoadByteLimit = 32LL * 1024 * 1024;
/** The first display reads at most this many samples per channel… */
constexpr qint64 previewSampleLimit = 2'000'000;
/** …and at most this many seconds. */
constexpr double previewSecondsLimit = 30.0;
/** Each channel is a lane of its own. Past this many the lanes are too thin to read even scrolled, and
 * the audio a spectrogram tile reads (every channel) would no longer fit one read of the host. */
constexpr int maxShownChannels = 512;
/** Time-expansion detectors declare rates below this; their recordings are read at a factor of 10. */
constexpr double timeExpansionRateThreshold = 96'000.0;

/** Why a file of `channels` channels cannot be shown, or nullopt when it can. */
std::optional<QString> channelCountRefusal(int channels);

/** The sizes an opening works out from the header before any sample is read. */
struct OpeningPlan {
    double defaultViewDuration = 0.0;
    bool completeLoadEligible = false;
    qint64 previewSampleCount = 0;
    double initialViewDuration = 0.0;
};

/** The view length a newly opened file starts with: the default (ms, 0 or less for all), within the file. */
double defaultViewDuration(double fileDuration, double defaultDurationMs);

/** Whether the data chunk and the samples as 32-bit floats each take at most 32 MiB. */
bool isCompleteLoadEligible(const WavMetadata& metadata);

OpeningPlan planOpening(const WavMetadata& metadata, double defaultDurationMs);

/**
 * The factor a newly opened file gets: the one its recorder declared (GUANO "TE") when there is one,
 * else 10 below 96,000 Hz and 1 from there; unchanged without detection.
 */
double detectedTimeExpansionFactor(double sampleRate, bool autoDetect, double currentFactor,
                                   std::optional<double> declaredFactor = std::nullopt);

/**
 * Whether the host refused the file for its content or name (header and encoding rules), so that the
 * whole-file reader, which applies the same rules, would refuse it too.
 */
bool isWavFormatRefusal(const QString& hostError);

/**
 * Whether a refusal may come from a recording that was never finished (a "data" size of 0xFFFFFFFF or
 * past the end, a RIFF size of 0), which a repaired copy may open.
 */
bool mayBeUnfinishedRecording(const QString& hostError);

/** The last component of a path, after the last "/" or "\". */
QString fileNameOfPath(const QString& path);

/** The first path whose lower-case form ends with ".wav". */
std::optional<QString> firstWavPath(const QStringList& paths);

} // namespace kolibra
