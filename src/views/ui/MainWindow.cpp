/*
 * Ties the file loaders, the document, the view state and the settings to the widgets that show
 * them. The loaders hand their audio to the install and window methods, which store it in the
 * document; changes of view or settings arrive as signals. Most of these paths end in
 * scheduleRefresh, which gathers them into one refresh that redraws from the current state. The
 * refresh also passes new inputs to the spectrogram and the window loader, whose later results
 * bring further updates. Keys and menu entries meet in runViewCommand, which changes state and
 * leaves the drawing to the signals.
 */
#include "views/ui/MainWindow.h"

#include "audio/Interpretation.h"
#include "audio/OpeningRules.h"
#include "host/HostRecords.h"
#include "shell/NumberFormat.h"
#include "shell/SettingsModel.h"
#include "shell/SettingsRules.h"
#include "shell/ui/ColorSchemeWatcher.h"
#include "shell/ui/StatusNotice.h"
#include "shell/ui/WelcomeScreen.h"
#include "views/GraphPanelChrome.h"
#include "views/GraphPictures.h"
#include "views/Lanes.h"
#include "views/MeasurementReadout.h"
#include "views/ViewKeys.h"
#include "views/ui/GraphArea.h"
#include "views/ui/GraphInteraction.h"
#include "views/ui/MeasurementBar.h"
#include "views/ui/OscillogramPanel.h"
#include "views/ui/OverviewNavigator.h"
#include "views/ui/SpectrogramPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace kolibra {

namespace {

// Builds the style sheet for one theme. The # selectors match the object names given to the
// widgets, so renaming either side alone drops the styling without an error.
QString styleSheetFor(bool dark) {
    const QString text = dark ? "#d5e2ee" : "#1f2d3a";
    const QString muted = dark ? "#8fa6ba" : "#5d7484";
    const QString window = dark ? "#0b121b" : "#f3f6f8";
    const QString panel = dark ? "#111824" : "#ffffff";
    const QString border = dark ? "#293a4b" : "#d8e2e9";
    // The markers follow the order of the arg call: %1 text, %2 muted, %3 window, %4 panel, %5
    // border. A new colour goes at the end, or the existing markers shift.
    return QStringLiteral(
               "QMainWindow, QStackedWidget, #workspace { background: %3; }"
               "QLabel { color: %1; }"
               "#fileInfo { color: %1; font-weight: 600; padding: 4px 2px; }"
               "#welcomeSymbol { color: #197ca0; font-size: 56px; }"
               "#welcomeTitle { color: %1; font-size: 22px; font-weight: 700; }"
               "#welcomeBody { color: %2; font-size: 14px; }"
               "QPushButton { color: %1; background: %4; border: 1px solid %5; border-radius: 8px;"
               " padding: 6px 16px; font-weight: 600; }"
               "QPushButton:hover { border-color: #197ca0; }"
               "#primaryButton { color: white; background: #197ca0; border-color: #197ca0; }"
               "#measurementBar { background: %4; border: 1px solid %5; border-radius: 8px; }"
               "#selectionTooltip { color: %1; background: %4; border: 1px solid %5; border-radius: 6px;"
               " padding: 4px 7px; }"
               "QMenuBar { background: %4; color: %1; border-bottom: 1px solid %5; }"
               "QMenuBar::item:selected { background: %5; }"
               "QMenu { background: %4; color: %1; border: 1px solid %5; }"
               "QMenu::item:selected { background: #197ca0; color: white; }"
               "QToolButton { color: %1; }")
        .arg(text, muted, window, panel, border);
}

} // namespace

// Builds the widgets first, then connects the signals, and ends with a direct refresh so that the
// window has its content before the event loop runs. The status notice and the tooltip start as
// null because they are created after the stack.
MainWindow::MainWindow(SettingsModel& settings, AudioFileAccess& files, QWidget* parent)
    : MainWindowFrame(parent), m_settings(settings), m_files(files),
      m_translator(settings.applied().language), m_colorScheme(new ColorSchemeWatcher(this)), m_view(this),
      m_loader(files, *this, this), m_windowLoader(*this, this),
      m_spectrogram(spectrogramComputer(m_engine), m_engine.workerCount(), this),
      m_document([files = &files](const QString& path, qint64 start,
                                  qint64 count) { return files->readFileRange(path, start, count); },
                 this),
      m_stack(new QStackedWidget(this)), m_welcome(new WelcomeScreen(m_stack)), m_fileInfo(new QLabel),
      m_graphs(new GraphArea), m_navigator(new OverviewNavigator(m_view)),
      m_measurementBar(new MeasurementBar(m_view, m_translator)), m_status(nullptr), m_tooltip(nullptr),
      m_interaction(new GraphInteraction(m_view, this)) {
    connect(this, &MainWindowFrame::filesDropped, this,
            [this](const QStringList& paths) { openDroppedPaths(paths); });

    auto* workspace = new QWidget(m_stack);
    workspace->setObjectName(QStringLiteral("workspace"));
    auto* layout = new QVBoxLayout(workspace);
    // The graphs reach the window's left edge: their panels keep that margin themselves, for the
    // frequency labels that are wider than the axis column.
    layout->setContentsMargins(0, 8, 14, 10);
    layout->setSpacing(8);
    // Gives a widget the left margin that the graph panels keep for themselves, so that it lines
    // up with them although the layout has no left margin.
    const auto indented = [](QWidget* widget) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(GraphPanel::kLabelOverhang, 0, 0, 0);
        row->addWidget(widget);
        return row;
    };
    m_fileInfo->setObjectName(QStringLiteral("fileInfo"));
    m_measurementBar->setObjectName(QStringLiteral("measurementBar"));
    // A plain QWidget subclass paints the background and border of a style sheet only with this
    // attribute.
    m_measurementBar->setAttribute(Qt::WA_StyledBackground);
    layout->addLayout(indented(m_fileInfo));
    // The stretch factor gives the graphs the height that the other rows leave over.
    layout->addWidget(m_graphs, 1);
    layout->addLayout(indented(m_navigator));
    layout->addLayout(indented(m_measurementBar));
    // The order sets the page numbers: refresh shows index 0, the welcome page, without a sequence
    // and index 1, the workspace, with one.
    m_stack->addWidget(m_welcome);
    m_stack->addWidget(workspace);
    setCentralWidget(m_stack);

    m_status = new StatusNotice(this);
    // A child of the window outside any layout, since refreshTooltip places it by window
    // coordinates.
    m_tooltip = new QLabel(this);
    m_tooltip->setObjectName(QStringLiteral("selectionTooltip"));
    // The label sits close to the pointer; without this it could take the mouse events meant for
    // the graph below it.
    m_tooltip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tooltip->setTextFormat(Qt::RichText);
    m_tooltip->hide();

    m_welcome->retranslate(m_translator);
    // The example stays unavailable until setExampleRecording receives a path that is not empty.
    m_welcome->setExampleAvailable(false);
    connect(m_welcome, &WelcomeScreen::openFileRequested, this, &MainWindow::chooseFile);
    // Reads the path at the time of the click, so a path set after construction is used.
    connect(m_welcome, &WelcomeScreen::openExampleRequested, this, [this] { openFile(m_examplePath); });

    buildMenu();
    // A zero-interval single shot fires once control is back in the event loop. Ten requests
    // within one handler restart the same timer and cause one refresh, which then sees the
    // finished state and not a step halfway through.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &MainWindow::refresh);
    connect(&m_view, &ViewState::viewportChanged, this, &MainWindow::scheduleRefresh);
    connect(&m_view, &ViewState::selectionChanged, this, &MainWindow::refreshTooltip);
    // The tooltip follows each interaction change, but a full refresh is requested only when the
    // wanted graphs differ from the panels that exist. This keeps pointer movement cheap.
    connect(&m_view, &ViewState::interactionChanged, this, [this] {
        refreshTooltip();
        if (m_view.interaction().showSpectrogram != (m_graphs->spectrogramPanel(0) != nullptr) ||
            m_view.interaction().showWaveform != (m_graphs->oscillogramPanel(0) != nullptr)) {
            scheduleRefresh();
        }
    });
    connect(&m_loader, &SequenceLoader::loadingChanged, this, &MainWindow::refreshBusy);
    // New tiles need new pictures and perhaps the end of the busy state, but no full refresh,
    // which would hand the inputs to the spectrogram again.
    connect(&m_spectrogram, &ProgressiveSpectrogram::spectrogramsChanged, this, [this] {
        refreshPictures();
        refreshBusy();
    });
    // The box width is part of the spectrogram inputs and can change the effective overlap.
    connect(m_graphs, &GraphArea::spectrogramBoxResized, this, &MainWindow::scheduleRefresh);
    connect(&m_settings, &SettingsModel::changed, this, [this] {
        applyTheme();
        scheduleRefresh();
    });
    connect(m_colorScheme, &ColorSchemeWatcher::prefersDarkChanged, this, &MainWindow::applyTheme);
    // Installed on the application, so the view keys work whichever child widget has the focus.
    qApp->installEventFilter(this);

    const FrequencyBand band = m_settings.initialFrequencyBounds();
    m_view.dispatch(viewport_action::SetFrequencies{band.min, band.max});
    applyTheme();
    refresh();
}

// Stops the key filter and the pointer handling while the members they use still exist; the child
// widgets are destroyed only after this body.
MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    m_interaction->detachAll();
}

void MainWindow::buildMenu() {
    QMenu* file = menuBar()->addMenu(m_translator.t(u"menu.file"));
    // Shortcuts are handled by the window's key filter; the menu only shows them.
    QAction* open = file->addAction(m_translator.t(u"menu.file.open") + QStringLiteral("\tCtrl+O"));
    connect(open, &QAction::triggered, this, &MainWindow::chooseFile);
    file->addSeparator();
    QAction* quit = file->addAction(m_translator.t(u"menu.file.quit"));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* graphs = menuBar()->addMenu(m_translator.t(u"menu.graphs"));
    graphs->setObjectName(QStringLiteral("graphsMenu"));
    const auto add = [this, graphs](const char16_t* key, const char* shortcut, ViewCommand command) {
        // Qt draws the text after the tab in the shortcut column without registering a shortcut,
        // so a key press does not run the command a second time through the menu.
        QAction* action = graphs->addAction(m_translator.t(key) + u'\t' + QLatin1StringView(shortcut));
        connect(action, &QAction::triggered, this, [this, command] { runViewCommand(command); });
        return action;
    };
    // refreshChannelActions addresses these by index: 0 right, 1 left, 2 both. Keep the two in the
    // same order.
    m_channelActions = {
        add(u"menu.graphs.rightChannel", "Ctrl+Shift+R", ViewCommand::RightChannelOnly),
        add(u"menu.graphs.leftChannel", "Ctrl+Shift+L", ViewCommand::LeftChannelOnly),
        add(u"menu.graphs.bothChannels", "Ctrl+Shift+F", ViewCommand::BothChannels),
    };
    graphs->addSeparator();
    add(u"menu.graphs.spectrogram", "Ctrl+Shift+S", ViewCommand::SpectrogramOnly);
    add(u"menu.graphs.waveform", "Ctrl+Shift+O", ViewCommand::WaveformOnly);
    add(u"menu.graphs.bothGraphs", "Ctrl+Shift+D", ViewCommand::BothGraphs);
    // Needs the three channel actions, so it comes after they are filled in.
    refreshChannelActions();
}

void MainWindow::refreshChannelActions() {
    // Right and both need a second channel; left needs one.
    const int channels = m_document.state().channelCount();
    // For a mono file only the left entry is enabled; with no channels all three are disabled.
    m_channelActions[0]->setEnabled(channels >= 2);
    m_channelActions[1]->setEnabled(channels >= 1);
    m_channelActions[2]->setEnabled(channels >= 2);
}

void MainWindow::setExampleRecording(const QString& path) {
    m_examplePath = path;
    m_welcome->setExampleAvailable(!path.isEmpty());
}

// An empty path is ignored, so a request for an example that has not been set does nothing.
void MainWindow::openFile(const QString& path) {
    if (!path.isEmpty()) {
        m_loader.openFile(path);
    }
}

void MainWindow::chooseFile() {
    m_loader.chooseFile();
}

bool MainWindow::darkTheme() const {
    return isDarkTheme(m_settings.applied().theme, m_colorScheme->prefersDark());
}

void MainWindow::applyTheme() {
    const bool dark = darkTheme();
    // Starts from the standard palette each time, so dark colours set earlier do not remain after
    // a change to the light theme.
    QPalette palette = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
    if (dark) {
        palette.setColor(QPalette::Window, QColor("#0b121b"));
        palette.setColor(QPalette::WindowText, QColor("#d5e2ee"));
        palette.setColor(QPalette::Base, QColor("#111824"));
        palette.setColor(QPalette::Text, QColor("#d5e2ee"));
        palette.setColor(QPalette::Button, QColor("#152131"));
        palette.setColor(QPalette::ButtonText, QColor("#d5e2ee"));
    }
    setPalette(palette);
    setStyleSheet(styleSheetFor(dark));
    m_navigator->setDarkTheme(dark);
    // The graph chrome and the oscillogram pictures take the theme as an argument in refreshLanes,
    // so they have to be made again.
    scheduleRefresh();
}

// Falls back to 1 when the result is zero, negative, infinite or not a number, so callers can
// scale by it or divide by it without a check of their own.
double MainWindow::interpretationFactor() const {
    const AppliedSettings& s = m_settings.applied();
    const double factor = frequencyInterpretationFactor(s.soundFormatSampleRate,
                                                        m_document.state().sampleRate, s.timeExpansionFactor);
    return std::isfinite(factor) && factor > 0 ? factor : 1.0;
}

// The sequence as the loader installs it.

OpenSettings MainWindow::openSettings() const {
    const AppliedSettings& s = m_settings.applied();
    // The oscillogram's default duration applies only when the waveform is shown alone; with both
    // graphs visible the spectrogram's duration is used.
    const bool oscillogramOnly = !m_view.interaction().showSpectrogram && m_view.interaction().showWaveform;
    return {oscillogramOnly ? s.oscillogramDefaultDurationMs : s.spectrogramDefaultDurationMs,
            s.autoDetectTimeExpansion, s.timeExpansionFactor};
}

// Empty without an active file. refreshLanes and runWindowLoader use it as the source key when
// there is no timeline id.
QString MainWindow::activePath() const {
    const FileEntryPtr& file = m_document.state().activeFile;
    return file ? file->path : QString();
}

QString MainWindow::currentTimelineId() const {
    const TimelinePtr& timeline = m_document.state().timeline;
    return timeline ? timeline->id : QString();
}

// In-memory playback comes with the player; until then there is nothing to pause or hand over.
void MainWindow::pausePlayback() {}

void MainWindow::installAudioPlayback(const SampleChannels&, double) {}

// Replaces the whole sequence. The document is cleared first so that nothing of the previous file
// mixes with the new one, and the view is reset at the end, once the document and the settings
// describe the new audio.
void MainWindow::installSequence(const SequenceStart& sequence) {
    m_document.clearDocument();
    m_document.setActiveFile(std::make_shared<const FileEntry>(
        FileEntry{sequence.name, sequence.path, FileEntry::Kind::File, {}}));
    m_document.setWavMetadata(sequence.metadata);
    m_document.setSampleRate(sequence.sampleRate);
    m_document.setTimeline(sequence.timeline);
    m_document.setDuration(sequence.duration);
    m_document.setChannels(sequence.channels, 0);
    m_settings.setAudioInterpretation(sequence.sampleRate, sequence.timeExpansionFactor);
    m_view.setSequence(sequence.duration, sequence.sampleRate);
    // interpretationFactor reads the document's sample rate and the applied settings, so both are
    // set before this call.
    m_view.setInterpretationFactor(interpretationFactor());
    m_view.clearMarks();
    m_view.dispatch(viewport_action::ResetSequence{sequence.viewDuration, sequence.sampleRate});
    scheduleRefresh();
}

// Swaps the loaded samples alone; startSample is the position of their first sample in the
// recording. File, metadata and view stay as they are, and the refresh redraws the same view from
// the new samples.
void MainWindow::setAudioWindow(const SampleChannels& channels, qint64 startSample) {
    m_document.setChannels(channels, startSample);
    scheduleRefresh();
}

// Puts the complete audio, starting at sample 0, in place of what was loaded. Unlike
// installSequence it neither clears the marks nor resets the viewport, so the user's place in an
// already open file is not thrown away.
void MainWindow::completeSequence(const SampleChannels& channels, const WavMetadata& metadata) {
    m_document.setWavMetadata(metadata);
    m_document.setSampleRate(metadata.sampleRate);
    m_document.setDuration(metadata.duration);
    m_document.setChannels(channels, 0);
    // The expansion factor in force is passed back unchanged; only the sample rate comes from the
    // metadata.
    m_settings.setAudioInterpretation(metadata.sampleRate, m_settings.applied().timeExpansionFactor);
    m_view.setSequence(metadata.duration, metadata.sampleRate);
    scheduleRefresh();
}

// An empty key passes an empty text, so the same call that shows an error also takes it away.
void MainWindow::showError(const QString& key) {
    m_status->setError(key.isEmpty() ? QString() : m_translator.t(key));
}

// Drawing from the state.

void MainWindow::scheduleRefresh() {
    m_refreshTimer.start();
}

// Brings the widgets in line with the current state. The lanes come before the busy state, because
// refreshLanes gives the spectrogram its inputs and refreshBusy then asks whether a first tile
// exists.
void MainWindow::refresh() {
    const AudioDocumentState& doc = m_document.state();
    const bool open = doc.activeFile || doc.timeline;
    m_stack->setCurrentIndex(open ? 1 : 0);
    m_view.setInterpretationFactor(interpretationFactor());
    if (open) {
        const AppliedSettings& s = m_settings.applied();
        QStringList parts;
        if (!doc.channels.empty()) {
            const int channels = doc.channelCount();
            // Missing metadata counts as 16 bits, and so does a recorded depth of 0 in the text
            // below.
            const int bits = doc.wavMetadata ? doc.wavMetadata->bitsPerSample : 16;
            parts << formatNumber(interpretedSampleRate(s.soundFormatSampleRate, s.timeExpansionFactor),
                                  m_translator.language()) +
                         QStringLiteral(" Hz")
                  << QStringLiteral("%1 bits").arg(bits ? bits : 16)
                  << QString::number(doc.duration, 'f', 2) + QStringLiteral(" s")
                  << (channels == 1 ? m_translator.t(u"workspace.channel.mono")
                      : channels == 2
                          ? m_translator.t(u"workspace.channel.stereo")
                          : m_translator.t(u"workspace.channel.multiple", {{"channels", channels}}));
        }
        // Until channels are loaded the parts list is empty and the name stands alone, without a
        // separator.
        m_fileInfo->setText((doc.activeFile ? doc.activeFile->name : QString()) +
                            (parts.isEmpty()
                                 ? QString()
                                 : QStringLiteral("    ·    ") + parts.join(QStringLiteral("  ·  "))));
    }
    refreshChannelActions();
    refreshLanes();
    runWindowLoader();
    refreshBusy();
}

// Fits the panels to the visible channels, gives each its chrome, draws the oscillograms at once
// and passes the spectrogram its inputs. The spectrogram pictures may follow later, through
// spectrogramsChanged.
void MainWindow::refreshLanes() {
    const AppliedSettings& s = m_settings.applied();
    const InteractionState& interaction = m_view.interaction();
    const Viewport& v = m_view.viewport();
    const AudioDocumentState& doc = m_document.state();
    const int channelCount = doc.channelCount();
    const std::vector<ChannelEntry> entries =
        visibleChannelEntries(channelCount, s.showLeftChannel, s.showRightChannel);
    const std::vector<PanelEntry> panels = panelEntries(entries, channelCount);

    const bool dark = darkTheme();
    GraphChromeView view;
    view.viewStart = v.start;
    view.viewDuration = v.duration;
    view.visibleEnd = visibleEnd(v, doc.duration);
    view.frequencyMin = v.frequencyMin;
    view.frequencyMax = v.frequencyMax;
    view.factor = interpretationFactor();
    const QString spectrogramTitle = m_translator.t(u"workspace.spectrogramTitle");
    const QString oscillogramTitle = m_translator.t(u"workspace.oscillogramTitle");

    if (panels.empty()) {
        m_interaction->detachAll();
        // No real lane key is negative, so the next refresh that has panels attaches the
        // interaction again.
        m_attachedLanes = -1;
        m_graphs->showBlank(blankSpectrogramChrome(spectrogramTitle, s, dark, view), QString());
        // Default inputs have no lanes, for which planSpectrogramRun yields an empty plan with the
        // outcome NoLanes.
        m_spectrogram.setInputs({}, {});
        return;
    }
    m_graphs->setLanes(int(panels.size()), interaction.showWaveform, interaction.showSpectrogram);
    // Read after setLanes, which decides whether the panel exists. The first lane's box stands for
    // all lanes, and its width becomes inputs.boxWidth.
    if (auto* first = m_graphs->spectrogramPanel(0)) {
        view.spectrogramBox = first->boxRect().size();
    }
    // Packs the lane count and the two graph flags into one number: the flags fill the two low
    // bits. Two lanes with both graphs give 8 + 2 + 1 = 11, one lane with the spectrogram alone
    // gives 5.
    const int laneKey =
        int(panels.size()) * 4 + (interaction.showWaveform ? 2 : 0) + (interaction.showSpectrogram ? 1 : 0);
    // While the key stays the same, as during scrolling, the interaction remains attached and a
    // drag is not cut off by a refresh.
    const bool reattach = laneKey != m_attachedLanes;
    if (reattach) {
        m_interaction->detachAll();
        m_attachedLanes = laneKey;
    }

    SpectrogramInputs inputs;
    inputs.activeFilePath = activePath();
    inputs.audioSourceKey = currentTimelineId().isEmpty() ? activePath() : currentTimelineId();
    inputs.hasProgressiveSource = doc.timeline != nullptr;
    inputs.audioVersion = doc.audioVersion;
    inputs.audioWindowStartSample = doc.audioWindowStartSample;
    inputs.sampleRate = doc.sampleRate;
    // Without a timeline the total is 0, so useProgressiveSpectrogram returns false and the tiles
    // are cut from the loaded window.
    inputs.totalSamples = doc.timeline ? doc.timeline->length : 0;
    inputs.showSpectrogram = interaction.showSpectrogram;
    inputs.viewStart = v.start;
    inputs.viewDuration = v.duration;
    inputs.fftSize = s.spectral.fftSize;
    inputs.overlap = s.spectral.overlap;
    inputs.windowKind = s.spectral.windowKind;
    inputs.boxWidth = view.spectrogramBox.width();

    for (const PanelEntry& entry : panels) {
        const SampleArray& samples = doc.channels[std::size_t(entry.channel)];
        // Lanes are added in panel order, because the position in this list is the lane number
        // that the tile tasks carry.
        inputs.lanes.push_back({entry.channel, samples});
        if (auto* spectrogram = m_graphs->spectrogramPanel(entry.lane)) {
            spectrogram->setChrome(spectrogramChrome(spectrogramTitle, entry.label, s, dark, view));
            if (reattach) {
                m_interaction->attach(spectrogram, GraphKind::Spectrogram, entry.channel);
            }
        }
        if (auto* oscillogram = m_graphs->oscillogramPanel(entry.lane)) {
            oscillogram->setChrome(oscillogramChrome(oscillogramTitle, entry.label, s, dark, view));
            oscillogram->setPicture(makeOscillogramPicture(
                {samples, doc.audioWindowStartSample, doc.sampleRate, v.start, v.duration, entry.lane}, s,
                dark));
            if (reattach) {
                m_interaction->attach(oscillogram, GraphKind::Waveform, entry.channel);
            }
        }
    }
    m_spectrogram.setInputs(std::move(inputs), m_document.readAudioRange());
    // The frequency range is not among the inputs, so a frequency zoom starts no new run; the
    // pictures are made again here from the tiles at hand.
    refreshPictures();
}

// Pairs the results with the panels by lane index. There may be fewer results than panels, and a
// panel without one is cleared so that it does not keep an outdated picture.
void MainWindow::refreshPictures() {
    const Viewport& v = m_view.viewport();
    const std::vector<LaneSpectrogram>& lanes = m_spectrogram.spectrograms();
    for (int lane = 0; lane < m_graphs->laneCount(); ++lane) {
        if (SpectrogramPanel* panel = m_graphs->spectrogramPanel(lane)) {
            if (std::size_t(lane) < lanes.size()) {
                panel->setPicture(makeSpectrogramPicture(lanes[std::size_t(lane)], v.frequencyMin,
                                                         v.frequencyMax, m_document.state().sampleRate,
                                                         m_settings.applied()));
            } else {
                panel->clearPicture();
            }
        }
    }
}

void MainWindow::refreshTooltip() {
    const InteractionState& interaction = m_view.interaction();
    // The tooltip belongs to navigate mode; in another mode it is hidden even if its data is still
    // set.
    if (interaction.mode != PointerMode::Navigate || !interaction.selectionTooltip) {
        m_tooltip->hide();
        return;
    }
    const SelectionTooltipText text =
        selectionTooltipText(*interaction.selectionTooltip, m_view.selection().temporalSelection,
                             m_view.interpretationFactor(), m_translator);
    // The label interprets HTML, so each text is escaped before the line breaks and bold tags are
    // added around it.
    QString html = text.time.toHtmlEscaped();
    if (!text.start.isEmpty()) {
        html += QStringLiteral("<br>%1<br>%2<br><b>%3</b>")
                    .arg(text.start.toHtmlEscaped(), text.end.toHtmlEscaped(), text.duration.toHtmlEscaped());
    }
    m_tooltip->setText(html);
    // The size has to match the new text before the position is worked out from the width and
    // height below.
    m_tooltip->adjustSize();
    const QPointF at = interaction.selectionTooltip->windowPosition + QPointF(12, 12);
    // Starts 12 pixels right of and below the pointer, but stays 4 pixels inside the right and
    // bottom edges. In a window 800 wide, a label 120 wide with the pointer at 790 lands at
    // min(802, 676) = 676.
    m_tooltip->move(std::min(int(at.x()), width() - m_tooltip->width() - 4),
                    std::min(int(at.y()), height() - m_tooltip->height() - 4));
    m_tooltip->show();
    m_tooltip->raise();
}

// Keeps the loading notice up from the start of a load until the first spectrogram tile, so that
// it does not vanish between the end of reading and the first picture. The wait also ends when the
// spectrogram is hidden or when there is no file or no audio to draw.
void MainWindow::refreshBusy() {
    const bool loading = m_loader.isLoading();
    const bool shown = m_view.interaction().showSpectrogram;
    if (loading && shown) {
        m_waitingForFirstTile = true;
    } else if (!loading && (!shown || !m_document.state().activeFile || m_document.state().channels.empty() ||
                            m_spectrogram.hasFirstSpectrogramTile())) {
        m_waitingForFirstTile = false;
    }
    const bool busy = loading || m_waitingForFirstTile;
    m_status->setLoading(busy, m_translator.t(u"status.loadingWav"));
    // The notice is updated on each call, but the signal goes out only when the value changes.
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged(busy);
    }
}

bool MainWindow::isBusy() const {
    return m_busy;
}

// Runs at each refresh, so the window loader sees every viewport that is drawn. It uses the same
// key rule as refreshLanes, but the total falls back from the timeline to the metadata's sample
// count, and then to 0.
void MainWindow::runWindowLoader() {
    AudioWindowInputs in;
    const AudioDocumentState& doc = m_document.state();
    in.key = currentTimelineId().isEmpty() ? activePath() : currentTimelineId();
    in.channels = doc.channels;
    in.windowStart = doc.audioWindowStartSample;
    in.total =
        doc.timeline ? doc.timeline->length : (doc.wavMetadata ? qint64(doc.wavMetadata->sampleCount) : 0);
    in.sampleRate = doc.sampleRate;
    in.viewStart = m_view.viewport().start;
    in.viewDuration = m_view.viewport().duration;
    in.readAudioRange = m_document.readAudioRange();
    m_windowLoader.run(in);
}

// Files from outside: drops and keys.

void MainWindow::openDroppedPaths(const QStringList& paths) {
    // The window comes to the front only if the loader reports success; a refused drop leaves the
    // focus where it was.
    if (m_loader.openDroppedPaths(paths)) {
        raise();
        activateWindow();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the events of the whole application. Anything but a key press is passed on,
    // and so are keys typed while another window, such as a dialog, is active.
    if (event->type() != QEvent::KeyPress || !isActiveWindow()) {
        return MainWindowFrame::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // Drops the other modifier bits before comparing, among them the one Qt sets for keys on the
    // number pad.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (key->key() == Qt::Key_O && modifiers == Qt::ControlModifier) {
        chooseFile();
        return true;
    }
    const std::optional<ViewCommand> command = viewCommandForKey(key->key(), modifiers);
    // A key without a command, or one that needs a sequence while no file is open, is passed on so
    // that the focused widget can still use it.
    if (!command || (needsSequence(*command) && !m_document.state().activeFile)) {
        return MainWindowFrame::eventFilter(watched, event);
    }
    runViewCommand(*command);
    return true;
}

// Shared by the menu and the key filter, so both have the same effect. It draws nothing itself:
// the settings and view signals lead to the refresh.
void MainWindow::runViewCommand(ViewCommand command) {
    switch (command) {
    case ViewCommand::ZoomIn:
        m_view.zoom(ViewState::zoomInFactor);
        break;
    case ViewCommand::ZoomOut:
        m_view.zoom(ViewState::zoomOutFactor);
        break;
    case ViewCommand::ZoomSequence:
        m_view.zoomSequence();
        break;
    case ViewCommand::ResetView:
        m_view.resetView();
        break;
    case ViewCommand::NavigateMode:
        m_view.selectMode(PointerMode::Navigate);
        break;
    case ViewCommand::MeasureMode:
        m_view.selectMode(PointerMode::Measure);
        break;
    case ViewCommand::RightChannelOnly:
    case ViewCommand::LeftChannelOnly:
    case ViewCommand::BothChannels:
        // Each side is shown unless the command asks for the other side alone. RightChannelOnly
        // sets left to false and right to true, and BothChannels sets both to true.
        m_settings.setShowLeftChannel(command != ViewCommand::RightChannelOnly);
        m_settings.setShowRightChannel(command != ViewCommand::LeftChannelOnly);
        break;
    case ViewCommand::SpectrogramOnly:
        // The first argument is the spectrogram, the second the waveform. The change comes back
        // through interactionChanged, which requests a refresh if the panels no longer match.
        m_view.setShownGraphs(true, false);
        break;
    case ViewCommand::WaveformOnly:
        m_view.setShownGraphs(false, true);
        break;
    case ViewCommand::BothGraphs:
        m_view.setShownGraphs(true, true);
        break;
    }
}

} // namespace kolibra
