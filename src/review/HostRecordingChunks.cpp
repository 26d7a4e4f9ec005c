/*
 * Forwards both chunk operations unchanged to the host client and hands back its futures, so
 * nothing here waits, retries or looks at the results.
 */
#include "review/HostRecordingChunks.h"

#include "host/HostClient.h"

namespace kolibra {

QFuture<Result<WavChunkList>> HostRecordingChunks::readWavChunks(const QString& path) {
    return m_host.readWavChunks(path);
}

QFuture<Result<std::monostate>> HostRecordingChunks::writeWavChunk(const QString& path, const QByteArray& id,
                                                                   const QByteArray& contents) {
    return m_host.writeWavChunk(path, id, contents);
}

} // namespace kolibra
