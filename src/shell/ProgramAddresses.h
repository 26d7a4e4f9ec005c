#pragma once

#include <QString>

namespace kolibra {

/** The publisher's web addresses the About menu opens; settings of the program with built-in defaults. */
struct ProgramAddresses {
    QString website;
    QString support;

    static ProgramAddresses defaults();
    /** The defaults, each replaced by KOLIBRA_WEBSITE_URL or KOLIBRA_SUPPORT_URL when that is set. */
    static ProgramAddresses fromEnvironment();
};

} // namespace kolibra
