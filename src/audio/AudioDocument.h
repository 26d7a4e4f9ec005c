#pragma once

#include "audio/SampleArray.h"
#include "audio/Timeline.h"
#include "audio/TimelineReading.h"
#include "host/WavMetadata.h"
#include "metadata/RecordingMetadata.h"
#include "shell/Language.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace kolibra {

struct FileEntry;
/** A file entry of the host; shared, never changed. */
using FileEntryPtr = std::shared_ptr<const FileEntry>;

/** The document as it was just before an edit; it holds the same immutable audio, nothing is copied. */
struct AudioSnapshot {
    qint64 audioWindowStartSample = 0;
    SampleChannels channels;
    double duration = 0.0;
    bool isDirty = false;
    double sampleRate = 0.0;
    TimelinePtr timeline;
    std::optional<WavMetadata> wavMetadata;
};

/** The open sequence of the main window: its timeline, its decoded audio window and their records. */
struct AudioDocumentState {
    static constexpr double initialSampleRate = 38400;

    FileEntryPtr activeFile;                      // null without an open sequence
    std::optional<SampleChannels> audioClipboard; // survives closing and opening sequences
    qint64 audioVersion = 0;                      // raised by every new audio window or timeline
    qint64 audioWindowStartSample = 0;            // timeline index of the first sample of `channels`
    SampleChannels channels;                      // the audio window
    double duration = 0.0;
    bool isDirty = false;
    double sampleRate = initialSampleRate;
    TimelinePtr timeline;
    std::vector<AudioSnapshot> undoHistory;
    std::optional<WavMetadata> wavMetadata;
    /** What the recorder wrote besides the samples; a save writes it again. Null for a new sequence. */
    RecordingMetadataPtr recording;

    bool hasAudioSamples() const { return !channels.empty() && !channels.front().isEmpty(); }
    int channelCount() const { return int(channels.size()); }
};

namespace document_action {
struct SetActiveFile {
    static constexpr const char* type = "set-active-file";
    FileEntryPtr activeFile; // null without an open sequence
};
struct SetChannels {
    static constexpr const char* type = "set-channels";
    SampleChannels channels;
    qint64 audioWindowStartSample = 0;
};
struct SetClipboard {
    static constexpr const char* type = "set-clipboard";
    std::optional<SampleChannels> audioClipboard;
};
struct SetDirty {
    static constexpr const char* type = "set-dirty";
    bool isDirty = false;
};
struct SetDuration {
    static constexpr const char* type = "set-duration";
    double duration = 0.0;
};
struct SetHistory {
    static constexpr const char* type = "set-history";
    std::vector<AudioSnapshot> undoHistory;
};
struct SetMetadata {
    static constexpr const char* type = "set-metadata";
    std::optional<WavMetadata> wavMetadata;
};
struct SetRecording {
    static constexpr const char* type = "set-recording";
    RecordingMetadataPtr recording;
};
struct SetSampleRate {
    static constexpr const char* type = "set-sample-rate";
    double sampleRate = 0.0;
};
struct SetTimeline {
    static constexpr const char* type = "set-timeline";
    TimelinePtr timeline;
};
/** Back to the initial record, keeping the sample rate and the clipboard. */
struct Clear {
    static constexpr const char* type = "clear";
};
} // namespace document_action

using DocumentAction =
    std::variant<document_action::SetActiveFile, document_action::SetChannels, document_action::SetClipboard,
                 document_action::SetDirty, document_action::SetDuration, document_action::SetHistory,
                 document_action::SetMetadata, document_action::SetRecording, document_action::SetSampleRate,
                 document_action::SetTimeline, document_action::Clear>;

QString actionType(const DocumentAction& action);

AudioDocumentState reduceDocument(const AudioDocumentState& state, const DocumentAction& action);

/**
 * The single owner of the open sequence. It changes only through its actions, on the UI thread, and
 * tells its observers after each one.
 */
class AudioDocument : public QObject {
    Q_OBJECT
public:
    /** `readFileRange` reads the file segments (the sample-range command). */
    explicit AudioDocument(FileRangeReader readFileRange, QObject* parent = nullptr);

    const AudioDocumentState& state() const { return m_state; }
    void dispatch(const DocumentAction& action);

    void setActiveFile(FileEntryPtr file);
    void setChannels(SampleChannels channels, qint64 audioWindowStartSample = 0);
    void setAudioClipboard(std::optional<SampleChannels> channels);
    void setIsDirty(bool flag);
    void setDuration(double seconds);
    void setUndoHistory(std::vector<AudioSnapshot> list);
    void setWavMetadata(std::optional<WavMetadata> metadata);
    void setRecording(RecordingMetadataPtr recording);
    void setSampleRate(double hz);
    void setTimeline(TimelinePtr timeline);
    void clearDocument();

    /** Reads a range of a WAV file: how every timeline read reaches file segments. */
    const FileRangeReader& fileRangeReader() const { return m_readFileRange; }

    /** The progressive source over the current timeline; a new value after every change of it. */
    const AudioRangeReader& readAudioRange() const { return m_readAudioRange; }

    /** The metadata consistency warning for the current metadata and audio window, if any. */
    std::optional<QString> wavConsistencyWarning(Language language) const;

signals:
    /** After every action, with its type. */
    void changed(const QString& type);

private:
    FileRangeReader m_readFileRange;
    AudioDocumentState m_state;
    AudioRangeReader m_readAudioRange;
};

} // namespace kolibra
