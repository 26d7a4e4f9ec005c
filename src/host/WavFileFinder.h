#pragma once

#include "host/HostRecords.h"
#include "host/Result.h"

#include <QStringList>

namespace kolibra {

/**
 * The WAV file that a table cell names: the name itself when it exists, else a file of the same folder
 * whose stem equals the name's stem (ASCII letter case ignored).
 */
Result<FileEntry> findWavFileInDirectory(const QString& directory, const QString& fileName);

/**
 * Walks `directory` (files of a folder before its sub-folders, links skipped) and pairs each named stem
 * with the first WAV file met; stops as soon as every name has its file.
 */
Result<QList<WavMatch>> scanWavMatchesInDirectory(const QString& directory, const QStringList& fileNames);

} // namespace kolibra
