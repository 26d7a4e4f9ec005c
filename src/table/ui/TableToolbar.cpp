/*
 * Draws the table window's toolbar and its sync badge from the state of the model and the file
 * matcher. Clicks leave the toolbar as signals and change nothing in the table here; the owner
 * carries them out and calls refresh() when state, language or theme has changed. The constructor
 * lays out widgets without texts or icons, so refresh() has to run before the toolbar is of use.
 * The badge takes its colours and its tooltip from the matching status, through two lookups that
 * treat Idle as the fallback.
 */
#include "table/ui/TableToolbar.h"

#include "shell/ui/ElidedLabel.h"
#include "shell/ui/ToolbarIconEngine.h"
#include "table/TableModel.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QToolTip>

namespace kolibra {

// Picks from fixed literals, so the returned pointers stay valid for the whole program. Idle
// leaves the switch and gets the neutral colours at the end, as would a value outside the
// enumeration. There is no default case, which lets a compiler warn when a new status is not
// handled.
BadgeColours badgeColours(MatchingStatus status, bool dark) {
    switch (status) {
    case MatchingStatus::Complete:
        return dark ? BadgeColours{"#32654a", "#8ed8aa", "#13291e"}
                    : BadgeColours{"#b8d9c3", "#23723b", "#edf9f0"};
    case MatchingStatus::Partial:
        return dark ? BadgeColours{"#715b2d", "#f0cf83", "#302817"}
                    : BadgeColours{"#f0cf8a", "#986513", "#fff7e6"};
    case MatchingStatus::Missing:
        return dark ? BadgeColours{"#744249", "#f0a2aa", "#321c21"}
                    : BadgeColours{"#efb9bc", "#a63136", "#fff0f1"};
    case MatchingStatus::Idle:
        break;
    }
    return dark ? BadgeColours{"#405267", "#a9bad0", "#182333"}
                : BadgeColours{"#d2dce4", "#71808d", "#f3f6f8"};
}

// Same shape as badgeColours, with Idle as the fallback. The result is a key still to be
// translated, which showStatus does.
const char* syncTextKey(MatchingStatus status) {
    switch (status) {
    case MatchingStatus::Complete:
        return textKey("table.syncComplete");
    case MatchingStatus::Partial:
        return textKey("table.syncPartial");
    case MatchingStatus::Missing:
        return textKey("table.syncMissing");
    case MatchingStatus::Idle:
        break;
    }
    return textKey("table.syncIdle");
}

// A QLabel takes no focus by default; with StrongFocus the badge can be reached by Tab, which
// shows its tip without a mouse. The object name is what the style sheet in showStatus selects.
SyncBadge::SyncBadge(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("syncBadge"));
}

// The label's words are the same for each status; the difference lies in the colours and in the
// tip, which doubles as the accessible name.
void SyncBadge::showStatus(MatchingStatus status, const Translator& translator, bool dark) {
    const BadgeColours colours = badgeColours(status, dark);
    // The translation is escaped because the label's text is HTML. Passing both values to one
    // arg() call fills them in a single pass, so a percent sign in the translation is not taken
    // for a placeholder.
    setText(QStringLiteral("<span style='color:%1'>●</span>&nbsp;%2")
                .arg(QLatin1String(colours.text), translator.t(u"table.audioPath").toHtmlEscaped()));
    setStyleSheet(QStringLiteral("QLabel#syncBadge { color: %1; background: %2; border: 1px solid %3;"
                                 " border-radius: 11px; padding: 2px 10px; }"
                                 "QLabel#syncBadge:focus { border-width: 2px; }")
                      .arg(QLatin1String(colours.text), QLatin1String(colours.background),
                           QLatin1String(colours.border)));
    const QString tip = translator.t(QString::fromLatin1(syncTextKey(status)));
    setToolTip(tip);
    setAccessibleName(tip);
}

void SyncBadge::showTip() {
    // Below the badge, its right edge on the badge's, at most 260 pixels wide (longer texts wrap).
    constexpr int maximumWidth = 260;
    // The 12 pixels allow for the tip's own padding. A text of 188 gives a tip 200 wide, shown as
    // it is. A text of 400 gives 412, over the limit, so the width becomes 260 and the text goes
    // into a table 248 wide, which forces it to wrap.
    const int textWidth = fontMetrics().horizontalAdvance(toolTip()) + 12;
    const int width = std::min(maximumWidth, textWidth);
    const QString tip = textWidth <= maximumWidth
                            ? toolTip()
                            : QStringLiteral("<table width=%1><tr><td>%2</td></tr></table>")
                                  .arg(maximumWidth - 12)
                                  .arg(toolTip().toHtmlEscaped());
    // On a badge 90 wide, a tip 200 wide starts at x = 90 - 200 = -110, so it grows to the left,
    // with a gap of 4 below the badge.
    QToolTip::showText(mapToGlobal(QPoint(this->width() - width, height() + 4)), tip, this);
}

void SyncBadge::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    showTip();
}

void SyncBadge::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    QToolTip::hideText();
}

// Hovering would normally place the tip at the pointer. Taking the event here and returning true
// gives it the same place and width as the tip shown on focus.
bool SyncBadge::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        showTip();
        return true;
    }
    return QLabel::event(event);
}

// The buttons are made in the initialiser list by button(), which needs the QFrame base as parent;
// that base is already built by then. The toolbar keeps references to the model and the matcher,
// so both must outlive its use of them.
TableToolbar::TableToolbar(const TableModel& model, const FileMatcher& matches, QWidget* parent)
    : QFrame(parent), m_model(model), m_matches(matches), m_title(new ElidedLabel(this)),
      m_new(button(&TableToolbar::newTable)), m_open(button(&TableToolbar::openCsv)),
      m_save(button(&TableToolbar::save)), m_saveAs(button(&TableToolbar::saveAs)),
      m_undo(button(&TableToolbar::undo)), m_columns(button(&TableToolbar::toggleColumns)),
      m_addRow(button(&TableToolbar::addRow)), m_addColumn(button(&TableToolbar::addColumn)),
      m_badge(new SyncBadge(this)), m_status(new ElidedLabel(this)),
      m_refresh(button(&TableToolbar::refreshScan)) {
    setObjectName(QStringLiteral("tableToolbar"));
    m_columns->setCheckable(true);
    m_addRow->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_addColumn->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_status->setObjectName(QStringLiteral("tableStatus"));
    m_status->setMinimumWidth(40);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    const auto divider = [this] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        return line;
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->addWidget(m_title);
    layout->addSpacing(8);
    for (QToolButton* b : {m_new, m_open, m_save, m_saveAs, m_undo}) {
        layout->addWidget(b);
    }
    layout->addWidget(divider());
    layout->addWidget(m_columns);
    layout->addWidget(divider());
    layout->addWidget(m_addRow);
    layout->addWidget(m_addColumn);
    layout->addSpacing(12);
    layout->addWidget(m_badge);
    // The one widget with a stretch factor: the status takes the spare width and pushes the
    // refresh button to the right edge.
    layout->addWidget(m_status, 1);
    layout->addWidget(m_refresh);
}

// Forwards a click straight to one of the toolbar's signals; the checked argument of clicked is
// dropped, as the signals take none.
QToolButton* TableToolbar::button(void (TableToolbar::*signal)()) {
    auto* b = new QToolButton(this);
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, signal);
    return b;
}

// Rebuilds everything shown from the current state, so it can be called at any time and as often
// as needed.
void TableToolbar::refresh(const Translator& translator, bool dark) {
    const TableDocument& document = m_model.document();
    m_title->setFullText(translator.t(u"table.title") + QStringLiteral(" — ") + document.fileName +
                         (document.dirty ? QStringLiteral(" *") : QString()));
    // Icons are painted, not styled, so they need the colour given directly. The pair equals the
    // button text colours in TableWindow::applyTheme; change both together.
    const QColor colour = dark ? QColor(0xdb, 0xe8, 0xfa) : QColor(0x3d, 0x50, 0x60);
    const struct {
        QToolButton* button;
        const char16_t* key;
        ToolbarIcon icon;
    } buttons[] = {{m_new, u"table.newFile", {"new-file"}},
                   {m_open, u"table.openCsv", {"open"}},
                   {m_save, u"table.saveChanges", {"save"}},
                   {m_saveAs, u"table.saveAs", {nullptr, "S+"}},
                   {m_undo, u"table.undo", {"undo"}},
                   {m_columns, u"table.toggleColumns", {nullptr, m_columns->isChecked() ? "▣" : "▢"}},
                   {m_refresh, u"table.refreshAudioScan", {nullptr, "⟳"}}};
    for (const auto& b : buttons) {
        // QIcon takes ownership of its engine, so each button gets a new one.
        b.button->setIcon(QIcon(new ToolbarIconEngine(b.icon, colour)));
        b.button->setToolTip(translator.t(b.key));
        b.button->setAccessibleName(translator.t(b.key));
    }
    m_addRow->setText(QStringLiteral("+ ") + translator.t(u"table.addRow"));
    m_addColumn->setText(QStringLiteral("+ ") + translator.t(u"table.addColumn"));
    m_save->setEnabled(document.dirty);
    m_undo->setEnabled(!m_model.undoStack().isEmpty());
    m_badge->showStatus(m_matches.state().status, translator, dark);
    // An empty key means there is no message, and the label is cleared rather than an empty key
    // translated.
    const QString status = m_model.statusKey().isEmpty() ? QString() : translator.t(m_model.statusKey());
    m_status->setFullText(status);
}

} // namespace kolibra
