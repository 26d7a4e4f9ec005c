/*
 * Hands the update check and the opening of a web address to the host client, returning its
 * futures unchanged.
 */
#include "shell/HostProgramServices.h"

#include "host/HostClient.h"

namespace kolibra {

QFuture<Result<std::optional<UpdateRecord>>> HostProgramServices::checkAppUpdate() {
    return m_host.checkAppUpdate();
}

QFuture<Result<std::monostate>> HostProgramServices::openExternalUrl(const QString& url) {
    return m_host.openExternalUrl(url);
}

} // namespace kolibra
