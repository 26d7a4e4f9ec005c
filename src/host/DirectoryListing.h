#pragma once

#include "host/HostRecords.h"
#include "host/Result.h"

namespace kolibra {

/**
 * The WAV tree of a folder: folders (links followed) that hold WAV files somewhere below them, and the
 * WAV files; folders first, each group ordered by lower-cased name. A link that leads back to a folder
 * already being walked is skipped, so link cycles end. An unreadable folder simply has no children.
 */
FileEntry directoryTree(const QString& directory);

/** The WAV files beside `path` (links followed), ordered by lower-cased name, then by path. */
Result<QList<FileEntry>> listSiblingAudioFiles(const QString& path);

/** Sort key of the listings: the fully lower-cased name, compared byte by byte as UTF-8. */
QByteArray nameSortKey(const QString& name);

} // namespace kolibra
