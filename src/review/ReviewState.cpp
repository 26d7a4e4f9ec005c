/*
 * Holds the review's settings and the helpers that count labels and collect value lists. Every
 * setter of ReviewSession copies the state, changes one part and hands the copy to apply(), the
 * one place that stores it and signals the action's type. The free functions keep no state and
 * work on the rows or text they are given.
 */
#include "review/ReviewState.h"

namespace kolibra {

ReviewCounts reviewCounts(const TableRows& rows, int column, const QStringList& values) {
    ReviewCounts counts;
    counts.perValue.fill(0, values.size());
    for (const TableRow& row : rows) {
        const QStringView text = cellText(row, column);
        // Trimming only decides whether the cell is blank. Values are compared with the untrimmed
        // text, so " Pip" counts as labelled but not under "Pip".
        if (text.trimmed().isEmpty()) {
            ++counts.left;
            continue;
        }
        ++counts.labelled;
        if (const qsizetype index = values.indexOf(text); index >= 0) {
            ++counts.perValue[index];
        }
    }
    return counts;
}

QStringList proposedValues(const TableRows& rows, int column) {
    // The values are few: looking them up in the list costs less than a string made for every row.
    QStringList values;
    for (const TableRow& row : rows) {
        const QStringView text = cellText(row, column);
        if (!text.trimmed().isEmpty() && !values.contains(text)) {
            values.append(text.toString());
            // Stopping at the ninth value spares reading the remaining rows.
            if (values.size() == ReviewState::maxValues) {
                break;
            }
        }
    }
    return values;
}

QStringList parseValueList(const QString& text) {
    QStringList values;
    for (const QString& part : text.split(u',')) {
        const QString value = part.trimmed();
        if (!value.isEmpty() && !values.contains(value)) {
            values.append(value);
        }
        if (values.size() == ReviewState::maxValues) {
            break;
        }
    }
    return values;
}

void ReviewSession::start() {
    ReviewState next = m_state;
    next.active = true;
    apply(next, "start-review");
}

void ReviewSession::stop() {
    ReviewState next = m_state;
    next.active = false;
    apply(next, "stop-review");
}

void ReviewSession::setColumn(std::optional<int> column) {
    ReviewState next = m_state;
    next.column = column;
    apply(next, "set-review-column");
}

void ReviewSession::setSource(std::optional<int> column) {
    ReviewState next = m_state;
    next.source = column;
    apply(next, "set-review-source");
}

void ReviewSession::setValues(const QStringList& values) {
    ReviewState next = m_state;
    // Values past the ninth have no key and are cut off.
    next.values = values.mid(0, ReviewState::maxValues);
    apply(next, "set-review-values");
}

void ReviewSession::setAdvance(bool advance) {
    ReviewState next = m_state;
    next.advance = advance;
    apply(next, "set-review-advance");
}

void ReviewSession::fitColumns(int columnCount) {
    ReviewState next = m_state;
    // Columns count from 0: with columnCount 5, column 4 fits and 5 doesn't. An unset column
    // doesn't fit either, and resetting it changes nothing.
    const auto fits = [columnCount](std::optional<int> column) { return column && *column < columnCount; };
    if (!fits(next.column)) {
        next.column.reset();
    }
    if (!fits(next.source)) {
        next.source.reset();
    }
    apply(next, "fit-review-columns");
}

void ReviewSession::apply(ReviewState next, const char* type) {
    // Without this check, fitColumns() would signal after every table edit, even when it dropped
    // nothing.
    if (next == m_state) {
        return;
    }
    m_state = std::move(next);
    emit changed(QString::fromLatin1(type));
}

} // namespace kolibra
