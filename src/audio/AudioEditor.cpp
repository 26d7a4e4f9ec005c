/*
 * Carries out the edit commands on the open document and keeps the values of the edit dialogs. An
 * edit turns the selection into a sample range, and runEdit() computes a new timeline from a
 * snapshot; commit() then picks the audio window to show and install() writes everything into the
 * document with the snapshot on the undo history. Reading is asynchronous, so operations share one
 * ticket counter: a later one makes the results of an earlier one stale, and they are dropped when
 * they arrive. replaceChannels() and undoLastEdit() change the document at once and raise the same
 * counter.
 */
#include "audio/AudioEditor.h"

#include "audio/FutureSupport.h"
#include "audio/HostFailure.h"
#include "audio/TimelineEdits.h"
#include "audio/TimelineReading.h"

#include <QLoggingCategory>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {

Q_LOGGING_CATEGORY(lcEdit, "kolibra.audio.edit")

const char* const audioEditFailure = "Unable to apply the audio edit.";
const char* const copyFailure = "Unable to copy the selection.";

/** The audio window after an edit holds at least 8 s, or as much as before, within the read limit. */
constexpr double committedWindowSeconds = 8.0;

/** What a copy of the read samples puts on the clipboard: every channel, or the selected one alone. */
std::optional<SampleChannels> clipOf(const SampleChannels& read, std::optional<int> channel) {
    // Without a selected channel the whole read is the clip. With channel 1 of a stereo read the
    // clip has a single channel, which pasteClipboard() later recognises by its size of 1. A
    // channel the read does not have gives no clip.
    if (!channel) {
        return read;
    }
    if (*channel < 0 || std::size_t(*channel) >= read.size()) {
        return std::nullopt;
    }
    return SampleChannels{read[std::size_t(*channel)]};
}

bool hasClipSamples(const std::optional<SampleChannels>& clipboard) {
    return clipboard && !clipboard->empty() && !clipboard->front().isEmpty();
}

} // namespace

AudioEditor::AudioEditor(AudioDocument& document, EditTarget& target, QObject* parent)
    : QObject(parent), m_document(document), m_target(target) {}

// Dialog values.

void AudioEditor::setState(const EditingState& next) {
    // Setting equal values emits nothing, so a dialog that writes back what it was just told does
    // not start a loop of signals.
    if (next != m_state) {
        m_state = next;
        emit stateChanged();
    }
}

void AudioEditor::openPopup(EditPopup popup) {
    EditingState next = m_state;
    next.editPopup = popup;
    setState(next);
}

void AudioEditor::closePopup() {
    EditingState next = m_state;
    next.editPopup.reset();
    setState(next);
}

void AudioEditor::setVolumePercent(double percent) {
    EditingState next = m_state;
    next.volumePercent = percent;
    setState(next);
}

void AudioEditor::setFilterSettings(const FilterSettings& filter) {
    EditingState next = m_state;
    next.filter = filter;
    setState(next);
}

// What the commands need.

TimelinePtr AudioEditor::currentTimeline() const {
    // A document with samples but no timeline gets one built from its window. That is a new object
    // on each call, so its pointer must not be used to tell whether the document has changed.
    const AudioDocumentState& doc = m_document.state();
    return doc.timeline ? doc.timeline : timelineFromChannels(doc.channels, doc.sampleRate);
}

AudioSnapshot AudioEditor::currentSnapshot() const {
    const AudioDocumentState& doc = m_document.state();
    return {doc.audioWindowStartSample, doc.channels,   doc.duration, doc.isDirty, doc.sampleRate,
            currentTimeline(),          doc.wavMetadata};
}

// Hands the selection back through the parameter so that callers take the range and the channel
// from the same reading of the marks. They dereference the selection once a range is returned, so
// a range must imply a selection.
std::optional<SampleRange> AudioEditor::rangeOf(std::optional<EditSelection>& selection) const {
    selection = m_target.editMarks().selection;
    return selectionSampleRange(selection, currentTimeline()->length, m_document.state().sampleRate);
}

std::optional<SampleRange> AudioEditor::selectionRange() const {
    std::optional<EditSelection> selection;
    return rangeOf(selection);
}

bool AudioEditor::canUndo() const {
    return !m_document.state().undoHistory.empty();
}

bool AudioEditor::hasSelection() const {
    return m_target.editMarks().selection.has_value();
}

bool AudioEditor::canPaste() const {
    return hasClipSamples(m_document.state().audioClipboard);
}

bool AudioEditor::canSelectSequence() const {
    return m_document.state().hasAudioSamples();
}

// Running and committing an edit.

void AudioEditor::runEdit(qint64 firstChanged, const EditComputation& compute) {
    // Raising the ticket makes the callbacks of any earlier edit or copy stale. `compute` is
    // called before this method returns, so a range the caller has just worked out still fits the
    // snapshot.
    const quint64 ticket = ++m_ticket;
    m_target.closeMenus();
    const AudioSnapshot snapshot = currentSnapshot();
    // The document's own pointer, which may be null, and not the snapshot's timeline: for a
    // document without one, currentTimeline() would give a different object each time and the
    // later comparison would fail.
    const TimelinePtr started = m_document.state().timeline;
    QFuture<TimelinePtr> computed;
    try {
        computed = compute(snapshot);
    } catch (...) {
        // An exception thrown before there is a future is turned into a failed one, so both kinds
        // of failure reach the same handler below.
        computed = QtFuture::makeExceptionalFuture<TimelinePtr>(std::current_exception());
    }
    whenSettled(
        computed, this,
        [this, ticket, snapshot, started, firstChanged](const TimelinePtr& timeline) {
            // The ticket catches a newer operation of this editor; the timeline check catches a
            // document whose timeline was replaced by someone else meanwhile. In either case the
            // result is dropped without a message.
            if (isCurrent(ticket) && isSameSequence(started)) {
                commit(ticket, snapshot, started, timeline, firstChanged);
            }
        },
        [this, ticket](std::exception_ptr error) {
            if (isCurrent(ticket)) {
                failEdit(error);
            }
        });
}

bool AudioEditor::isSameSequence(const TimelinePtr& started) const {
    return m_document.state().timeline == started;
}

// Chooses which part of the new timeline to load. The samples are taken from the current window
// where they are unchanged and read otherwise; the document stays as it is until install() runs.
void AudioEditor::commit(quint64 ticket, const AudioSnapshot& snapshot, const TimelinePtr& started,
                         const TimelinePtr& timeline, qint64 firstChanged) {
    const AudioDocumentState& doc = m_document.state();
    const qint64 length = timeline->length;
    qint64 longest = 0;
    for (const SampleArray& channel : doc.channels) {
        longest = std::max(longest, channel.size());
    }
    const double rate = timeline->sampleRate;
    // A timeline within the read limit is loaded whole. A longer one gets the larger of the
    // present window and 8 s, capped by the limit: at 384000 Hz the 8 s are 3,072,000 samples, so
    // a window of 1,000,000 grows to that if the limit allows.
    const qint64 count =
        length <= maxFileReadSamples
            ? length
            : std::min({length, maxFileReadSamples,
                        std::max(longest, qint64(std::ceil(std::max(0.0, rate) * committedWindowSeconds)))});
    // Keeps the window where it was unless it would run past the new end. With a length of
    // 10,000,000 and a count of 3,072,000, a window that began at 9,000,000 moves back to
    // 6,928,000.
    const qint64 start =
        length <= count ? 0 : std::clamp<qint64>(doc.audioWindowStartSample, 0, length - count);

    // Samples before the first changed one are the same in both versions: a new window that lies there
    // and inside the current one is a part of it, shared rather than read again.
    const qint64 loaded = doc.channels.empty() ? 0 : doc.channels.front().size();
    // Channels of unequal length, or a channel count that differs from the new timeline's, rule
    // out sharing, as the same slice could not be cut from each of them.
    const bool sameShape = int(doc.channels.size()) == timeline->channelCount &&
                           std::all_of(doc.channels.begin(), doc.channels.end(),
                                       [loaded](const SampleArray& a) { return a.size() == loaded; });
    // For a window of 3,072,000 samples from 2,000,000 on, a first change at 9,000,000 allows
    // reuse; one at 3,000,000 lies inside the window and forces a read.
    if (count > 0 && sameShape && start >= doc.audioWindowStartSample &&
        start + count <= std::min(firstChanged, doc.audioWindowStartSample + loaded)) {
        SampleChannels window;
        for (const SampleArray& channel : doc.channels) {
            // mid() counts from the start of the loaded window, so the timeline index is shifted
            // by the window's own start.
            window.push_back(channel.mid(start - doc.audioWindowStartSample, count));
        }
        install(snapshot, timeline, window, start);
        return;
    }
    whenSettled(
        readTimelineRange(timeline, double(start), double(count), m_document.fileRangeReader()), this,
        [this, ticket, snapshot, started, timeline](const RangeResult& window) {
            // Checked a second time because this read gave other operations another chance to step
            // in.
            if (isCurrent(ticket) && isSameSequence(started)) {
                install(snapshot, timeline, window.channels, window.startSample);
            }
        },
        [this, ticket](std::exception_ptr error) {
            if (isCurrent(ticket)) {
                failEdit(error);
            }
        });
}

void AudioEditor::install(const AudioSnapshot& snapshot, const TimelinePtr& timeline,
                          const SampleChannels& window, qint64 windowStart) {
    const double rate = timeline->sampleRate;
    const qint64 windowLength = window.empty() ? 0 : window.front().size();
    // Playback gets the samples directly if the window is the entire timeline. For a mere part it
    // gets an empty set at the end of this method, so that a fragment is not taken for the whole
    // sequence.
    const bool whole = windowStart == 0 && windowLength == timeline->length;
    m_target.clearTileCache();
    // The history is copied here and stored near the end, after the audio and its records. The
    // snapshot dates from before the edit was computed, so it carries the old window, metadata and
    // dirty flag.
    std::vector<AudioSnapshot> history = m_document.state().undoHistory;
    history.push_back(snapshot);
    m_document.setTimeline(timeline);
    m_document.setWavMetadata(deriveEditedMetadata(m_document.state().wavMetadata, *timeline));
    m_document.setSampleRate(rate);
    m_document.setChannels(window, windowStart);
    m_document.setDuration(rate > 0 ? double(timeline->length) / rate : 0.0);
    m_target.rewindPlayback();
    m_target.clearSelection();
    m_document.setIsDirty(true);
    m_document.setUndoHistory(std::move(history));
    m_target.installAudioPlayback(whole ? window : SampleChannels{}, rate);
    emit audioEdited();
}

// The log gets the detailed cause, the user a message key. Failures get here before install(), so
// the audio and the undo history are still those from before the edit.
void AudioEditor::failEdit(const std::exception_ptr& error) {
    qCWarning(lcEdit) << audioEditFailure << failureText(error, QStringLiteral("unknown failure"));
    m_target.showError(QStringLiteral("error.audioEdit"));
}

// The operations.

void AudioEditor::copySelection() {
    std::optional<EditSelection> selection;
    const std::optional<SampleRange> range = rangeOf(selection);
    if (!range) {
        return;
    }
    // Copying shares the ticket with the edits, so starting a copy also makes an edit that is
    // still computing stale.
    const quint64 ticket = ++m_ticket;
    m_target.closeMenus();
    // Taken now, because the selection may have changed by the time the samples arrive.
    const std::optional<int> channel = selection->channel;
    QFuture<RangeResult> read;
    try {
        read = readTimelineRange(currentTimeline(), double(range->start), double(range->end - range->start),
                                 m_document.fileRangeReader());
    } catch (...) {
        read = QtFuture::makeExceptionalFuture<RangeResult>(std::current_exception());
    }
    whenSettled(
        read, this,
        [this, ticket, channel](const RangeResult& audio) {
            if (!isCurrent(ticket)) {
                return;
            }
            // If the selected channel is not in the read, the clipboard keeps what it had.
            // cutSelection() differs here: it stores an empty clip.
            if (std::optional<SampleChannels> clip = clipOf(audio.channels, channel)) {
                m_document.setAudioClipboard(std::move(clip));
            }
        },
        [this, ticket](std::exception_ptr error) {
            if (isCurrent(ticket)) {
                qCWarning(lcEdit) << copyFailure << failureText(error, QStringLiteral("unknown failure"));
                m_target.showError(QStringLiteral("error.copySelection"));
            }
        });
}

void AudioEditor::cutSelection() {
    std::optional<EditSelection> selection;
    const std::optional<SampleRange> range = rangeOf(selection);
    if (!range) {
        return;
    }
    const std::optional<int> channel = selection->channel;
    // The range is read once and serves twice, for the clipboard and for the edit. The promise
    // joins these steps into the single future runEdit() waits for, and each failure path must
    // reject it, or the edit would neither finish nor report.
    runEdit(range->start, [this, range = *range, channel](const AudioSnapshot& snapshot) {
        auto promise = startedPromise<TimelinePtr>();
        const TimelinePtr timeline = snapshot.timeline;
        whenSettled(
            readTimelineRange(timeline, double(range.start), double(range.end - range.start),
                              m_document.fileRangeReader()),
            this,
            [this, promise, timeline, range, channel](RangeResult audio) {
                // The cut audio is on the clipboard as soon as it is read, even if the cut is overtaken.
                m_document.setAudioClipboard(clipOf(audio.channels, channel).value_or(SampleChannels{}));
                // Cutting one channel of several silences it there, so the channels stay aligned.
                // Otherwise the range is removed and the audio behind it moves up; this includes a
                // mono file whose one channel is selected. The samples are moved away here, so the
                // clip has to be taken first.
                if (channel && timeline->channelCount > 1) {
                    whenSettled(
                        replaceWithRewritten(timeline, range, std::move(audio.channels),
                                             [channel](SampleChannels read) {
                                                 return silenceChannels(std::move(read), channel);
                                             }),
                        this, [promise](TimelinePtr result) { fulfil(*promise, std::move(result)); },
                        [promise](std::exception_ptr error) { reject(*promise, error); });
                } else {
                    fulfil(*promise, deleteTimelineRange(*timeline, range));
                }
            },
            [promise](std::exception_ptr error) { reject(*promise, error); });
        return promise->future();
    });
}

void AudioEditor::deleteSelection() {
    std::optional<EditSelection> selection;
    const std::optional<SampleRange> range = rangeOf(selection);
    if (!range) {
        return;
    }
    const std::optional<int> channel = selection->channel;
    runEdit(range->start, [this, range = *range, channel](const AudioSnapshot& snapshot) {
        // A channel of a multi-channel file is silenced: the others keep their audio, so the time stays.
        if (channel && snapshot.timeline->channelCount > 1) {
            return silenceTimelineRange(snapshot.timeline, range, channel, m_document.fileRangeReader());
        }
        // Removing a range needs no samples, so the new timeline is ready at once.
        return QtFuture::makeReadyFuture(deleteTimelineRange(*snapshot.timeline, range));
    });
}

void AudioEditor::silenceSelection() {
    std::optional<EditSelection> selection;
    const std::optional<SampleRange> range = rangeOf(selection);
    if (!range) {
        return;
    }
    const std::optional<int> channel = selection->channel;
    runEdit(range->start, [this, range = *range, channel](const AudioSnapshot& snapshot) {
        // The channel is passed on without asking how many there are, so a selection in a mono
        // file is silenced here, where deleteSelection() would remove it.
        return silenceTimelineRange(snapshot.timeline, range, channel, m_document.fileRangeReader());
    });
}

void AudioEditor::applyVolume() {
    std::optional<EditSelection> selection;
    const std::optional<SampleRange> range = rangeOf(selection);
    if (!range) {
        return;
    }
    closePopup();
    // 150 percent becomes a gain of 1.5. A value that is not a number counts as 0 and gives a gain
    // of 0. Closing the popup has left the percentage in the state untouched.
    const double percent = std::isnan(m_state.volumePercent) ? 0.0 : m_state.volumePercent;
    const std::optional<int> channel = selection->channel;
    runEdit(
        range->start, [this, range = *range, channel, gain = percent / 100.0](const AudioSnapshot& snapshot) {
            return scaleTimelineRange(snapshot.timeline, range, gain, channel, m_document.fileRangeReader());
        });
}

void AudioEditor::applyFilter() {
    std::optional<EditSelection> selection;
    const std::optional<SampleRange> range = rangeOf(selection);
    if (!range) {
        return;
    }
    closePopup();
    // A copy of the settings, so that changes in the dialog during the computation do not reach
    // this edit.
    const FilterSettings filter = m_state.filter;
    const std::optional<int> channel = selection->channel;
    runEdit(range->start, [this, range = *range, channel, filter](const AudioSnapshot& snapshot) {
        const double rate = snapshot.timeline->sampleRate;
        // The cutoff is fitted to the rate of the snapshot's timeline, the one being filtered, at
        // the moment of use; the value in the dialog stays as entered.
        const double cutoff = clampCutoff(filter.frequency, rate);
        return rewriteTimelineRange(
            snapshot.timeline, range,
            [rate, cutoff, filter, channel](SampleChannels read) {
                // The filter range counts from the start of the samples handed in, not from the
                // start of the timeline: for 4000 samples it is 0 to 4000, wherever the selection
                // lies.
                const qint64 length = read.empty() ? 0 : read.front().size();
                return filterChannels(read, {0, length}, rate, cutoff, filter.kind, filter.order,
                                      filter.family, channel);
            },
            m_document.fileRangeReader());
    });
}

void AudioEditor::pasteClipboard() {
    const AudioDocumentState& doc = m_document.state();
    if (!hasClipSamples(doc.audioClipboard)) {
        return;
    }
    // A copy, because `doc` refers to the live state and the edit may outlast the present
    // clipboard.
    const SampleChannels clip = *doc.audioClipboard;
    const EditMarks marks = m_target.editMarks();
    const double rate = doc.sampleRate;
    // The clip goes in front of a selection, which it does not replace.
    const double time = marks.marker      ? *marks.marker
                        : marks.selection ? marks.selection->start
                                          : doc.duration;
    // Rounds down to a whole sample: 1.23456 s at 38400 Hz is 47407.104 and becomes 47407. The
    // clamped `at` tells commit() where the change begins, while the helpers receive the unclamped
    // position.
    const double position = std::floor(time * rate);
    const qint64 at = clampSampleRange(position, position, currentTimeline()->length).start;
    const std::optional<int> channel = marks.selection ? marks.selection->channel : std::nullopt;
    runEdit(at, [this, clip, position, channel](const AudioSnapshot& snapshot) {
        // A one-channel clip replaces audio in the selected channel of a multi-channel file,
        // leaving the other channels alone. In all other cases the clip is inserted. The channel
        // comes from the selection even when the marker decides the time.
        if (channel && snapshot.timeline->channelCount > 1 && clip.size() == 1) {
            return overwriteChannel(snapshot.timeline, position, *channel, clip.front(),
                                    m_document.fileRangeReader());
        }
        return QtFuture::makeReadyFuture(insertClip(snapshot.timeline, position, clip));
    });
}

void AudioEditor::selectEntireSequence() {
    const qint64 length = currentTimeline()->length;
    const double rate = m_document.state().sampleRate;
    // Written as a negation so that a rate that is not a number is refused too, before it is used
    // as a divisor.
    if (length <= 0 || !(rate > 0)) {
        return;
    }
    // 384000 samples at 38400 Hz select 0 to 10 s. The channel chosen for selecting is kept.
    m_target.selectRange({0.0, double(length) / rate, m_target.editMarks().selectionChannel});
    m_target.closeMenus();
}

// Installs finished samples as the whole sequence, with no reading and no window to choose. An
// edit still computing goes stale. Without `pushHistory` there is no way back through undo, but
// the document is marked dirty all the same.
void AudioEditor::replaceChannels(const SampleChannels& channels, std::optional<double> sampleRate,
                                  bool pushHistory, std::optional<AudioSnapshot> snapshot) {
    const quint64 ticket = ++m_ticket;
    const double rate = sampleRate.value_or(m_document.state().sampleRate);
    const TimelinePtr timeline = timelineFromChannels(channels, rate);
    if (pushHistory) {
        std::vector<AudioSnapshot> history = m_document.state().undoHistory;
        // Has to happen before the setters below, since currentSnapshot() reads the live document.
        // A caller that has already changed something passes the earlier state itself.
        history.push_back(snapshot ? *snapshot : currentSnapshot());
        m_document.setUndoHistory(std::move(history));
    }
    m_target.clearTileCache();
    const double duration = rate > 0 && !channels.empty() ? double(channels.front().size()) / rate : 0.0;
    m_document.setTimeline(timeline);
    m_document.setWavMetadata(deriveEditedMetadata(m_document.state().wavMetadata, *timeline));
    m_document.setSampleRate(rate);
    m_document.setChannels(channels, 0);
    m_document.setDuration(duration);
    m_target.rewindPlayback();
    m_target.clearSelection();
    m_target.fitDuration(duration, rate);
    m_document.setIsDirty(true);
    emit audioEdited();
    // Playback is installed on a later turn of the event loop. If another operation has raised the
    // ticket by then, these samples are outdated and are not installed.
    QTimer::singleShot(0, this, [this, ticket, channels, rate] {
        if (isCurrent(ticket)) {
            m_target.installAudioPlayback(channels, rate);
        }
    });
}

void AudioEditor::undoLastEdit() {
    std::vector<AudioSnapshot> history = m_document.state().undoHistory;
    if (history.empty()) {
        return;
    }
    ++m_ticket; // an edit still computing is dropped
    m_target.clearTileCache();
    // Moves out of the local copy of the history, not the document's own, and the emptied entry is
    // removed straight after. The state being left is not stored, so an undo cannot itself be
    // undone.
    const AudioSnapshot snapshot = std::move(history.back());
    history.pop_back();
    m_document.setUndoHistory(std::move(history));
    m_document.setSampleRate(snapshot.sampleRate);
    m_document.setTimeline(snapshot.timeline);
    // The metadata comes back as it was stored, whereas an edit derives it anew from the timeline.
    m_document.setWavMetadata(snapshot.wavMetadata);
    m_document.setChannels(snapshot.channels, snapshot.audioWindowStartSample);
    m_document.setDuration(snapshot.duration);
    m_target.rewindPlayback();
    m_target.clearSelection();
    // The flag returns to its value before the edit: after one edit to an unmodified file, undo
    // makes it unmodified again.
    m_document.setIsDirty(snapshot.isDirty);
    // The same rule as in install(): playback gets the samples if they cover the restored timeline
    // from its first to its last sample, and an empty set otherwise.
    const bool whole = snapshot.timeline && snapshot.audioWindowStartSample == 0 &&
                       !snapshot.channels.empty() &&
                       snapshot.channels.front().size() == snapshot.timeline->length;
    m_target.installAudioPlayback(whole ? snapshot.channels : SampleChannels{}, snapshot.sampleRate);
    m_target.closeMenus();
    emit audioEdited();
}

} // namespace kolibra
