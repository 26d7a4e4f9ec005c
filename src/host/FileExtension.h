#pragma once

#include <QString>

namespace kolibra {

/** The text after the last "." of the path's last component; empty when there is none (a name that starts
 *  with its only "." has none). */
QString fileExtension(const QString& path);

/** Whether the path's extension equals `extension` (lower case), ignoring ASCII letter case only. */
bool hasExtension(const QString& path, QStringView extension);

} // namespace kolibra
