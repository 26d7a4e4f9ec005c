/*
 * Supplies the web addresses, starting from the built-in ones and letting the environment replace
 * each of them independently. Setting only KOLIBRA_SUPPORT_URL, for instance, leaves the website
 * at its default.
 */
#include "shell/ProgramAddresses.h"

#include <QtGlobal>

namespace kolibra {

ProgramAddresses ProgramAddresses::defaults() {
    return {QStringLiteral("https://www.verdanta.fr/"),
            QStringLiteral("https://www.verdanta.fr/products/kolibra/support/")};
}

ProgramAddresses ProgramAddresses::fromEnvironment() {
    ProgramAddresses addresses = defaults();
    const QString website = qEnvironmentVariable("KOLIBRA_WEBSITE_URL");
    const QString support = qEnvironmentVariable("KOLIBRA_SUPPORT_URL");
    // An unset variable also reads as an empty string, so one test covers both cases and an empty
    // value can't blank the address.
    if (!website.isEmpty()) {
        addresses.website = website;
    }
    if (!support.isEmpty()) {
        addresses.support = support;
    }
    return addresses;
}

} // namespace kolibra
