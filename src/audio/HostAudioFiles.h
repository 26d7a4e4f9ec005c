#pragma once

#include "audio/AudioFileAccess.h"

namespace kolibra {

class HostClient;

/** Opening and loading over the command bridge: each call is one host command. */
class HostAudioFiles : public AudioFileAccess {
public:
    explicit HostAudioFiles(HostClient& host) : m_host(host) {}

    QFuture<Result<WavMetadata>> readWavMetadata(const QString& path) override;
    QFuture<RangeResult> readFileRange(const QString& path, qint64 startSample, qint64 sampleCount) override;
    QFuture<Result<QByteArray>> readAudioFile(const QString& path) override;
    QFuture<Result<std::uint64_t>> fileSize(const QString& path) override;
    QFuture<Result<std::optional<QString>>> selectAudioFile() override;

private:
    HostClient& m_host;
};

} // namespace kolibra
