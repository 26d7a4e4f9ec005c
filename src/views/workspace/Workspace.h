#pragma once

#include "audio/AudioDocument.h"
#include "audio/AudioEditor.h"
#include "audio/AudioWindowLoader.h"
#include "audio/EditTarget.h"
#include "audio/LoadTarget.h"
#include "audio/PlaybackController.h"
#include "audio/SequenceLoader.h"
#include "audio/SinkAudioOutput.h"
#include "shell/Actions.h"
#include "shell/SettingsForm.h"
#include "views/navigation/Lanes.h"
#include "views/navigation/ViewState.h"
#include "views/spectral/SpectralEngine.h"
#include "views/tiles/ProgressiveSpectrogram.h"
#include "views/workspace/SequenceFiles.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

namespace kolibra {

class ActionDispatcher;
class AudioFileAccess;
class EventBus;
class KvStore;
class PowerSpectrumLink;
class PowerWindowHost;
class SettingsModel;

/**
 * The open sequence and everything that works on it: the audio document, its opening and loading, its
 * edits, the view state, the spectrogram runs. It holds no widget: the window draws from it and forwards
 * gestures and commands to it, and tests drive it headless.
 */
class Workspace : public QObject, public LoadTarget, public EditTarget {
    Q_OBJECT

public:
    /** Plays through `output`, the default audio device when none is given. */
    Workspace(SettingsModel& settings, AudioFileAccess& files, QObject* parent = nullptr,
              std::unique_ptr<AudioOutput> output = nullptr);
    ~Workspace() override;

    /** Binds the commands that act on the open sequence and its view. */
    void bindOperations(ActionDispatcher& dispatcher);
    /** The power spectrum of the selection, published to its window; binds its commands. */
    void attachPowerSpectrum(EventBus& bus, KvStore& store, PowerWindowHost& window,
                             ActionDispatcher& dispatcher);
    PowerSpectrumLink* powerSpectrum() { return m_power.get(); }
    /** The state every enabling rule reads, as far as the sequence, the view and the settings decide it. */
    DerivedState derivedState() const;

    void openFile(const QString& path);
    void chooseFile();
    /** Files dropped on the window: the first WAV file opens, through the guard. Says whether one was found.
     */
    bool openDroppedPaths(const QStringList& paths);

    const AudioDocument& document() const { return m_document; }
    AudioEditor& editing() { return m_editor; }
    const AudioEditor& editing() const { return m_editor; }
    ViewState& view() { return m_view; }
    const ViewState& view() const { return m_view; }
    SettingsModel& settings() { return m_settings; }
    const SettingsModel& settings() const { return m_settings; }
    SequenceLoader& loader() { return m_loader; }
    PlaybackController& playback() { return m_playback; }
    const PlaybackController& playback() const { return m_playback; }
    /** Saving, new, close, next and previous, and the unsaved-changes guard. */
    SequenceFiles& files() { return m_files; }
    const ProgressiveSpectrogram& spectrogram() const { return m_spectrogram; }

    /** A file or a blank sequence is open. */
    bool hasSequence() const;
    QString activePath() const;
    /** What the settings dialog shows of the document and the view when it opens. */
    DocumentFacts documentFacts() const;
    /** File frequency × factor = real frequency; 1 when the settings give no usable factor. */
    double interpretationFactor() const;
    /** Loading, or waiting for the first spectrogram tile. */
    bool isBusy() const { return m_busy; }

    /** The lanes the graphs show, one per visible channel. */
    std::vector<PanelEntry> panels() const;
    /** Starts or moves the spectrogram runs for `panels`, drawn `boxWidth` pixels wide. */
    void updateSpectrogram(const std::vector<PanelEntry>& panels, double boxWidth);
    /** Loads the audio window around the view once it stops moving. */
    void loadVisibleAudioWindow();

    // LoadTarget
    OpenSettings openSettings() const override;
    QString currentTimelineId() const override;
    void pausePlayback() override;
    void installAudioPlayback(const SampleChannels& channels, double sampleRate) override;
    void installSequence(const SequenceStart& sequence) override;
    void setAudioWindow(const SampleChannels& channels, qint64 startSample) override;
    void completeSequence(const SampleChannels& channels, const WavMetadata& metadata) override;
    void showError(const QString& key) override;
    void showErrorWithDetail(const QString& key, const QString& detail) override;

    // EditTarget
    EditMarks editMarks() const override;
    void selectRange(const EditSelection& selection) override;
    void clearSelection() override;
    void fitDuration(double totalDuration, double sampleRate) override;
    void clearTileCache() override;
    void rewindPlayback() override;
    void closeMenus() override;

signals:
    /** The sequence, its audio or the settings changed: what is drawn from them is out of date. */
    void changed();
    void busyChanged(bool busy);
    /** A message for the status notice, by localisation key, and the unlocalised reason to show below
     * it (empty when there is none); an empty key clears it. */
    void errorShown(const QString& key, const QString& detail);

private:
    void showChannels(bool left, bool right);
    /** Hands the document and the settings to playback, after any change of either. */
    void updatePlayback();
    /** Publishes the playhead and the heterodyne to the view; the frame clock runs while playing. */
    void showPlayback();
    void refreshBusy();
    /** Runs `operation` only while a sequence is open: the view commands have nothing to act on otherwise. */
    template <typename Operation> auto onSequence(Operation operation);

    SettingsModel& m_settings;
    ViewState m_view;
    SequenceLoader m_loader;
    AudioWindowLoader m_windowLoader;
    SpectralEngine m_engine;
    ProgressiveSpectrogram m_spectrogram;
    AudioDocument m_document;
    std::unique_ptr<PowerSpectrumLink> m_power;
    std::unique_ptr<AudioOutput> m_audioOutput;
    /** Display frames while playing: the playhead follows what is heard. */
    QTimer m_playheadClock;
    PlaybackController m_playback;
    AudioEditor m_editor;
    SequenceFiles m_files;
    bool m_waitingForFirstTile = false;
    bool m_busy = false;
};

} // namespace kolibra
