#pragma once

#include <QString>
#include <optional>

namespace kolibra {

// Every readout shows real values: file time divided by the interpretation factor S, file frequency
// multiplied by it.

/** "mm:ss.sss" (5 decimals when precise); "00:00.000" for a time that is not finite. */
QString displayTime(double fileTime, double factor, bool precise = false);
/** "1.50 kHz" from 1,000 Hz up, else whole hertz ("440 Hz"); "—" without a frequency. */
QString displayFrequency(std::optional<double> fileFrequency, double factor);
/** Milliseconds with two decimals: "12.50 ms". */
QString displayDurationMs(double fileDuration, double factor);

} // namespace kolibra
