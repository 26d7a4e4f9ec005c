#pragma once

#include "audio/AudioFileAccess.h"

namespace kolibra {

class DialogProvider;
class HostClient;

/**
 * Opening and loading over the command bridge, each call one host command. Saving streams its bytes
 * through the host's atomic writer instead of handing a whole file to save_audio_file, so a save never
 * holds the recording in memory; its target is chosen by the same rules, with the dialog shown here.
 */
class HostAudioFiles : public AudioFileAccess {
public:
    HostAudioFiles(HostClient& host, DialogProvider& dialogs) : m_host(host), m_dialogs(dialogs) {}

    QFuture<Result<WavMetadata>> readWavMetadata(const QString& path) override;
    QFuture<Result<WavChunkList>> readWavChunks(const QString& path) override;
    QFuture<Result<RepairedCopy>> repairWavFile(const QString& path, bool dryRun) override;
    QFuture<RangeResult> readFileRange(const QString& path, qint64 startSample, qint64 sampleCount) override;
    QFuture<Result<QByteArray>> readAudioFile(const QString& path) override;
    QFuture<Result<std::uint64_t>> fileSize(const QString& path) override;
    QFuture<Result<std::optional<QString>>> selectAudioFile() override;
    QFuture<Result<QList<FileEntry>>> listSiblingAudioFiles(const QString& path) override;
    QFuture<Result<FileProperties>> fileProperties(const QString& path) override;
    QFuture<Result<QString>> chooseSaveTarget(const std::optional<QString>& path, bool saveAs) override;
    Result<std::unique_ptr<SaveSink>> openSaveSink(const QString& target) override;

private:
    HostClient& m_host;
    DialogProvider& m_dialogs;
};

} // namespace kolibra
