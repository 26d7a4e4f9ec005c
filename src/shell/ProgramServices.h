#pragma once

#include "host/HostRecords.h"
#include "host/Result.h"

#include <QFuture>
#include <optional>
#include <variant>

namespace kolibra {

/**
 * The host commands the window's frame uses besides files: the update check and handing a web address
 * to the browser. Every future settles on the UI thread. The program passes an implementation over the
 * command bridge; tests pass a fake.
 */
class ProgramServices {
public:
    virtual ~ProgramServices() = default;

    /** check_app_update: the newer release, or none when this version is the newest. */
    virtual QFuture<Result<std::optional<UpdateRecord>>> checkAppUpdate() = 0;
    /** open_external_url: only http and https addresses leave the program. */
    virtual QFuture<Result<std::monostate>> openExternalUrl(const QString& url) = 0;
};

} // namespace kolibra
