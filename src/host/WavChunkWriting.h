#pragma once

#include "host/Result.h"

#include <QByteArray>
#include <QString>
#include <variant>

namespace kolibra {

/**
 * Replaces the metadata chunk `id` of the WAV file at `path` by one holding `contents`: it takes the place
 * of the first chunk of that id, or follows the last chunk when there is none, and other chunks of that
 * id go. Every other byte is copied as it was, the samples included; only the container's size (or the
 * RIFF size an RF64 file keeps in "ds64") is written again. The file is written beside the original and
 * renamed over it, so a failure leaves it untouched. Refuses structural chunks ("fmt ", "data"…).
 */
Result<std::monostate> replaceWavChunk(const QString& path, const QByteArray& id, const QByteArray& contents);

} // namespace kolibra
