#pragma once

#include "audio/HostFailure.h"
#include "audio/RangeResult.h"
#include "audio/TimelineReading.h"

#include <QFuture>
#include <stdexcept>

namespace kolibra {

class HostClient;

/**
 * `readFileRange`: frames [startSample, startSample + sampleCount) of a WAV file through the
 * sample-range command, decoded on the UI thread; the channels view the response without copying when
 * it is aligned. A failure sets a HostFailure on the future.
 */
QFuture<RangeResult> readFileRange(HostClient& host, const QString& path, qint64 startSample,
                                   qint64 sampleCount);

/** readFileRange bound to one host client, as the timeline reads want it. */
FileRangeReader makeFileRangeReader(HostClient& host);

} // namespace kolibra
