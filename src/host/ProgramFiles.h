#pragma once

#include "host/Result.h"

#include <QByteArray>
#include <QString>
#include <variant>

namespace kolibra {

/** The bundled example recording `fileName` beside the program (examples/ or ../share/kolibra/examples/),
 * or an empty text when it is not there. */
QString exampleRecordingPath(const QString& fileName);

/** Writes `bytes` to the file at `path`, replacing it (a screenshot the run script asked for). */
Result<std::monostate> writeBytesToFile(const QString& path, const QByteArray& bytes);

} // namespace kolibra
