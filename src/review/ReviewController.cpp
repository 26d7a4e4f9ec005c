/*
 * Connects the review's settings, the table, the file matcher and the label writer, and turns
 * review commands into table edits and bus events. Changes of the session, table or matcher all
 * run follow(), which sends the active row's recording to the main window, and then emit changed()
 * so that views read derivedState() and counts() again. Commands enter through trigger(), which
 * checks the action's rule first; label() and accept() meet in writeActiveLabel(), whose optional
 * move changes the selection and so leads back to follow().
 */
#include "review/ReviewController.h"

#include "review/LabelWriter.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "table/FileMatching.h"
#include "table/SheetSelection.h"
#include "table/TableModel.h"

namespace kolibra {

std::optional<QString> valueForKey(const ReviewState& state, int n) {
    // Keys count from 1, the list from 0: with three values, 3 gives values[2] and 4 gives
    // nothing.
    if (n < 1 || n > state.values.size()) {
        return std::nullopt;
    }
    return state.values[n - 1];
}

ReviewController::ReviewController(TableModel& table, FileMatcher& matcher, EventBus& bus,
                                   LabelWriter& writer, QObject* parent)
    : QObject(parent), m_table(table), m_matcher(matcher), m_bus(bus), m_writer(writer) {
    connect(&m_session, &ReviewSession::changed, this, [this](const QString& type) {
        // Forgetting the last path makes a new review send the active row's recording even if the
        // previous review ended on it.
        if (type == u"start-review") {
            m_followed.clear();
        }
        follow();
        emit changed();
    });
    connect(&m_table, &TableModel::changed, this, [this](const QString& type) {
        // A selection move can't change the columns; after other changes, settings that name a
        // column past the last header must go before anyone reads them.
        if (type != u"set-selection") {
            m_session.fitColumns(int(m_table.document().headers.size()));
        }
        follow();
        emit changed();
    });
    // A scan that ends after the review started gives the rows their recordings.
    connect(&m_matcher, &FileMatcher::changed, this, [this] {
        follow();
        emit changed();
    });
    connect(&m_writer, &LabelWriter::changed, this, &ReviewController::changed);
    // The recording may be open in the main window: a later save there must keep the label.
    connect(&m_writer, &LabelWriter::written, this, [this](const QString& path) {
        m_bus.emitEvent(event::analysisTableLabelWritten, event::fileEntryPayload(FileEntry::file(path)));
    });
}

ReviewDerivedState ReviewController::derivedState() const {
    const ReviewState& s = m_session.state();
    ReviewDerivedState state;
    state.reviewing = s.active;
    state.labelColumn = s.column.has_value();
    // A source equal to the label column doesn't count, since accepting would copy each cell onto
    // itself.
    state.sourceColumn = s.source.has_value() && s.source != s.column;
    state.valueCount = int(s.values.size());
    state.recordings = !m_matcher.state().fileMatches.isEmpty();
    state.writing = m_writer.isRunning();
    return state;
}

ReviewCounts ReviewController::counts() const {
    const ReviewState& s = m_session.state();
    return s.column ? reviewCounts(m_table.document().rows, *s.column, s.values) : ReviewCounts{};
}

bool ReviewController::trigger(const ReviewAction& action) {
    // The state is derived at this moment, so the rule is checked against what the command will
    // really meet.
    if (!action.enabled(derivedState())) {
        return false;
    }
    action.run(*this);
    return true;
}

void ReviewController::toggleReview() {
    if (m_session.state().active) {
        m_session.stop();
    } else {
        m_session.start();
    }
}

void ReviewController::label(int n) {
    if (const std::optional<QString> value = valueForKey(m_session.state(), n)) {
        writeActiveLabel(*value);
    }
}

void ReviewController::accept() {
    const ReviewState& s = m_session.state();
    const int row = m_table.selection().active.row;
    if (!s.source || row < 0 || row >= m_table.document().rows.size()) {
        return;
    }
    // toString() makes a copy of the cell's text, which stays valid while the table is changed.
    writeActiveLabel(cellText(m_table.document().rows[row], *s.source).toString());
}

void ReviewController::writeActiveLabel(const QString& text) {
    const ReviewState& s = m_session.state();
    const int row = m_table.selection().active.row;
    if (!s.column || row < 0 || row >= m_table.document().rows.size()) {
        return;
    }
    // A label the cell already holds adds no undo step; the move still happens, as the user expects.
    if (cellText(m_table.document().rows[row], *s.column) != text) {
        // The undo step has to come before the edit, while the cell still holds its old text.
        m_table.pushUndo();
        m_table.setCellText(row, *s.column, text);
    }
    if (s.advance) {
        move(1);
    }
}

void ReviewController::move(int step) {
    if (m_mover) {
        m_mover(step);
        return;
    }
    const SheetLayout layout{m_table.displayedRowOrder(), m_table.visibleColumns()};
    if (const auto moved = moveActiveCell(m_table.selection(), layout, step, 0, false)) {
        m_table.setSelection(*moved);
    }
}

void ReviewController::sound(ReviewSound command) {
    // Indexed by the value of ReviewSound, so the order must match the enumeration: Slower is 2
    // and gives "slower". A new enumerator needs its name at the same position.
    static const char* const names[] = {"play-pause", "heterodyne", "slower", "faster"};
    m_bus.emitEvent(event::analysisTableSoundCommand, QString::fromLatin1(names[int(command)]));
}

void ReviewController::writeLabels() {
    const ReviewState& s = m_session.state();
    if (!s.column) {
        return;
    }
    QList<RecordingLabel> labels;
    for (const TableRow& row : m_table.document().rows) {
        const QString text = cellText(row, *s.column).trimmed().toString();
        // Rows without a matched recording or with a blank label are skipped. If two rows name one
        // file, both entries are written in stored order and the later label stays.
        if (const FileEntry* file = m_matcher.matchForRow(row); file && !text.isEmpty()) {
            labels.append({file->path, text});
        }
    }
    m_writer.write(labels);
}

void ReviewController::follow() {
    if (!m_session.state().active) {
        return;
    }
    const TableRows& rows = m_table.document().rows;
    const int row = m_table.selection().active.row;
    if (row < 0 || row >= rows.size()) {
        return;
    }
    const FileEntry* file = m_matcher.matchForRow(rows[row]);
    if (!file || file->path == m_followed) {
        return;
    }
    // Set before the event goes out, so a call of follow() that the event leads to finds this path
    // already handled.
    m_followed = file->path;
    m_bus.emitEvent(event::analysisTableFollowWav, event::fileEntryPayload(*file));
    // The row below in display order is the likely next one: its recording is read meanwhile.
    const QList<int>& order = m_table.displayedRowOrder();
    // Turns the stored row index into its display position: with order {4, 0, 2}, row 0 is at
    // position 1 and row 2 comes next. A row that isn't displayed gives -1 and reads nothing
    // ahead.
    const qsizetype position = order.indexOf(row);
    if (position >= 0 && position + 1 < order.size()) {
        if (const FileEntry* next = m_matcher.matchForRow(rows[order[position + 1]]);
            next && next->path != file->path) {
            m_bus.emitEvent(event::analysisTableReadAhead, event::fileEntryPayload(*next));
        }
    }
}

} // namespace kolibra
