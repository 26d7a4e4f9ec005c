#pragma once

#include "audio/AudioDocument.h"
#include "audio/AudioWindowLoader.h"
#include "audio/LoadTarget.h"
#include "audio/SequenceLoader.h"
#include "audio/TimelineReading.h"
#include "shell/Translator.h"
#include "shell/ui/MainWindowFrame.h"
#include "views/ProgressiveSpectrogram.h"
#include "views/SpectralEngine.h"
#include "views/ViewKeys.h"
#include "views/ViewState.h"

#include <QTimer>
#include <array>
#include <optional>

class QAction;
class QLabel;
class QStackedWidget;

namespace kolibra {

class ColorSchemeWatcher;
class GraphArea;
class GraphInteraction;
class MeasurementBar;
class OverviewNavigator;
class SettingsModel;
class StatusNotice;
class WelcomeScreen;

/**
 * The main window: a File menu, the welcome screen or the graphs of the open sequence with the
 * overview navigator and the measurement bar, and the status notice. It holds the open sequence and
 * wires the loader, the view state, the spectrogram runs and the panels together.
 */
class MainWindow : public MainWindowFrame, public LoadTarget {
    Q_OBJECT

public:
    MainWindow(SettingsModel& settings, AudioFileAccess& files, QWidget* parent = nullptr);
    ~MainWindow() override;

    /** Offers the bundled example recording on the welcome screen. */
    void setExampleRecording(const QString& path);
    void openFile(const QString& path);
    void chooseFile();
    /** Files dropped on the window: the first WAV file opens and the window comes to the front. */
    void openDroppedPaths(const QStringList& paths);

    SequenceLoader& loader() { return m_loader; }
    const AudioDocument& document() const { return m_document; }
    ViewState& view() { return m_view; }
    GraphArea& graphArea() { return *m_graphs; }
    const StatusNotice& statusNotice() const { return *m_status; }
    /** Loading, or waiting for the first spectrogram tile. */
    bool isBusy() const;

    // LoadTarget
    OpenSettings openSettings() const override;
    QString currentTimelineId() const override;
    void pausePlayback() override;
    void installAudioPlayback(const SampleChannels& channels, double sampleRate) override;
    void installSequence(const SequenceStart& sequence) override;
    void setAudioWindow(const SampleChannels& channels, qint64 startSample) override;
    void completeSequence(const SampleChannels& channels, const WavMetadata& metadata) override;
    void showError(const QString& key) override;

signals:
    /** The busy indicator turned on or off. */
    void busyChanged(bool busy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void refreshChannelActions();
    void runViewCommand(ViewCommand command);
    void applyTheme();
    void scheduleRefresh();
    void refresh();
    void refreshLanes();
    void refreshPictures();
    void refreshTooltip();
    void refreshBusy();
    void runWindowLoader();
    double interpretationFactor() const;
    bool darkTheme() const;
    QString activePath() const;

    SettingsModel& m_settings;
    AudioFileAccess& m_files;
    Translator m_translator;
    ColorSchemeWatcher* m_colorScheme;
    ViewState m_view;
    SequenceLoader m_loader;
    AudioWindowLoader m_windowLoader;
    SpectralEngine m_engine;
    ProgressiveSpectrogram m_spectrogram;
    AudioDocument m_document;
    bool m_waitingForFirstTile = false;
    bool m_busy = false;

    QStackedWidget* m_stack;
    WelcomeScreen* m_welcome;
    QLabel* m_fileInfo;
    GraphArea* m_graphs;
    OverviewNavigator* m_navigator;
    MeasurementBar* m_measurementBar;
    StatusNotice* m_status;
    QLabel* m_tooltip;
    GraphInteraction* m_interaction;
    QString m_examplePath;
    int m_attachedLanes = -1;
    QTimer m_refreshTimer;
    std::array<QAction*, 3> m_channelActions{}; // right only, left only, both
};

} // namespace kolibra
