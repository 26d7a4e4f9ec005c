#pragma once

#include "shell/DirectoryChooser.h"

namespace kolibra {

class HostClient;

/** The folder dialog and the tree walk of the host, over the command bridge. */
class HostDirectoryChooser : public DirectoryChooser {
public:
    explicit HostDirectoryChooser(HostClient& host) : m_host(host) {}
    QFuture<Result<std::optional<FileEntry>>> selectAudioDirectory() override;

private:
    HostClient& m_host;
};

} // namespace kolibra
