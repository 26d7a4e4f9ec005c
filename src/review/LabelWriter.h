#pragma once

#include "host/Result.h"
#include "host/WavChunks.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

namespace kolibra {

/** A recording and the label its row holds. */
struct RecordingLabel {
    QString path;
    QString label;

    bool operator==(const RecordingLabel&) const = default;
};

/** The GUANO block a recording gets for `label`: its own with the species field set, or a minimal one. */
Result<QByteArray> labelledGuano(const WavChunkList& chunks, const QString& label);

/** The host commands writing labels uses; the window passes the bridge's, tests a fake. */
class RecordingChunkAccess {
public:
    virtual ~RecordingChunkAccess() = default;
    /** read_wav_chunks */
    virtual QFuture<Result<WavChunkList>> readWavChunks(const QString& path) = 0;
    /** write_wav_chunk */
    virtual QFuture<Result<std::monostate>> writeWavChunk(const QString& path, const QByteArray& id,
                                                          const QByteArray& contents) = 0;
};

/**
 * Writes labels into recordings one after the other, each through the host's atomic rewrite that keeps
 * the samples; a recording that fails is named in the outcome and the others still get theirs.
 */
class LabelWriter : public QObject {
    Q_OBJECT

public:
    struct Outcome {
        int written = 0;
        /** The file names of the recordings that could not be labelled. */
        QStringList failed;
    };

    explicit LabelWriter(RecordingChunkAccess& files, QObject* parent = nullptr)
        : QObject(parent), m_files(files) {}

    /** Starts writing; ignored while a write runs. */
    void write(QList<RecordingLabel> labels);
    bool isRunning() const { return m_running; }
    /** What the last finished write did. */
    const std::optional<Outcome>& outcome() const { return m_outcome; }

signals:
    /** Started or finished. */
    void changed();
    /** The recording at `path` holds its label now. */
    void written(const QString& path);

private:
    void next();
    void fail(const RecordingLabel& label, const QString& reason);

    RecordingChunkAccess& m_files;
    QList<RecordingLabel> m_labels;
    qsizetype m_index = 0;
    Outcome m_progress;
    std::optional<Outcome> m_outcome;
    bool m_running = false;
};

} // namespace kolibra
