#pragma once

#include "audio/AudioFileAccess.h"
#include "audio/LoadTarget.h"

#include <QObject>
#include <QStringList>
#include <optional>

namespace kolibra {

/**
 * Opens WAV files in two stages: the header and a preview at once, then, for files that fit in
 * memory, the complete samples in the background. Each opening takes a load ticket; answers that come
 * back for an older ticket change nothing. Lives on the UI thread and never waits on it.
 */
class SequenceLoader : public QObject {
    Q_OBJECT

public:
    SequenceLoader(AudioFileAccess& files, LoadTarget& target, QObject* parent = nullptr);

    /** Opens the file at `path`, shown under `name` (its last path component when empty). */
    void openFile(const QString& path, const QString& name = {});
    /** Asks the host for a file, then opens it. */
    void chooseFile();
    /**
     * Opens the first dropped path that ends with ".wav" (any case); answers whether one was found.
     * Without one the status notice says so and nothing is opened.
     */
    bool openDroppedPaths(const QStringList& paths);

    bool isLoading() const { return m_loading; }
    quint64 loadTicket() const { return m_ticket; }

signals:
    void loadingChanged(bool loading);
    /** A file was chosen in the dialog, or found among dropped paths, and its opening has started. */
    void openingStarted(const QString& path);
    /** The file at `path` is open: the document shows it, its samples may still be coming. */
    void opened(const QString& path);
    /** The file at `path` was refused as an unfinished recording that a repaired copy would open. */
    void repairOffered(const QString& path);

private:
    struct Opening;

    bool isCurrent(quint64 ticket) const { return ticket == m_ticket; }
    void setLoading(bool loading);

    /** The header is read: the metadata chunks come next, then the sequence is installed. */
    void readChunks(const std::shared_ptr<Opening>& opening);
    void install(const std::shared_ptr<Opening>& opening, RecordingMetadataPtr recording);
    void readPreview(const std::shared_ptr<Opening>& opening);
    void scheduleCompleteLoad(const std::shared_ptr<Opening>& opening);
    /** The header or preview read failed with `reason`: decode the whole file, where that can work. */
    void fallBack(const std::shared_ptr<Opening>& opening, const QString& reason);
    void decodeWholeFile(const std::shared_ptr<Opening>& opening);
    /** Refuses the opening, unless the file is an unfinished recording: then a repair is offered. */
    void failOpening(const Opening& opening, const QString& reason);
    void showFailure(const QString& reason);

    AudioFileAccess& m_files;
    LoadTarget& m_target;
    quint64 m_ticket = 0;
    bool m_loading = false;
};

} // namespace kolibra
