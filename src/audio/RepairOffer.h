#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace kolibra {

class AudioFileAccess;
class SequenceLoader;

/** The question about an unfinished recording: which file it concerns, and whether a copy is being written.
 */
struct RepairOfferState {
    /** The refused file, while the question is asked or its copy written. */
    std::optional<QString> path;
    bool writing = false;

    bool operator==(const RepairOfferState&) const = default;
};

/**
 * Offers to open a repaired copy of a recording the loader refused as unfinished. Accepting writes the
 * copy through the host (beside the original, or where the user says when that folder is read-only),
 * opens it and says so; the original is never written. Declining changes nothing.
 */
class RepairOffer : public QObject {
    Q_OBJECT

public:
    RepairOffer(AudioFileAccess& files, SequenceLoader& loader, QObject* parent = nullptr);

    const RepairOfferState& state() const { return m_state; }

    /** "offer-repair": asks about `path`; a question already asked gives way to the newer one. */
    void offer(const QString& path);
    /** "decline-repair" */
    void decline();
    /** "accept-repair": writes the copy, then opens it. */
    void accept();

signals:
    void stateChanged();
    /** A message for the status notice by localisation key, with a detail line below it. */
    void noticeShown(const QString& key, const QString& detail);

private:
    void setState(RepairOfferState next);

    AudioFileAccess& m_files;
    SequenceLoader& m_loader;
    RepairOfferState m_state;
    /** The copy being opened: once it is, the notice says that it is a copy. */
    QString m_openingCopy;
};

} // namespace kolibra
