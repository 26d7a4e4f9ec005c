#pragma once

#include "host/HostRecords.h"
#include "host/Result.h"

#include <QByteArray>

namespace kolibra {

/** The whole contents of a file, or the operating system's error text. */
Result<QByteArray> readWholeFile(const QString& path);

/** The bytes of a WAV file; other extensions are refused before the disk is touched. */
Result<QByteArray> readAudioFile(const QString& path);

/** Names, times and size of a WAV file (links followed); its contents are not read. */
Result<FileProperties> getFileProperties(const QString& path);

/** A chosen table file: csv or txt, decoded by decodeTableText (UTF-8, else Windows-1252), BOM kept. */
Result<CsvFile> readCsvFile(const QString& path);

/** UTF-8 decoding that replaces each invalid sequence by U+FFFD and keeps a leading byte-order mark. */
QString decodeUtf8Lossy(const QByteArray& bytes);

} // namespace kolibra
