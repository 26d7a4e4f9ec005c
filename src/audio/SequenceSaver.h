#pragma once

#include "audio/AudioDocument.h"
#include "audio/AudioFileAccess.h"
#include "audio/SavedDocument.h"

#include <QFuture>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <optional>

namespace kolibra {

/**
 * Saves the open sequence as a 16-bit PCM WAV file: the whole timeline, however little of it is
 * decoded, written by a worker thread so the interface stays responsive and memory does not grow with
 * the recording's length. The frames of file segments go from their file to the new one on that thread
 * when the sink can do it (16-bit ones as bytes); the rest is read a chunk at a time and written while
 * the next chunk is read. The file replaces
 * its target only once it is complete. One save runs at a time. The recorder's metadata chunks are
 * written again around the samples, and data past 4 GiB makes the file an RF64 one.
 */
class SequenceSaver : public QObject {
    Q_OBJECT

public:
    /** Saves that run longer than this show their progress. */
    static constexpr int progressDelayMs = 500;

    SequenceSaver(AudioDocument& document, AudioFileAccess& files, QObject* parent = nullptr);
    ~SequenceSaver() override;

    /**
     * Saves over the active path, or where the user chooses (`saveAs`, or a sequence without a path).
     * Settles true once the file is written and the document records it; false when there is nothing
     * to save, a save is already running, the dialog was cancelled or the save failed (the status
     * notice then says so; a cancelled dialog shows nothing).
     */
    QFuture<bool> save(bool saveAs = false);

    bool isSaving() const { return m_run != nullptr; }
    /** The part written, 0 to 1, once the save has run long enough to show it. */
    std::optional<double> shownProgress() const;

signals:
    void progressChanged();
    /** A message for the status notice, by localisation key, and the system's reason when there is one. */
    void errorShown(const QString& key, const QString& detail);

private:
    struct Run;

    void start(const std::shared_ptr<Run>& run);
    void runStep(const std::shared_ptr<Run>& run, std::size_t index);
    void copyFileStep(const std::shared_ptr<Run>& run, std::size_t index);
    void readChunk(const std::shared_ptr<Run>& run, std::size_t index, qint64 offset);
    void writeChunk(const std::shared_ptr<Run>& run, std::size_t index, RangeResult chunk, qint64 end);
    void commit(const std::shared_ptr<Run>& run);
    void finish(const std::shared_ptr<Run>& run, const WrittenSequence* written);
    void fail(const std::shared_ptr<Run>& run, const QString& reason);
    void setProgress(double progress);

    AudioDocument& m_document;
    AudioFileAccess& m_files;
    std::shared_ptr<Run> m_run;
    quint64 m_tickets = 0;
    double m_progress = 0.0;
    bool m_progressShown = false;
    QTimer m_progressDelay;
    /** One thread, so the pieces of a file are written in order. */
    QThreadPool m_writer;
};

} // namespace kolibra
