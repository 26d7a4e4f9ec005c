/*
 * Forwards the folder choice to the host client and returns its future unchanged.
 */
#include "shell/HostDirectoryChooser.h"

#include "host/HostClient.h"

namespace kolibra {

QFuture<Result<std::optional<FileEntry>>> HostDirectoryChooser::selectAudioDirectory() {
    return m_host.selectAudioDirectory();
}

} // namespace kolibra
