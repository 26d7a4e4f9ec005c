/*
 * Lays out the graphs of an open sequence with the bars around them and keeps them in step with
 * the workspace. Changes to the document, the viewport or the graph size go through a
 * zero-interval timer to refresh(), which renews the texts, then the lanes, and last asks for the
 * audio of the visible range. Spectrograms that arrive later go straight to refreshPictures(), and
 * the tooltip and context menu follow the interaction state without waiting for the timer. The
 * theme flag and the workspace's settings are read anew at each redraw.
 */
#include "views/workspace/ui/WorkspaceView.h"

#include "audio/Interpretation.h"
#include "host/HostRecords.h"
#include "shell/NumberFormat.h"
#include "shell/SettingsModel.h"
#include "shell/Translator.h"
#include "shell/ui/ActionContextMenu.h"
#include "shell/ui/ActionToolbar.h"
#include "views/navigation/MeasurementReadout.h"
#include "views/navigation/ui/GraphInteraction.h"
#include "views/navigation/ui/MeasurementBar.h"
#include "views/navigation/ui/OverviewNavigator.h"
#include "views/render/GraphPanelChrome.h"
#include "views/render/GraphPictures.h"
#include "views/render/ui/GraphArea.h"
#include "views/render/ui/OscillogramPanel.h"
#include "views/render/ui/SpectrogramPanel.h"
#include "views/workspace/Workspace.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kolibra {

// Most widgets start without a parent and get one from the layout, splitter or scroll area they
// are put in below. The tooltip has this widget as parent from the start, because no layout holds
// it and refreshTooltip() places it by hand.
WorkspaceView::WorkspaceView(Workspace& workspace, ActionDispatcher& actions, const Translator& translator,
                             QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_actions(actions), m_translator(translator),
      m_fileInfo(new QLabel), m_toolbar(new ActionToolbar(actions, workspace.settings())),
      m_warning(new QLabel), m_graphArea(new QStackedWidget), m_graphSplitter(new QSplitter(Qt::Vertical)),
      m_loadingMask(new QWidget), m_graphs(new GraphArea),
      m_navigator(new OverviewNavigator(workspace.view())),
      m_measurementBar(new MeasurementBar(workspace.view(), translator)), m_tooltip(new QLabel(this)),
      m_interaction(new GraphInteraction(workspace.view(), this)) {
    setObjectName(QStringLiteral("workspace"));
    auto* layout = new QVBoxLayout(this);
    // The graphs reach the window's left edge: their panels keep that margin themselves, for the
    // frequency labels that are wider than the axis column.
    layout->setContentsMargins(0, 8, 14, 10);
    layout->setSpacing(8);
    // Shifts a bar right by the margin that the graph panels keep for themselves, so both line up.
    // The row has no owner until the caller adds it to a layout.
    const auto indented = [](QWidget* widget) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(GraphPanel::kLabelOverhang, 0, 0, 0);
        row->addWidget(widget);
        return row;
    };
    m_fileInfo->setObjectName(QStringLiteral("fileInfo"));
    m_measurementBar->setObjectName(QStringLiteral("measurementBar"));
    m_measurementBar->setAttribute(Qt::WA_StyledBackground);
    // This row is kept in a member because addToFileInfoBar() appends to it later.
    m_fileInfoBar = indented(m_fileInfo);
    layout->addLayout(m_fileInfoBar);
    layout->addLayout(indented(m_toolbar));
    m_toolbar->setLanguage(translator.language());
    m_warning->setObjectName(QStringLiteral("metadataWarning"));
    m_warning->setWordWrap(true);
    m_warning->hide();
    layout->addLayout(indented(m_warning));
    // The graph area: the welcome screen without a file, the graphs with one.
    auto* graphs = new QWidget;
    auto* graphLayout = new QVBoxLayout(graphs);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    graphLayout->setSpacing(8);
    // Lanes keep a readable height; when there are more than the window holds, the graphs scroll.
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("graphScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    scroller->setWidget(m_graphs);
    scroller->viewport()->setAutoFillBackground(false); // the window's background shows between lanes
    graphLayout->addWidget(scroller, 1);
    graphLayout->addLayout(indented(m_navigator));
    graphLayout->addLayout(indented(m_measurementBar));
    m_graphSplitter->setChildrenCollapsible(false);
    m_graphSplitter->addWidget(graphs);
    // The graphs must stay the last page of the stack: showGraphs() finds them by that position.
    m_graphArea->addWidget(m_graphSplitter);
    layout->addWidget(m_graphArea, 1);
    // While a file loads the graph area still shows the previous state: a plain mask hides it.
    m_loadingMask->setParent(m_graphArea);
    m_loadingMask->setObjectName(QStringLiteral("loadingMask"));
    m_loadingMask->setAttribute(Qt::WA_StyledBackground);
    m_loadingMask->hide();
    // The mask is a plain child of the stack and not one of its pages, so nothing sizes it
    // automatically; the event filter does that on each resize.
    m_graphArea->installEventFilter(this);
    connect(&workspace, &Workspace::busyChanged, this, &WorkspaceView::refreshLoadingMask);

    m_tooltip->setObjectName(QStringLiteral("selectionTooltip"));
    // The box sits close to the pointer; letting mouse events through keeps it from taking them
    // away from the graphs.
    m_tooltip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tooltip->setTextFormat(Qt::RichText);
    m_tooltip->hide();

    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &WorkspaceView::refresh);
    ViewState& view = workspace.view();
    connect(&workspace, &Workspace::changed, this, &WorkspaceView::scheduleRefresh);
    connect(&view, &ViewState::viewportChanged, this, &WorkspaceView::scheduleRefresh);
    connect(&view, &ViewState::selectionChanged, this, &WorkspaceView::refreshTooltip);
    // Interaction changes can come with each pointer move, so a full redraw is scheduled only when
    // a show flag disagrees with the panels that exist. Lane 0 stands for all lanes here, as
    // setLanes() gives them the same flags.
    connect(&view, &ViewState::interactionChanged, this, [this, &view] {
        refreshTooltip();
        openContextMenu();
        if (view.interaction().showSpectrogram != (m_graphs->spectrogramPanel(0) != nullptr) ||
            view.interaction().showWaveform != (m_graphs->oscillogramPanel(0) != nullptr)) {
            scheduleRefresh();
        }
    });
    // Bypasses refresh(), so a finished spectrogram only replaces pictures and does not lead to
    // another updateSpectrogram() request.
    connect(&workspace.spectrogram(), &ProgressiveSpectrogram::spectrogramsChanged, this,
            &WorkspaceView::refreshPictures);
    // The box size goes into the chrome of each lane and its width into the spectrogram request,
    // so both are out of date after a resize.
    connect(m_graphs, &GraphArea::spectrogramBoxResized, this, &WorkspaceView::scheduleRefresh);
}

// Runs before the base class deletes the child widgets, so the panels still exist when the
// interaction lets go of them.
WorkspaceView::~WorkspaceView() {
    m_interaction->detachAll();
}

void WorkspaceView::setDarkTheme(bool dark) {
    m_dark = dark;
    m_navigator->setDarkTheme(dark);
    m_toolbar->setDarkTheme(dark);
    // Chrome and pictures are built with the theme in refreshLanes(), so they change only with a
    // redraw.
    scheduleRefresh();
}

void WorkspaceView::addToFileInfoBar(QWidget* widget) {
    m_fileInfoBar->addWidget(widget, 0, Qt::AlignVCenter);
}

bool WorkspaceView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_graphArea && event->type() == QEvent::Resize) {
        m_loadingMask->setGeometry(m_graphArea->rect());
    }
    // The filter only watches: the resize still reaches the stack, which needs it to lay out its
    // pages.
    return QWidget::eventFilter(watched, event);
}

void WorkspaceView::refreshLoadingMask() {
    m_loadingMask->setGeometry(m_graphArea->rect());
    m_loadingMask->setVisible(m_workspace.isBusy());
    // Keeps the mask above whichever page the stack shows, including pages added after the mask
    // was made.
    m_loadingMask->raise();
}

void WorkspaceView::addBottomPanel(QWidget* panel) {
    m_graphSplitter->addWidget(panel);
    // With factor 1 for the graphs and 0 for the panel, a change of window height goes to the
    // graphs and the panel keeps the height the user gave it.
    m_graphSplitter->setStretchFactor(0, 1);
    m_graphSplitter->setStretchFactor(m_graphSplitter->indexOf(panel), 0);
}

void WorkspaceView::setSpectrogramUnderlay(
    std::function<void(QPainter& painter, const QRectF& box, int channel)> paint) {
    // An empty function removes the underlay. Wrapped in the lambda below it would look like a
    // valid one and throw std::bad_function_call at the first paint.
    if (!paint) {
        m_interaction->setUnderlay({});
        return;
    }
    m_interaction->setUnderlay(
        [paint = std::move(paint)](QPainter& painter, const QRectF& box, GraphKind kind, int channel) {
            if (kind == GraphKind::Spectrogram) {
                paint(painter, box, channel);
            }
        });
}

void WorkspaceView::repaintOverlays() {
    m_interaction->repaintAll();
}

void WorkspaceView::setWelcome(QWidget* welcome) {
    // Goes in front of the graphs, as showGraphs() expects. The stack keeps its current page on an
    // insert, so the welcome screen appears only with showGraphs(false).
    m_graphArea->insertWidget(0, welcome);
}

void WorkspaceView::showGraphs(bool shown) {
    // With a welcome page the count is 2, giving page 1 for the graphs and 0 for the welcome
    // screen. Before setWelcome() both cases give 0, the graphs.
    m_graphArea->setCurrentIndex(shown ? m_graphArea->count() - 1 : 0);
}

void WorkspaceView::scheduleRefresh() {
    // Starting a timer that is already running restarts it, so one pending refresh covers all
    // requests made before it fires.
    m_refreshTimer.start();
}

void WorkspaceView::refresh() {
    const AudioDocumentState& doc = m_workspace.document().state();
    if (m_workspace.hasSequence()) {
        const AppliedSettings& s = m_workspace.settings().applied();
        QStringList parts;
        // Without loaded channels the line shows only the file name and the unsaved mark.
        if (!doc.channels.empty()) {
            const int channels = doc.channelCount();
            // Two fallbacks lead to 16: here when there is no header, and below when the header
            // gives 0 bits.
            const int bits = doc.wavMetadata ? doc.wavMetadata->bitsPerSample : 16;
            // The rate shown comes from the settings, not from the document's own sample rate:
            // 38400 with a time expansion of 10 reads as 384000 Hz.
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
        // " *" marks edits not saved yet.
        m_fileInfo->setText((doc.activeFile ? doc.activeFile->name : QString()) +
                            (doc.isDirty ? QStringLiteral(" *") : QString()) +
                            (parts.isEmpty()
                                 ? QString()
                                 : QStringLiteral("    ·    ") + parts.join(QStringLiteral("  ·  "))));
    } else {
        m_fileInfo->setText(m_translator.t(u"workspace.noFile"));
    }
    // Done with or without a sequence, so the band is set or hidden at each refresh and cannot
    // keep an outdated text.
    const std::optional<QString> warning =
        m_workspace.document().wavConsistencyWarning(m_translator.language());
    m_warning->setText(warning.value_or(QString()));
    m_warning->setVisible(warning.has_value());
    m_measurementBar->refresh(); // its labels follow the language
    refreshLanes();
    m_workspace.loadVisibleAudioWindow();
}

// Fills one chrome view for all lanes, sets up the panels, gives each its chrome and waveform, and
// finally requests spectrograms for the measured width.
void WorkspaceView::refreshLanes() {
    const AppliedSettings& s = m_workspace.settings().applied();
    const ViewState& viewState = m_workspace.view();
    const InteractionState& interaction = viewState.interaction();
    const Viewport& v = viewState.viewport();
    const AudioDocumentState& doc = m_workspace.document().state();
    const std::vector<PanelEntry> panels = m_workspace.panels();

    GraphChromeView view;
    view.viewStart = v.start;
    view.viewDuration = v.duration;
    view.visibleEnd = visibleEnd(v, doc.duration);
    view.frequencyMin = v.frequencyMin;
    view.frequencyMax = v.frequencyMax;
    view.factor = m_workspace.interpretationFactor();
    const QString spectrogramTitle = m_translator.t(u"workspace.spectrogramTitle");
    const QString oscillogramTitle = m_translator.t(u"workspace.oscillogramTitle");

    // A sequence without samples yet (a new blank file, a file whose samples are still coming) shows
    // the blank graph and says what would fill it.
    if (panels.empty() || !doc.hasAudioSamples()) {
        // The interaction lets go of the lanes before the blank graph takes their place. The value
        // -1 matches no real key, since those start at 4, so the next lanes are attached anew.
        m_interaction->detachAll();
        m_attachedLanes = -1;
        // The hint appears only when samples are missing; with samples but no panel to show, the
        // graph stays blank without a text.
        m_graphs->showBlank(blankSpectrogramChrome(spectrogramTitle, s, m_dark, view),
                            doc.hasAudioSamples() ? QString() : m_translator.t(u"workspace.blankWav"));
        m_workspace.updateSpectrogram({}, 0);
        return;
    }
    m_graphs->setLanes(int(panels.size()), interaction.showWaveform, interaction.showSpectrogram);
    // Measured only after setLanes(), because the number and kind of lanes decide how much room
    // each box gets. Without a measurement the view keeps its default box.
    if (const std::optional<QSizeF> box = m_graphs->axisBox()) {
        view.spectrogramBox = *box;
    }
    // The two low bits hold the show flags and the rest the lane count, so different combinations
    // never share a key. Two lanes with both graphs give 2 * 4 + 2 + 1 = 11; hiding the waveform
    // gives 9.
    const int laneKey =
        int(panels.size()) * 4 + (interaction.showWaveform ? 2 : 0) + (interaction.showSpectrogram ? 1 : 0);
    // Scrolling and zooming leave the key unchanged, so the attachments stay as they are and only
    // chrome and pictures are renewed.
    const bool reattach = laneKey != m_attachedLanes;
    if (reattach) {
        m_interaction->detachAll();
        m_attachedLanes = laneKey;
    }
    // The lane selects the panel and the channel selects the samples; the two numbers need not be
    // equal.
    for (const PanelEntry& entry : panels) {
        if (auto* spectrogram = m_graphs->spectrogramPanel(entry.lane)) {
            spectrogram->setChrome(spectrogramChrome(spectrogramTitle, entry.label, s, m_dark, view));
            if (reattach) {
                m_interaction->attach(spectrogram, GraphKind::Spectrogram, entry.channel);
            }
        }
        if (auto* oscillogram = m_graphs->oscillogramPanel(entry.lane)) {
            oscillogram->setChrome(oscillogramChrome(oscillogramTitle, entry.label, s, m_dark, view));
            // The channels may hold just a window of the recording, so the picture also needs the
            // sample at which that window starts.
            oscillogram->setPicture(
                makeOscillogramPicture({doc.channels[std::size_t(entry.channel)], doc.audioWindowStartSample,
                                        doc.sampleRate, v.start, v.duration, entry.lane},
                                       s, m_dark));
            if (reattach) {
                m_interaction->attach(oscillogram, GraphKind::Waveform, entry.channel);
            }
        }
    }
    // Requests what the new viewport needs; the call after it draws the spectrograms already at
    // hand with the new frequency range, without waiting for the request.
    m_workspace.updateSpectrogram(panels, view.spectrogramBox.width());
    refreshPictures();
}

void WorkspaceView::refreshPictures() {
    const Viewport& v = m_workspace.view().viewport();
    const std::vector<LaneSpectrogram>& lanes = m_workspace.spectrogram().spectrograms();
    for (int lane = 0; lane < m_graphs->laneCount(); ++lane) {
        if (SpectrogramPanel* panel = m_graphs->spectrogramPanel(lane)) {
            // Results can be fewer than the lanes on screen. A lane without one is cleared, so it
            // does not go on showing the picture of an earlier state.
            if (std::size_t(lane) < lanes.size()) {
                panel->setPicture(makeSpectrogramPicture(
                    lanes[std::size_t(lane)], v.frequencyMin, v.frequencyMax,
                    m_workspace.document().state().sampleRate, m_workspace.settings().applied()));
            } else {
                panel->clearPicture();
            }
        }
    }
}

void WorkspaceView::openContextMenu() {
    const std::optional<ContextMenuRequest>& request = m_workspace.view().interaction().contextMenu;
    // Runs at each interaction change while the request may stay set, so an open menu must keep a
    // second one from appearing.
    if (!request || m_contextMenu) {
        return;
    }
    ViewState& view = m_workspace.view();
    m_contextMenu = openGraphContextMenu(m_actions, m_translator.language(), *window(),
                                         request->windowPosition, [this, &view] {
                                             // Both steps are needed: the null pointer lets a
                                             // later request open a menu, and closing the request
                                             // keeps the next interaction change from opening this
                                             // one again.
                                             m_contextMenu = nullptr;
                                             view.closeContextMenu();
                                         });
}

void WorkspaceView::refreshTooltip() {
    const ViewState& view = m_workspace.view();
    const InteractionState& interaction = view.interaction();
    // The text depends on the selection as well as the hover point, which is why selection changes
    // also lead here.
    if (interaction.mode != PointerMode::Navigate || !interaction.selectionTooltip) {
        m_tooltip->hide();
        return;
    }
    const SelectionTooltipText text =
        selectionTooltipText(*interaction.selectionTooltip, view.selection().temporalSelection,
                             view.interpretationFactor(), m_translator);
    // The label reads its text as rich text, so each part is escaped to keep characters such as <
    // from being taken as tags.
    QString html = text.time.toHtmlEscaped();
    // An empty start leaves only the time line; otherwise start, end and the duration in bold
    // follow.
    if (!text.start.isEmpty()) {
        html += QStringLiteral("<br>%1<br>%2<br><b>%3</b>")
                    .arg(text.start.toHtmlEscaped(), text.end.toHtmlEscaped(), text.duration.toHtmlEscaped());
    }
    m_tooltip->setText(html);
    // The size must fit the new text before the position is worked out, since the limits below use
    // the box's width and height.
    m_tooltip->adjustSize();
    // The hover point is in window coordinates; the box sits 12 pixels right of and below it.
    const QPoint at =
        mapFrom(window(), (interaction.selectionTooltip->windowPosition + QPointF(12, 12)).toPoint());
    // Keeps 4 pixels free at the right and bottom edges. In a view 1000 wide, a box of 200 may
    // start at 796 at most, so a hover point at 900 gives 796 instead of 912.
    m_tooltip->move(std::min(at.x(), width() - m_tooltip->width() - 4),
                    std::min(at.y(), height() - m_tooltip->height() - 4));
    m_tooltip->show();
    m_tooltip->raise();
}

} // namespace kolibra
