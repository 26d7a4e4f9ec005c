#pragma once

#include "shell/Settings.h"

#include <QJsonValue>
#include <optional>

namespace kolibra {

class KvStore;

/** The settings read at start-up, with the view's stored frequency bounds (0 and 0 by default). */
struct LoadedSettings {
    AppliedSettings settings;
    FrequencyBand frequencyBounds;
};

/**
 * Reads the settings from the store, each field validated on its own: a value that fails takes its
 * default. Values that would break the program take their default too: an FFT size that is not one
 * of the FFT sizes, a threshold of 0 dB or more, a grid step of 0 or less, and an interpretation
 * sample rate or time-expansion factor below 1.
 */
LoadedSettings loadSettings(const KvStore& store);

/** The stored theme, language and dyslexic mode, read by every window at start-up. */
QString storedTheme(const KvStore& store);
Language storedLanguage(const KvStore& store);
bool storedDyslexicMode(const KvStore& store);

/** A stored value read as a number the way the interface's script engine converts it, if finite. */
std::optional<double> finiteNumber(const QJsonValue& value);

/** Whether a stored value counts as true in a condition of the interface's script engine. */
bool truthy(const QJsonValue& value);

} // namespace kolibra
