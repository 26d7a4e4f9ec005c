#pragma once

#include "host/HostRecords.h"
#include "host/Result.h"

#include <QByteArray>

namespace kolibra {

/** The whole-file reader of the UI only decodes files of up to 32 MiB: nothing larger is read whole. */
constexpr qint64 audioFileReadLimit = 32LL * 1024 * 1024;
/** Far beyond any table a person edits, and well below what a byte array can hold. */
constexpr qint64 csvFileReadLimit = 256LL * 1024 * 1024;

/** The bytes of a WAV file of at most 32 MiB; other extensions are refused before the disk is touched. */
Result<QByteArray> readAudioFile(const QString& path);

/** Names, times and size of a WAV file (links followed); its contents are not read. */
Result<FileProperties> getFileProperties(const QString& path);

/** A chosen table file of at most 256 MiB: csv or txt, decoded by decodeTableText (UTF-16 by its mark,
 * UTF-8, else Windows-1252), mark kept. */
Result<CsvFile> readCsvFile(const QString& path);

} // namespace kolibra
