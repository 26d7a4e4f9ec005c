#pragma once

#include "audio/SaveSink.h"
#include "host/AtomicFileWriter.h"
#include "host/WavFrameFile.h"

#include <memory>

namespace kolibra {

/**
 * The save sink over the host's atomic writer. Frames of a file are written from the file itself:
 * 16-bit samples that stay 16-bit are copied as bytes (reading divides by 32,768 and writing multiplies
 * by it again, so each comes back as it was), other encodings are decoded and converted in small blocks.
 */
class HostSaveSink : public SaveSink {
public:
    explicit HostSaveSink(const QString& target) : m_writer(target) {}

    Result<std::monostate> open() { return m_writer.open(); }
    Result<std::monostate> write(std::span<const char> bytes) override { return m_writer.write(bytes); }
    Result<bool> writeFileFrames(const QString& path, qint64 startSample, qint64 count,
                                 int channelCount) override;
    Result<ReplacedContent> commit(const QStringList& readPaths) override;

private:
    AtomicFileWriter m_writer;
    /** The file last written from, kept open for the next pieces of its segment. */
    std::unique_ptr<WavFrameFile> m_source;
    QString m_sourcePath;
};

} // namespace kolibra
