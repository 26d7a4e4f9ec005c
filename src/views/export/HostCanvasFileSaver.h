#pragma once

#include "views/export/CanvasFileSaver.h"

namespace kolibra {

class HostClient;

/** The host's save dialog and file writing, over the command bridge. */
class HostCanvasFileSaver : public CanvasFileSaver {
public:
    explicit HostCanvasFileSaver(HostClient& host) : m_host(host) {}
    QFuture<Result<QString>> saveCanvasFile(const QString& format, const QByteArray& bytes,
                                            const std::optional<QString>& recordingPath) override;

private:
    HostClient& m_host;
};

} // namespace kolibra
