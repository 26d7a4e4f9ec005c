#pragma once

#include "host/Result.h"
#include "host/UrlLauncher.h"

namespace kolibra {

/** Only http and https addresses (lower-case scheme) without a double quote may leave the program. */
bool isAllowedExternalUrl(const QString& url);

/** Checks the address and hands it to the launcher; answers nothing on success. */
Result<std::monostate> openExternalUrl(UrlLauncher& launcher, const QString& url);

} // namespace kolibra
