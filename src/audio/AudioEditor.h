#pragma once

#include "audio/AudioDocument.h"
#include "audio/EditTarget.h"
#include "audio/SelectionFilters.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <optional>

namespace kolibra {

/** The edit dialog that is open. */
enum class EditPopup { Volume, Filters };

/** The values of the edit dialogs; kept for the program's run, not stored. */
struct EditingState {
    std::optional<EditPopup> editPopup;
    double volumePercent = 100.0;
    FilterSettings filter;

    bool operator==(const EditingState&) const = default;
};

/**
 * Edits of the open sequence: copy, cut, paste, delete, silence, volume, filters, select all,
 * replacement of the whole audio, and undo. Every change is a new timeline in which only the edited
 * range is new; the document before it goes on the undo history as a snapshot that shares its audio.
 *
 * Edits, copies, replacements and undo share one ticket counter: whatever started last wins, and an
 * older operation whose data arrive afterwards changes nothing. File segments are read through the
 * host and samples are computed on worker threads; the UI thread only starts the work and commits it.
 */
class AudioEditor : public QObject {
    Q_OBJECT

public:
    AudioEditor(AudioDocument& document, EditTarget& target, QObject* parent = nullptr);

    const EditingState& state() const { return m_state; }
    void openPopup(EditPopup popup);
    void closePopup();
    void setVolumePercent(double percent);
    void setFilterSettings(const FilterSettings& filter);

    void copySelection();
    void cutSelection();
    void pasteClipboard();
    void deleteSelection();
    void silenceSelection();
    /** Multiplies the selection by volumePercent / 100; closes the volume dialog when it starts. */
    void applyVolume();
    /** Filters the selection with the dialog's values; closes the filter dialog when it starts. */
    void applyFilter();
    void selectEntireSequence();
    /** Replaces the whole audio by `channels` at `sampleRate` (the document's rate when none). */
    void replaceChannels(const SampleChannels& channels, std::optional<double> sampleRate = std::nullopt,
                         bool pushHistory = true, std::optional<AudioSnapshot> snapshot = std::nullopt);
    void undoLastEdit();

    /** The document as it is now, sharing its audio. */
    AudioSnapshot currentSnapshot() const;
    /** The samples the view's selection covers in the current sequence, if any. */
    std::optional<SampleRange> selectionRange() const;

    // What the commands need before they are offered.
    bool canUndo() const;
    bool hasSelection() const;
    bool canPaste() const;
    bool canSelectSequence() const;

    /** The ticket of the operation that started last. */
    quint64 editTicket() const { return m_ticket; }

signals:
    /** The dialog values or the open dialog changed. */
    void stateChanged();
    /** An edit, a replacement or an undo changed the document. */
    void audioEdited();

private:
    using EditComputation = std::function<QFuture<TimelinePtr>(const AudioSnapshot&)>;

    void setState(const EditingState& next);
    bool isCurrent(quint64 ticket) const { return ticket == m_ticket; }
    /** The timeline edits start from: the document's, or one made from its audio window. */
    TimelinePtr currentTimeline() const;
    /** Runs an edit whose new timeline equals the old one before sample `firstChanged`. */
    void runEdit(qint64 firstChanged, const EditComputation& compute);
    void commit(quint64 ticket, const AudioSnapshot& snapshot, const TimelinePtr& started,
                const TimelinePtr& timeline, qint64 firstChanged);
    void install(const AudioSnapshot& snapshot, const TimelinePtr& timeline, const SampleChannels& window,
                 qint64 windowStart);
    /** Whether the document still holds the timeline an edit started on: opening a file drops the edit. */
    bool isSameSequence(const TimelinePtr& started) const;
    void failEdit(const std::exception_ptr& error);
    /** The selection in the current sequence; `selection` receives the view's selection. */
    std::optional<SampleRange> rangeOf(std::optional<EditSelection>& selection) const;

    AudioDocument& m_document;
    EditTarget& m_target;
    EditingState m_state;
    quint64 m_ticket = 0;
};

} // namespace kolibra
