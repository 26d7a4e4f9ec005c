#pragma once

#include "audio/RangeResult.h"
#include "host/Result.h"
#include "host/WavMetadata.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace kolibra {

/** A host command that failed, carried through a future; `text` is the host's plain error text. */
class HostCommandError : public std::runtime_error {
public:
    explicit HostCommandError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

/**
 * The host commands that opening and loading a sequence use. Every future settles on the UI thread.
 * The window passes an implementation over the command bridge; tests pass a fake.
 */
class AudioFileAccess {
public:
    virtual ~AudioFileAccess() = default;

    /** read_wav_metadata */
    virtual QFuture<Result<WavMetadata>> readWavMetadata(const QString& path) = 0;
    /** read_wav_sample_range_f32, decoded; a failure settles the future with a HostCommandError. */
    virtual QFuture<RangeResult> readFileRange(const QString& path, qint64 startSample,
                                               qint64 sampleCount) = 0;
    /** read_audio_file: the bytes of the whole file. */
    virtual QFuture<Result<QByteArray>> readAudioFile(const QString& path) = 0;
    /** The size in bytes of the file (get_file_properties). */
    virtual QFuture<Result<std::uint64_t>> fileSize(const QString& path) = 0;
    /** select_audio_file: the chosen path, or none when the dialog was closed. */
    virtual QFuture<Result<std::optional<QString>>> selectAudioFile() = 0;
};

} // namespace kolibra
