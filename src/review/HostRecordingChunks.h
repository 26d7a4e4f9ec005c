/*
 * Adapts the host client to the chunk interface LabelWriter uses.
 */
#pragma once

#include "review/LabelWriter.h"

namespace kolibra {

class HostClient;

/** Writing labels over the command bridge. */
class HostRecordingChunks : public RecordingChunkAccess {
public:
    explicit HostRecordingChunks(HostClient& host) : m_host(host) {}

    QFuture<Result<WavChunkList>> readWavChunks(const QString& path) override;
    QFuture<Result<std::monostate>> writeWavChunk(const QString& path, const QByteArray& id,
                                                  const QByteArray& contents) override;

private:
    // Held by reference and not owned, so the client has to outlive this adapter.
    HostClient& m_host;
};

} // namespace kolibra
