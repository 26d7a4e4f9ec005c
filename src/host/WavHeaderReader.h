#pragma once

#include "host/Result.h"
#include "host/WavMetadata.h"

class QIODevice;

namespace kolibra {

/** Reads the WAV header of an open, seekable device without loading the file: the body of
 *  read_wav_metadata once the extension is checked. Failures: the header texts or the device's error. */
Result<WavMetadata> readWavMetadata(QIODevice& file);

/** Opens `path` read-only and reads its header; an open failure gives the system's error text. */
Result<WavMetadata> readWavMetadata(const QString& path);

} // namespace kolibra
