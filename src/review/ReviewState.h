#pragma once

#include "table/TableGrid.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

namespace kolibra {

/** How a review labels the table: the column it fills, the values of keys 1–9, what "accept" copies. */
struct ReviewState {
    static constexpr int maxValues = 9;

    bool active = false;
    /** The column the labels go into. */
    std::optional<int> column;
    /** The pre-classification that "accept" copies into the label column. */
    std::optional<int> source;
    /** Key n writes values[n - 1]. */
    QStringList values;
    /** A label moves to the next displayed row, so one key press labels and moves. */
    bool advance = true;

    bool operator==(const ReviewState&) const = default;
};

/** What the status line counts over all stored rows of the table. */
struct ReviewCounts {
    /** Rows whose label cell holds text. */
    int labelled = 0;
    int left = 0;
    /** Rows holding each value, in the order of the value list. */
    QList<int> perValue;

    bool operator==(const ReviewCounts&) const = default;
};

ReviewCounts reviewCounts(const TableRows& rows, int column, const QStringList& values);

/** The values a column proposes: its distinct non-empty texts in the order first met, at most nine. */
QStringList proposedValues(const TableRows& rows, int column);

/** A typed value list: comma separated, each value trimmed, empty ones and repeats dropped, at most nine. */
QStringList parseValueList(const QString& text);

/**
 * The review's settings, changed only through the named actions below; observers hear the action's
 * type after each change ("start-review", "set-review-column", …).
 */
class ReviewSession : public QObject {
    Q_OBJECT

public:
    explicit ReviewSession(QObject* parent = nullptr) : QObject(parent) {}

    const ReviewState& state() const { return m_state; }

    void start();
    void stop();
    void setColumn(std::optional<int> column);
    void setSource(std::optional<int> column);
    void setValues(const QStringList& values);
    void setAdvance(bool advance);
    /** Columns were removed or moved: settings naming a column past `columnCount` are dropped. */
    void fitColumns(int columnCount);

signals:
    void changed(const QString& type);

private:
    void apply(ReviewState next, const char* type);

    ReviewState m_state;
};

} // namespace kolibra
