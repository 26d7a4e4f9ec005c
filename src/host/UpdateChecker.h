#pragma once

#include "host/HostRecords.h"
#include "host/Result.h"

#include <QUrl>
#include <optional>

namespace kolibra {

/** Where and how the update check asks; every value is a setting with a built-in default. */
struct UpdateConfig {
    /** The publisher's update manifest endpoint (https; plain http only for the loopback host). */
    QUrl endpoint;
    /** The running program's version. */
    QString currentVersion;
    /** This build's entry in the manifest's "platforms", such as "linux-x86_64". */
    QString platform;
    /** Longest wait for the next bytes of the answer. */
    int timeoutMs = 30000;
    /** Longest the whole check may take, however steadily a server drips its answer. */
    int deadlineMs = 60000;
    /** A manifest holds a few versions and addresses; anything larger is not one. */
    qint64 manifestLimitBytes = 1024 * 1024;

    static UpdateConfig defaults();
    /** The defaults, with the endpoint taken from KOLIBRA_UPDATE_ENDPOINT when that is set. */
    static UpdateConfig fromEnvironment();
};

/**
 * Reads an update manifest (see docs/update-manifest.md): nullopt when it offers no newer version for
 * this platform, the update record when it does, an error text when it cannot be read.
 */
Result<std::optional<UpdateRecord>> evaluateUpdateManifest(const QByteArray& manifest,
                                                           const UpdateConfig& config);

/**
 * Fetches the manifest and evaluates it. Blocks the calling thread (it runs its own event loop), so it
 * belongs on a background task, never on the UI thread.
 */
Result<std::optional<UpdateRecord>> checkForUpdate(const UpdateConfig& config);

} // namespace kolibra
