#pragma once

#include "host/Result.h"
#include "host/WavByteSource.h"
#include "host/WavMetadata.h"

namespace kolibra {

/**
 * How the walk decides that no format was decoded. The host takes a format code of 0 to mean none;
 * the whole-file decoder asks whether a "fmt " chunk was decoded at all, so a chunk with code 0 reaches
 * the unsupported-format check there.
 */
enum class MissingFormatRule { ZeroFormatCode, NoFormatChunk };

/**
 * Finds the RIFF/WAVE container anywhere in the source (read in 65,536-byte blocks), walks its chunks
 * and validates the format. Only "fmt " and "data" are read; the last of each kind wins. RF64 and BW64
 * containers are read alike, with the 64-bit data size of their "ds64" chunk.
 */
Result<WavMetadata> parseWavHeader(WavByteSource& source, MissingFormatRule rule);

} // namespace kolibra
