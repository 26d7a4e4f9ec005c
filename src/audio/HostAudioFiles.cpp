/*
 * Answers file requests by passing them to the host client, mostly unchanged, and hands back its
 * futures. Two answers are reduced on the way: file properties to a size, a chosen entry to its
 * path. Saving takes two calls: first a target is chosen, then a sink is opened on it for the
 * caller to write to and commit.
 */
#include "audio/HostAudioFiles.h"

#include "audio/HostFileRange.h"
#include "audio/HostSaveSink.h"
#include "host/HostClient.h"
#include "host/SaveCommands.h"

namespace kolibra {

QFuture<Result<WavMetadata>> HostAudioFiles::readWavMetadata(const QString& path) {
    return m_host.readWavMetadata(path);
}

QFuture<Result<WavChunkList>> HostAudioFiles::readWavChunks(const QString& path) {
    return m_host.readWavChunks(path);
}

QFuture<Result<RepairedCopy>> HostAudioFiles::repairWavFile(const QString& path, bool dryRun) {
    return m_host.repairWavFile(path, dryRun);
}

QFuture<RangeResult> HostAudioFiles::readFileRange(const QString& path, qint64 startSample,
                                                   qint64 sampleCount) {
    // Qualified because the member of the same name hides the free function; unqualified, the call
    // would not compile.
    return kolibra::readFileRange(m_host, path, startSample, sampleCount);
}

QFuture<Result<QByteArray>> HostAudioFiles::readAudioFile(const QString& path) {
    return m_host.readAudioFile(path);
}

QFuture<Result<std::uint64_t>> HostAudioFiles::fileSize(const QString& path) {
    // Sync runs the lambda in whichever thread settles the host's future, or at once if it is
    // already settled. It captures nothing, so it does not need this object to be alive.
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
            // An answer without an entry stays a success holding nullopt, distinct from a failure.
            return Result<std::optional<QString>>(
                answer.value() ? std::optional<QString>(answer.value()->path) : std::nullopt);
        });
}

QFuture<Result<QList<FileEntry>>> HostAudioFiles::listSiblingAudioFiles(const QString& path) {
    return m_host.listSiblingAudioFiles(path);
}

QFuture<Result<FileProperties>> HostAudioFiles::fileProperties(const QString& path) {
    return m_host.getFileProperties(path);
}

QFuture<Result<QString>> HostAudioFiles::chooseSaveTarget(const std::optional<QString>& path, bool saveAs) {
    // The choice is made before the future exists, so this call returns only afterwards, with a
    // future already finished.
    return QtFuture::makeReadyFuture(chooseAudioSaveTarget(m_dialogs, path, saveAs));
}

Result<std::unique_ptr<SaveSink>> HostAudioFiles::openSaveSink(const QString& target) {
    auto sink = std::make_unique<HostSaveSink>(target);
    Result<std::monostate> opened = sink->open();
    if (!opened.ok()) {
        // The sink is destroyed here, so a caller only ever receives one that opened.
        return Failure{opened.error()};
    }
    return std::unique_ptr<SaveSink>(std::move(sink));
}

} // namespace kolibra
