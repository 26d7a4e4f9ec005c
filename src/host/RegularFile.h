#pragma once

#include "host/Result.h"

#include <QByteArray>
#include <QFile>
#include <optional>

namespace kolibra {

/**
 * Opens a regular file (a link to one included) for reading. The open itself never blocks: a FIFO, a
 * device, a socket or a folder is refused with a text naming the path, and the kind is checked again on
 * the opened descriptor so that a path swapped in between is refused too. Answers the error text, or
 * nullopt with `file` open.
 */
std::optional<QString> openRegularFile(QFile& file, const QString& path,
                                       QIODevice::OpenMode mode = QIODevice::ReadOnly);

/**
 * Whether `path` may be written over: nullopt when nothing is there or a regular file is (a link to one
 * included), the error text otherwise. Replacing a FIFO, a device or a folder by a saved file would
 * either block or act on something that is not a recording.
 */
std::optional<QString> nonRegularTarget(const QString& path);

/** The text for a path that holds U+0000, which the system would cut short and so read another file. */
QString nulPathText(const QString& what);

/** The whole contents of a regular file of at most `limitBytes` bytes; a larger one is refused with
 * `tooLarge`. */
Result<QByteArray> readRegularFile(const QString& path, qint64 limitBytes, const QString& tooLarge);

} // namespace kolibra
