/*
 * Shows the review's settings as a row of controls and sends user input to the session or, for the
 * two buttons, through the controller's trigger. The constructor builds and connects the widgets;
 * refresh fills in texts and values from the session, the derived state and the writer's outcome,
 * and has to run again when one of them or the language changes. The bar keeps no settings of its
 * own: input goes into the session and comes back through refresh.
 */
#include "review/ui/ReviewBar.h"

#include "review/LabelWriter.h"
#include "review/ReviewController.h"
#include "shell/Translator.h"
#include "shell/ui/ElidedLabel.h"
#include "table/TableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace kolibra {

namespace {
// An action with no shortcut gives the label alone. Passing both texts to one arg call keeps a
// percent sign in the label from being taken as a placeholder.
QString tooltip(const Translator& translator, const ReviewAction& action, const TextParams& params = {}) {
    const QString label = translator.t(QString::fromUtf8(action.labelKey), params);
    const QString shown = localisedShortcut(action.shownShortcut, translator.language());
    return shown.isEmpty() ? label : QStringLiteral("%1 (%2)").arg(label, shown);
}
/** Every review command with its key, built from the action table: the review button's tooltip. */
QString legend(const Translator& translator, const ReviewState& state) {
    QStringList lines;
    for (const ReviewAction& action : reviewActionTable()) {
        // Skips commands with an empty shortcut text, such as writing labels, whose button has its
        // own tooltip.
        if (QByteArrayView(action.shownShortcut).isEmpty()) {
            continue;
        }
        if (action.index > 0) {
            // Digit keys without a value are left out: with three values the legend lists keys 1
            // to 3.
            if (const std::optional<QString> value = valueForKey(state, action.index)) {
                lines.append(QStringLiteral("%1 — %2").arg(
                    tooltip(translator, action, {{"index", action.index}}), *value));
            }
            continue;
        }
        lines.append(tooltip(translator, action));
    }
    return lines.join(u'\n');
}

} // namespace

// All controls but the review button are children of m_controls, so refresh hides or shows them
// together. The controller and the table are held by reference and have to outlive the bar.
ReviewBar::ReviewBar(ReviewController& review, TableModel& table, QWidget* parent)
    : QFrame(parent), m_controller(review), m_table(table), m_review(new QToolButton(this)),
      m_controls(new QWidget(this)), m_columnLabel(new QLabel(m_controls)),
      m_column(new QComboBox(m_controls)), m_valuesLabel(new QLabel(m_controls)),
      m_values(new QLineEdit(m_controls)), m_sourceLabel(new QLabel(m_controls)),
      m_source(new QComboBox(m_controls)), m_advance(new QCheckBox(m_controls)),
      m_counts(new ElidedLabel(m_controls)), m_write(new QToolButton(m_controls)) {
    setObjectName(QStringLiteral("reviewBar"));
    m_review->setCheckable(true);
    m_review->setAutoRaise(true);
    m_review->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_write->setAutoRaise(true);
    m_write->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_counts->setObjectName(QStringLiteral("reviewCounts"));
    m_counts->setMinimumWidth(60);
    // The combos and the field must not keep the focus: the keys 1–9 are the sheet's while reviewing.
    m_column->setFocusPolicy(Qt::ClickFocus);
    m_source->setFocusPolicy(Qt::ClickFocus);
    m_advance->setFocusPolicy(Qt::NoFocus);
    m_review->setFocusPolicy(Qt::NoFocus);
    m_write->setFocusPolicy(Qt::NoFocus);

    auto* controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_columnLabel, m_column, m_valuesLabel, m_values,
                                                           m_sourceLabel, m_source, m_advance}) {
        controls->addWidget(widget);
    }
    controls->addWidget(m_counts, 1);
    controls->addWidget(m_write);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->addWidget(m_review);
    layout->addWidget(m_controls, 1);

    ReviewSession& session = m_controller.session();
    // A click flips the checkable button by itself; refresh then sets it from the session, which
    // decides.
    connect(m_review, &QToolButton::clicked, this,
            [this] { m_controller.trigger(reviewActionFor(ReviewActionId::Review)); });
    connect(m_write, &QToolButton::clicked, this,
            [this] { m_controller.trigger(reviewActionFor(ReviewActionId::WriteLabels)); });
    // The activated signal comes only from a user's pick, so filling the list in refresh does not
    // set a column. The first entry carries no data, so its QVariant is invalid and picking it
    // clears the column.
    connect(m_column, &QComboBox::activated, this, [this, &session](int index) {
        const QVariant column = m_column->itemData(index);
        session.setColumn(column.isValid() ? std::optional<int>(column.toInt()) : std::nullopt);
        // A column chosen before any value is typed offers its own values.
        if (session.state().values.isEmpty() && session.state().column) {
            session.setValues(proposedValues(m_table.document().rows, *session.state().column));
        }
    });
    connect(m_source, &QComboBox::activated, this, [this, &session](int index) {
        const QVariant column = m_source->itemData(index);
        session.setSource(column.isValid() ? std::optional<int>(column.toInt()) : std::nullopt);
    });
    // Return and loss of focus both finish editing, so the list is stored either way. A repeat
    // with the same list is dropped by the session.
    connect(m_values, &QLineEdit::editingFinished, this,
            [this, &session] { session.setValues(parseValueList(m_values->text())); });
    connect(m_values, &QLineEdit::returnPressed, this, &ReviewBar::doneTyping);
    connect(m_advance, &QCheckBox::toggled, this, [&session](bool on) { session.setAdvance(on); });
}

// The item index is one above the column because of the leading entry for no column: column 2 is
// item 3, and no column is item 0. The column itself is kept as item data for the handlers.
void ReviewBar::fillColumnChoice(QComboBox* choice, const QString& noneText, std::optional<int> current) {
    choice->clear();
    choice->addItem(noneText);
    for (int column = 0; column < m_table.document().headers.size(); ++column) {
        choice->addItem(m_table.shownHeader(column), column);
    }
    choice->setCurrentIndex(current ? *current + 1 : 0);
}

void ReviewBar::refresh(const Translator& translator) {
    const ReviewState& s = m_controller.session().state();
    const ReviewDerivedState derived = m_controller.derivedState();
    m_review->setText(translator.t(u"table.review.toggle"));
    m_review->setToolTip(legend(translator, s));
    m_review->setChecked(s.active);
    m_controls->setVisible(s.active);
    // The hidden controls keep their old contents until a refresh runs with the review active.
    if (!s.active) {
        return;
    }
    m_columnLabel->setText(translator.t(u"table.review.column"));
    m_valuesLabel->setText(translator.t(u"table.review.values"));
    m_sourceLabel->setText(translator.t(u"table.review.source"));
    m_values->setPlaceholderText(translator.t(u"table.review.valuesPlaceholder"));
    // Text being typed must not be replaced; a refresh after the field has lost the focus fills it
    // again.
    if (!m_values->hasFocus()) {
        m_values->setText(s.values.join(QStringLiteral(", ")));
    }
    {
        const QSignalBlocker columnBlocker(m_column);
        const QSignalBlocker sourceBlocker(m_source);
        // The check box emits toggled for setChecked too, which without blocking would call
        // setAdvance from inside refresh.
        const QSignalBlocker advanceBlocker(m_advance);
        fillColumnChoice(m_column, translator.t(u"table.review.noColumn"), s.column);
        fillColumnChoice(m_source, translator.t(u"table.review.noColumn"), s.source);
        m_advance->setText(translator.t(u"table.review.advance"));
        m_advance->setChecked(s.advance);
    }
    const ReviewAction& write = reviewActionFor(ReviewActionId::WriteLabels);
    m_write->setText(translator.t(u"table.review.writeLabels"));
    m_write->setToolTip(tooltip(translator, write));
    // This is the rule trigger checks as well, so the button is disabled when a click would be
    // refused.
    m_write->setEnabled(write.enabled(derived));

    QStringList parts;
    // While a write runs, the outcome of an earlier one is left out, since it says nothing about
    // this one.
    if (derived.writing) {
        parts.append(translator.t(u"table.review.writing"));
    } else if (const auto& outcome = m_controller.writer().outcome()) {
        parts.append(translator.t(u"table.review.written", {{"count", outcome->written}}));
        if (!outcome->failed.isEmpty()) {
            parts.append(translator.t(u"table.review.writeFailed",
                                      {{"count", int(outcome->failed.size())},
                                       {"names", outcome->failed.join(QStringLiteral(", "))}}));
        }
    }
    if (s.column) {
        const ReviewCounts counts = m_controller.counts();
        parts.prepend(
            translator.t(u"table.review.counts", {{"labelled", counts.labelled}, {"left", counts.left}}));
        for (int i = 0; i < s.values.size(); ++i) {
            // Puts the values between the totals and the outcome: two values and a finished write
            // give totals, value 1, value 2, written. The index into perValue holds because the
            // counts were made from the same value list.
            parts.insert(i + 1, translator.t(u"table.review.valueCount", {{"index", i + 1},
                                                                          {"value", s.values[i]},
                                                                          {"count", counts.perValue[i]}}));
        }
    }
    m_counts->setFullText(parts.join(QStringLiteral(" · ")));
}

// Gives the whole text, whether or not the label has room to show it.
QString ReviewBar::countsText() const {
    return m_counts->fullText();
}

} // namespace kolibra
