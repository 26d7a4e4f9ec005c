/*
 * Puts labels into recordings strictly one after the other. write() stores the list and starts
 * next(), which reads one recording's chunks, has labelledGuano() build the new block and writes
 * that back. Success and fail() both end in next() again, so a failure never stops the run.
 * m_index and m_progress carry the run from one callback to the next, and the outcome is published
 * when the index reaches the end.
 */
#include "review/LabelWriter.h"

#include "audio/FutureSupport.h"
#include "audio/HostFailure.h"
#include "metadata/Guano.h"

#include <QtDebug>

namespace kolibra {

namespace {
const QByteArray guanoId = QByteArrayLiteral("guan");
}

Result<QByteArray> labelledGuano(const WavChunkList& chunks, const QString& label) {
    std::optional<QByteArrayView> block;
    for (const WavChunk& chunk : chunks.chunks) {
        if (chunk.id == guanoId) {
            // A chunk listed without contents must fail here: treated as absent, it would be
            // replaced by a minimal block and lose the recorder's fields.
            if (!chunk.contents) {
                return Failure{QStringLiteral("The recording's GUANO block is too large to rewrite.")};
            }
            block = QByteArrayView(*chunk.contents);
            break;
        }
    }
    std::optional<QByteArray> written =
        guanoWithField(block, QString::fromUtf16(kGuanoSpeciesManualId), label);
    if (!written) {
        return Failure{QStringLiteral("The recording's GUANO block is not text.")};
    }
    return *written;
}

void LabelWriter::write(QList<RecordingLabel> labels) {
    // A second list would replace m_labels and m_index while callbacks of the first are pending.
    if (m_running) {
        return;
    }
    m_labels = std::move(labels);
    m_index = 0;
    m_progress = {};
    m_running = true;
    emit changed();
    next();
}

void LabelWriter::next() {
    if (m_index >= m_labels.size()) {
        // The state is final before the signal, so observers read the new outcome. An empty list
        // gets here at once.
        m_running = false;
        m_outcome = m_progress;
        emit changed();
        return;
    }
    const RecordingLabel label = m_labels[m_index++];
    const auto failed = [this, label](const std::exception_ptr& error) {
        fail(label, failureText(error, QStringLiteral("unknown failure")));
    };
    whenSettled(
        m_files.readWavChunks(label.path), this,
        [this, label, failed](const Result<WavChunkList>& chunks) {
            if (!chunks.ok()) {
                fail(label, chunks.error());
                return;
            }
            const Result<QByteArray> block = labelledGuano(chunks.value(), label.label);
            if (!block.ok()) {
                fail(label, block.error());
                return;
            }
            whenSettled(
                m_files.writeWavChunk(label.path, guanoId, block.value()), this,
                [this, label](const Result<std::monostate>& writing) {
                    if (!writing.ok()) {
                        fail(label, writing.error());
                        return;
                    }
                    ++m_progress.written;
                    emit written(label.path);
                    next();
                },
                failed);
        },
        failed);
}

void LabelWriter::fail(const RecordingLabel& label, const QString& reason) {
    qWarning("Unable to write the label into %s: %s", qPrintable(label.path), qPrintable(reason));
    // Cutting at both separators turns "C:\a\b.wav" and "/a/b.wav" into "b.wav".
    m_progress.failed.append(label.path.section(u'/', -1).section(u'\\', -1));
    next();
}

} // namespace kolibra
