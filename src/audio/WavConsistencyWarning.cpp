#include "audio/WavConsistencyWarning.h"

#include "shell/NumberFormat.h"
#include "shell/Translator.h"

#include <cmath>

namespace kolibra {

std::optional<QString> wavConsistencyWarning(const std::optional<WavMetadata>& metadata,
                                             qint64 firstChannelSamples, Language language) {
    if (!metadata || firstChannelSamples <= 0 ||
        double(metadata->byteRate) == double(metadata->sampleRate) * double(metadata->blockAlign)) {
        return std::nullopt;
    }
    const double inferredRate = double(metadata->byteRate) / double(metadata->blockAlign);
    // A byte rate or block size of 0 would give a rate of 0 Hz or infinity: no useful hint then.
    if (!std::isfinite(inferredRate) || inferredRate <= 0) {
        return std::nullopt;
    }
    // Both rates are written the French way whatever the interface language; the duration with a point.
    return translate(
        language, u"warning.wavMetadataInconsistent",
        {{QStringLiteral("declaredRate"), formatNumber(metadata->sampleRate, Language::Fr)},
         {QStringLiteral("inferredRate"), formatNumber(inferredRate, Language::Fr)},
         {QStringLiteral("duration"), QString::number(double(firstChannelSamples) / inferredRate, 'f', 2)}});
}

} // namespace kolibra
