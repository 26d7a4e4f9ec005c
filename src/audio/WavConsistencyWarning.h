#pragma once

#include "host/WavMetadata.h"
#include "shell/Language.h"

#include <QString>
#include <optional>

namespace kolibra {

/**
 * The warning shown when the header's byte rate does not match its sample rate, with the duration the
 * loaded samples would have at the rate the byte rate implies. None without metadata, without samples,
 * for a consistent header, or when the implied rate is not a positive finite number.
 */
std::optional<QString> wavConsistencyWarning(const std::optional<WavMetadata>& metadata,
                                             qint64 firstChannelSamples, Language language);

} // namespace kolibra
