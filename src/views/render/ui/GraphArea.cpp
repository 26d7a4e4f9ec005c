/*
 * Lays out the graph panels as a stack of lanes, or shows a single blank panel in their place.
 * setLanes() and showBlank() switch between the two states, and both end in rebuild(), which
 * refills the layout and then picks the panel whose box size is reported. Lanes are kept while the
 * blank panel is shown, so laneCount() can be positive then, although the panel getters return
 * null. Qt's parent ownership frees the widgets.
 */
#include "GraphArea.h"

#include "views/render/ui/OscillogramPanel.h"
#include "views/render/ui/SpectrogramPanel.h"

#include <QVBoxLayout>

namespace kolibra {

GraphArea::GraphArea(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kLaneSpacing);
    // Created once and reused; it stays hidden until showBlank() is called.
    m_blank = new SpectrogramPanel(this);
    m_blank->hide();
}

void GraphArea::setLanes(int laneCount, bool showWaveform, bool showSpectrogram) {
    const auto count = static_cast<std::size_t>(std::max(0, laneCount));
    // The blank state is part of the test because returning from it with unchanged lanes still
    // needs a rebuild.
    if (!m_blankShown && count == m_lanes.size() && showWaveform == m_showWaveform &&
        showSpectrogram == m_showSpectrogram) {
        return;
    }
    m_blankShown = false;
    m_showWaveform = showWaveform;
    m_showSpectrogram = showSpectrogram;
    while (m_lanes.size() > count) {
        // Deleting the container also deletes its two panels and takes it out of the layout. Lanes
        // go from the end, so the remaining ones keep their index and panels.
        delete m_lanes.back().container;
        m_lanes.pop_back();
    }
    while (m_lanes.size() < count) {
        Lane lane;
        lane.container = new QWidget(this);
        auto* pair = new QVBoxLayout(lane.container);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(kLaneSpacing);
        lane.oscillogram = new OscillogramPanel(lane.container);
        lane.spectrogram = new SpectrogramPanel(lane.container);
        lane.oscillogram->setMinimumHeight(kMinimumOscillogramHeight);
        lane.spectrogram->setMinimumHeight(kMinimumSpectrogramHeight);
        // Stretch factors 1 and 2 divide the height; a hidden panel takes no space, so the other
        // one fills the lane.
        pair->addWidget(lane.oscillogram, 1);
        pair->addWidget(lane.spectrogram, 2);
        m_lanes.push_back(lane);
    }
    for (const Lane& lane : m_lanes) {
        lane.oscillogram->setVisible(showWaveform);
        lane.spectrogram->setVisible(showSpectrogram);
    }
    rebuild();
}

void GraphArea::showBlank(const GraphPanelChrome& chrome, const QString& placeholder) {
    // Applied even when the blank panel is already showing, so a changed theme or text still gets
    // through.
    m_blank->setChrome(chrome);
    m_blank->setPlaceholderText(placeholder);
    if (m_blankShown) {
        return;
    }
    m_blankShown = true;
    rebuild();
}

SpectrogramPanel* GraphArea::spectrogramPanel(int lane) const {
    if (m_blankShown || !m_showSpectrogram || lane < 0 || lane >= laneCount()) {
        return nullptr;
    }
    return m_lanes[std::size_t(lane)].spectrogram;
}

OscillogramPanel* GraphArea::oscillogramPanel(int lane) const {
    if (m_blankShown || !m_showWaveform || lane < 0 || lane >= laneCount()) {
        return nullptr;
    }
    return m_lanes[std::size_t(lane)].oscillogram;
}

void GraphArea::rebuild() {
    while (m_layout->count() > 0) {
        // This deletes only the layout item; the widget remains a child of this area and is added
        // again below if needed.
        delete m_layout->takeAt(0);
    }
    m_blank->setVisible(m_blankShown);
    for (const Lane& lane : m_lanes) {
        lane.container->setVisible(!m_blankShown);
    }
    if (m_blankShown) {
        m_layout->addWidget(m_blank, 1);
    } else {
        for (const Lane& lane : m_lanes) {
            m_layout->addWidget(lane.container, 1);
        }
    }
    // Must come after the state and lanes are final, since it chooses the panel from them.
    watchFirstSpectrogram();
}

std::optional<QSizeF> GraphArea::axisBox() const {
    // Must choose the same panel as watchFirstSpectrogram(), or the reported size and the resize
    // signal would come from different boxes.
    const GraphPanel* first = m_blankShown ? m_blank : spectrogramPanel(0);
    if (first == nullptr) {
        first = oscillogramPanel(0);
    }
    return first ? std::optional<QSizeF>(first->boxRect().size()) : std::nullopt;
}

// With only oscillograms shown there is no spectrogram box: the time axes follow the oscillogram's,
// else they would keep the width of a box that was never measured.
void GraphArea::watchFirstSpectrogram() {
    GraphPanel* first = m_blankShown ? m_blank : spectrogramPanel(0);
    if (first == nullptr) {
        first = oscillogramPanel(0);
    }
    // Every panel is disconnected first, so repeated rebuilds do not stack connections and a panel
    // that is no longer first stops reporting. The null slot removes all of this object's
    // connections to that signal.
    for (const Lane& lane : m_lanes) {
        disconnect(lane.spectrogram, &GraphPanel::boxResized, this, nullptr);
        disconnect(lane.oscillogram, &GraphPanel::boxResized, this, nullptr);
    }
    disconnect(m_blank, &GraphPanel::boxResized, this, nullptr);
    if (first != nullptr) {
        connect(first, &GraphPanel::boxResized, this, &GraphArea::spectrogramBoxResized);
    }
}

} // namespace kolibra
