#pragma once

#include "shell/ProgramServices.h"

namespace kolibra {

class HostClient;

/** The update check and the URL hand-over over the command bridge: each call is one host command. */
class HostProgramServices : public ProgramServices {
public:
    explicit HostProgramServices(HostClient& host) : m_host(host) {}

    QFuture<Result<std::optional<UpdateRecord>>> checkAppUpdate() override;
    QFuture<Result<std::monostate>> openExternalUrl(const QString& url) override;

private:
    HostClient& m_host;
};

} // namespace kolibra
