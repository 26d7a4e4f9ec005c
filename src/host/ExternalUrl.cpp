/*
 * Gates external links: an address that fails the prefix and quote test never reaches the
 * launcher, and a failed launch becomes an error text.
 */
#include "host/ExternalUrl.h"

namespace kolibra {

bool isAllowedExternalUrl(const QString& url) {
    return (url.startsWith(QLatin1StringView("https://")) || url.startsWith(QLatin1StringView("http://"))) &&
           !url.contains(u'"');
}

Result<std::monostate> openExternalUrl(UrlLauncher& launcher, const QString& url) {
    if (!isAllowedExternalUrl(url)) {
        return Failure{QStringLiteral("URL externe non autorisee.")};
    }
    const UrlLauncher::Result result = launcher.launch(url);
    // Checked before the outcome so that the launcher's own text wins over the general one.
    if (result.startError) {
        return Failure{*result.startError};
    }
    if (result.outcome != UrlLauncher::Outcome::Launched) {
        return Failure{QStringLiteral("Unable to open the external URL.")};
    }
    return std::monostate{};
}

} // namespace kolibra
