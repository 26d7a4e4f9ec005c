/*
 * Shows the readouts as one rich-text label beside a clear button. Changes of viewport, selection,
 * interaction or playback display in the view state lead to refresh(), which gathers the inputs
 * afresh, has measurementReadout() turn them into items and writes these into the label as HTML.
 * No readout value is cached here, and the button only asks the view state to clear the
 * measurement, so the bar follows through the same signals.
 */
#include "views/navigation/ui/MeasurementBar.h"

#include "views/navigation/MeasurementReadout.h"
#include "views/navigation/ViewState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kolibra {

MeasurementBar::MeasurementBar(ViewState& view, const Translator& translator, QWidget* parent)
    : QWidget(parent), m_view(view), m_translator(translator), m_label(new QLabel(this)),
      m_clear(new QPushButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_clear);
    // Fixed to rich text instead of Qt's automatic detection, because refresh() escapes its values
    // for HTML.
    m_label->setTextFormat(Qt::RichText);
    m_label->setObjectName(QStringLiteral("measurementReadout"));
    m_clear->setFlat(true);
    // The bar keeps its height when the button comes and goes, so the graphs never jump.
    QSizePolicy policy = m_clear->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_clear->setSizePolicy(policy);
    m_clear->setCursor(Qt::PointingHandCursor);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_view.clearMeasurement(); });
    connect(&m_view, &ViewState::viewportChanged, this, &MeasurementBar::refresh);
    connect(&m_view, &ViewState::selectionChanged, this, &MeasurementBar::refresh);
    connect(&m_view, &ViewState::interactionChanged, this, &MeasurementBar::refresh);
    connect(&m_view, &ViewState::playbackDisplayChanged, this, &MeasurementBar::refresh);
    // Without this first call the bar would stay empty until the view state emits one of the
    // signals above.
    refresh();
}

// Gives back the HTML source set by refresh(), tags and entities included, not plain text.
QString MeasurementBar::text() const {
    return m_label->text();
}

void MeasurementBar::refresh() {
    ReadoutInputs in;
    in.currentTime = m_view.playheadTime();
    in.heterodyneFrequency = m_view.heterodyneFrequency();
    in.totalDuration = m_view.totalDuration();
    in.factor = m_view.interpretationFactor();
    in.selection = m_view.selection();
    in.interaction = m_view.interaction();
    const MeasurementReadout readout = measurementReadout(in, m_translator);
    QString html = QStringLiteral("<b>%1</b>&nbsp;&nbsp;<span style='color:#8ea2b0'>|</span>")
                       .arg(readout.position.toHtmlEscaped());
    for (const ReadoutItem& item : readout.items) {
        // The two-argument arg() fills both places in one pass, so a label that itself contains
        // "%2" is not filled in by the value.
        html += QStringLiteral("&nbsp;&nbsp;&nbsp;%1 <b>%2</b>")
                    .arg(item.label.toHtmlEscaped(), item.value.toHtmlEscaped());
    }
    m_label->setText(html);
    // Looked up on each refresh, so the caption follows what the translator returns at that
    // moment.
    m_clear->setText(m_translator.t(u"workspace.measurement.clear"));
    m_clear->setVisible(readout.showClear);
}

} // namespace kolibra
