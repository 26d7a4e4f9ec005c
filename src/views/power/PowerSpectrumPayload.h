#pragma once

#include "shell/Settings.h"
#include "views/spectral/PowerSpectrum.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace kolibra {

/**
 * A published power spectrum: sent as "power-spectrum-update" and stored under `kolibra-power-spectrum`,
 * so that a power window opened later starts from it.
 */
struct PowerSpectrumPayload {
    /** N/2 points, frequencies in displayed hertz. */
    std::vector<PowerSpectrumPoint> values;
    /** The view band in displayed hertz. */
    double frequencyMin = 0.0;
    double frequencyMax = 0.0;
    /** Start and end of the analysed interval as displayed, joined by " — ". */
    QString interval;
    /** The power settings, with the FFT size actually used. */
    PowerSettings settings;

    bool operator==(const PowerSpectrumPayload&) const = default;
};

QJsonObject toJson(const PowerSpectrumPayload& payload);
/** The payload of a JSON value; none unless it has every field with the right type. */
std::optional<PowerSpectrumPayload> readPowerSpectrumPayload(const QJsonValue& json);
/** The payload of a stored text; none unless it parses. */
std::optional<PowerSpectrumPayload> parsePowerSpectrumPayload(const QString& text);

} // namespace kolibra
