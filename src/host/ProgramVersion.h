#pragma once

#include <QString>

namespace kolibra {

/**
 * The program's version, the project version of the build: the one place the host (update check),
 * the main window's title and the About dialog take it from.
 */
QString programVersion();

} // namespace kolibra
