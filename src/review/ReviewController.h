#pragma once

#include "review/ReviewActions.h"
#include "review/ReviewState.h"

#include <QObject>
#include <functional>
#include <optional>

namespace kolibra {

class EventBus;
class FileMatcher;
class LabelWriter;
class TableModel;

/** The label `n` (from 1) writes, if the review has that many values. */
std::optional<QString> valueForKey(const ReviewState& state, int n);

/**
 * Runs the review's commands on the table: labels are written into the active row's cell of the label
 * column, one undo step each, and may move on to the next row. While reviewing, the recording of the
 * active row follows it in the main window, the next row's recording is read ahead, and the sound keys
 * go to the main window; the table keeps the focus throughout.
 */
class ReviewController : public QObject, public ReviewCommands {
    Q_OBJECT

public:
    ReviewController(TableModel& table, FileMatcher& matcher, EventBus& bus, LabelWriter& writer,
                     QObject* parent = nullptr);

    ReviewSession& session() { return m_session; }
    const ReviewSession& session() const { return m_session; }
    const LabelWriter& writer() const { return m_writer; }
    ReviewDerivedState derivedState() const;
    ReviewCounts counts() const;
    /**
     * How a row move is made; the window passes its sheet's, which also ends an edit and scrolls. By
     * default the active cell moves over the displayed rows.
     */
    void setMover(std::function<void(int step)> mover) { m_mover = std::move(mover); }
    /** Runs the action if its rule allows it now; says whether it ran. */
    bool trigger(const ReviewAction& action);

    // ReviewCommands
    void toggleReview() override;
    void label(int n) override;
    void accept() override;
    void move(int step) override;
    void sound(ReviewSound command) override;
    void writeLabels() override;

signals:
    /** The review, its counts or what its commands may do changed. */
    void changed();

private:
    void writeActiveLabel(const QString& text);
    /** While reviewing, the active row's recording is opened once per row and the next one read ahead. */
    void follow();

    TableModel& m_table;
    FileMatcher& m_matcher;
    EventBus& m_bus;
    LabelWriter& m_writer;
    ReviewSession m_session;
    std::function<void(int)> m_mover;
    /** The path last sent to the main window: a row naming the same file does not open it again. */
    QString m_followed;
};

} // namespace kolibra
