#include "audio/HostAudioFiles.h"

#include "audio/HostFileRange.h"
#include "host/HostClient.h"

namespace kolibra {

QFuture<Result<WavMetadata>> HostAudioFiles::readWavMetadata(const QString& path) {
    return m_host.readWavMetadata(path);
}

QFuture<RangeResult> HostAudioFiles::readFileRange(const QString& path, qint64 startSample,
                                                   qint64 sampleCount) {
    return kolibra::readFileRange(m_host, path, startSample, sampleCount);
}

QFuture<Result<QByteArray>> HostAudioFiles::readAudioFile(const QString& path) {
    return m_host.readAudioFile(path);
}

QFuture<Result<std::uint64_t>> HostAudioFiles::fileSize(const QString& path) {
    return m_host.getFileProperties(path).then(
        QtFuture::Launch::Sync, [](const Result<FileProperties>& answer) {
            return answer.ok() ? Result<std::uint64_t>(answer->size)
                               : Result<std::uint64_t>(Failure{answer.error()});
        });
}

QFuture<Result<std::optional<QString>>> HostAudioFiles::selectAudioFile() {
    return m_host.selectAudioFile().then(
        QtFuture::Launch::Sync, [](const Result<std::optional<FileEntry>>& answer) {
            if (!answer.ok()) {
                return Result<std::optional<QString>>(Failure{answer.error()});
            }
            return Result<std::optional<QString>>(
                answer.value() ? std::optional<QString>(answer.value()->path) : std::nullopt);
        });
}

} // namespace kolibra
