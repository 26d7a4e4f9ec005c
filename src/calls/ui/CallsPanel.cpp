/*
 * Builds the table of detected calls and keeps it in step with the controller. A row number
 * doubles as the call's index: choosing a row sends it to the controller, and the controller's
 * changed signal leads back to refresh(), which updates visibility, rows, count and highlight.
 * Title and button texts arrive with retranslate() and colours with setDarkTheme(), so both have
 * to be called on a new panel.
 */
#include "calls/ui/CallsPanel.h"

#include "calls/workspace/CallListModel.h"
#include "calls/workspace/CallsController.h"
#include "shell/ActionDispatcher.h"
#include "shell/Translator.h"
#include "shell/ui/Theme.h"
#include "views/render/ui/GraphPanel.h"
#include "views/workspace/Workspace.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kolibra {

// The child widgets are made without a parent; adding them to the layouts and the stacked widget
// gives them one, so the panel ends up owning them. The model gets the panel as its parent
// directly.
CallsPanel::CallsPanel(CallsController& calls, ActionDispatcher& actions, QWidget* parent)
    : QWidget(parent), m_calls(calls), m_actions(actions), m_model(new CallListModel(this)),
      m_title(new QLabel), m_count(new QLabel), m_export(new QPushButton), m_openInTable(new QPushButton),
      m_close(new QPushButton(QStringLiteral("×"))), m_body(new QStackedWidget), m_table(new QTableView),
      m_empty(new QLabel) {
    setObjectName(QStringLiteral("callsPanel"));
    // A QWidget subclass does not paint a style sheet background on its own; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    // In line with the navigator and the measurement bar above it.
    layout->setContentsMargins(GraphPanel::kLabelOverhang, 4, 0, 0);
    layout->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    m_title->setObjectName(QStringLiteral("callsTitle"));
    m_count->setObjectName(QStringLiteral("callsCount"));
    m_close->setObjectName(QStringLiteral("callsClose"));
    header->addWidget(m_title);
    header->addWidget(m_count);
    header->addStretch(1);
    for (QPushButton* button : {m_export, m_openInTable, m_close}) {
        button->setCursor(Qt::PointingHandCursor);
        // A click on a button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        header->addWidget(button);
    }
    layout->addLayout(header);

    m_table->setObjectName(QStringLiteral("callsTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(22);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setContextMenuPolicy(Qt::NoContextMenu);
    m_empty->setObjectName(QStringLiteral("callsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    // Two pages share the space: the table, and a message for a detection without calls. refresh()
    // picks one.
    m_body->addWidget(m_table);
    m_body->addWidget(m_empty);
    layout->addWidget(m_body, 1);
    setMinimumHeight(110);

    // Only a choice of the user selects a call; rows highlighted to follow the view select nothing.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index means that no row is current any more, so there is no call to
                // select.
                if (current.isValid()) {
                    m_calls.selectCall(current.row());
                }
            });
    // Clicking the row that is already current changes no current row, so the signal above stays
    // silent and this one covers the case. A click on another row reaches selectCall() twice with
    // the same number.
    connect(m_table, &QTableView::clicked, this,
            [this](const QModelIndex& index) { m_calls.selectCall(index.row()); });
    connect(m_export, &QPushButton::clicked, this, [this] { m_actions.trigger(ActionId::ExportCalls); });
    connect(m_openInTable, &QPushButton::clicked, this,
            [this] { m_actions.trigger(ActionId::OpenCallsInTable); });
    // Closing goes through the controller's state. Hiding the widget directly would be undone by
    // the next refresh(), which sets the visibility from listShown.
    connect(m_close, &QPushButton::clicked, this, [this] { m_calls.showList(false); });
    connect(&m_calls, &CallsController::changed, this, &CallsPanel::refresh);
    refresh();
}

CallsPanel::~CallsPanel() = default;

void CallsPanel::setDarkTheme(bool dark) {
    // The window's style sheet leaves an item view with the application's light palette: the list is
    // styled whole, as the dialogs style their fields.
    const QString text = dark ? "#d5e2ee" : "#1f2d3a";
    const QString muted = dark ? "#8fa6ba" : "#5d7484";
    const QString base = dark ? "#111824" : "#ffffff";
    const QString alternate = dark ? "#152030" : "#f5f8fa";
    const QString header = dark ? "#0b121b" : "#f3f6f8";
    const QString border = dark ? "#293a4b" : "#d8e2e9";
    setPalette(themePalette(dark));
    // This arg() overload fills the markers in one pass, in argument order: %1 is text, %2 muted,
    // up to %6 for border. A new colour has to be added at the matching position.
    setStyleSheet(
        QStringLiteral(
            "#callsTitle { color: %1; font-weight: 700; }"
            "#callsCount, #callsEmpty { color: %2; }"
            "QTableView#callsTable { color: %1; background: %3; alternate-background-color: %4;"
            " gridline-color: %6; border: 1px solid %6; border-radius: 6px;"
            " selection-background-color: #197ca0; selection-color: white; }"
            "QTableView#callsTable QHeaderView::section { color: %2; background: %5; border: none;"
            " border-right: 1px solid %6; border-bottom: 1px solid %6; padding: 3px 6px; font-weight: 600; }"
            "#callsClose { padding: 4px 10px; }")
            .arg(text, muted, base, alternate, header, border));
}

void CallsPanel::retranslate(const Translator& translator) {
    m_model->setLanguage(translator.language());
    m_title->setText(translator.t(u"calls.panel.title"));
    // Kept because refresh() also runs from signals, with no translator at hand, and needs the
    // language to word the count.
    m_language = translator.language();
    m_export->setText(actionLabel(actionFor(ActionId::ExportCalls), translator.language()));
    m_openInTable->setText(actionLabel(actionFor(ActionId::OpenCallsInTable), translator.language()));
    m_close->setToolTip(translator.t(u"common.close"));
    m_close->setAccessibleName(translator.t(u"common.close"));
    m_empty->setText(translator.t(u"calls.panel.none"));
    refresh();
}

void CallsPanel::refresh() {
    const CallsState& state = m_calls.state();
    // Without a detection the panel stays hidden, even when the list is switched on.
    setVisible(state.listShown && state.detection);
    // The rows must be in place before refreshSelectedRow(): a new detection resets the model,
    // which drops the current row. An unchanged detection is ignored by the model, so frequent
    // refreshes are cheap here.
    m_model->setCalls(state.detection);
    m_count->setText(translate(m_language, u"calls.panel.count", {{"count", state.callCount()}}));
    // The cast gives both branches of the conditional a common pointer type.
    m_body->setCurrentWidget(state.callCount() > 0 ? static_cast<QWidget*>(m_table) : m_empty);
    refreshSelectedRow();
}

void CallsPanel::refreshSelectedRow() {
    const std::optional<int> selected = m_calls.selectedCall();
    // An invalid index has row -1, which matches the -1 used for no selected call.
    const int current = m_table->selectionModel()->currentIndex().row();
    // Leaving early spares a scroll and a repaint. Current and selected are separate states in Qt:
    // with call 3 chosen and row 3 current but not highlighted, the second test fails and the row
    // is selected again.
    if (selected.value_or(-1) == current &&
        (current < 0 || m_table->selectionModel()->isRowSelected(current))) {
        return;
    }
    // Without the blocker, setCurrentIndex() would emit currentRowChanged and the panel would
    // select the call again as if the user had chosen it.
    const QSignalBlocker blocker(m_table->selectionModel());
    if (selected) {
        const QModelIndex index = m_model->index(*selected, 0);
        m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        m_table->scrollTo(index);
    } else {
        // Unlike clearSelection(), clear() also drops the current index, so the comparison above
        // sees -1 next time.
        m_table->selectionModel()->clear();
    }
    // The blocked selection model did not tell the view: it paints the new rows now.
    m_table->viewport()->update();
}

} // namespace kolibra
