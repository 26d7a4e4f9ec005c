#include "host/ProgramVersion.h"

namespace kolibra {

QString programVersion() {
    // Written by the build from the project's version.
    return QStringLiteral(KOLIBRA_VERSION);
}

} // namespace kolibra
