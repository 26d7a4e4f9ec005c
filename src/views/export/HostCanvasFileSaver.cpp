/*
 * Passes save requests unchanged to the host client, which must outlive this object, and returns
 * the client's future.
 */
#include "views/export/HostCanvasFileSaver.h"

#include "host/HostClient.h"

namespace kolibra {

QFuture<Result<QString>> HostCanvasFileSaver::saveCanvasFile(const QString& format, const QByteArray& bytes,
                                                             const std::optional<QString>& recordingPath) {
    return m_host.saveCanvasFile(format, bytes, recordingPath);
}

} // namespace kolibra
