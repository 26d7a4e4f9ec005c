#pragma once

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
#include <vector>

namespace kolibra {

/** Where one cell's text lies in a block: in the block's source text, or in its assembled text. */
struct CellSpan {
    /** Set in `start` for a cell of the assembled text. */
    static constexpr quint32 assembledBit = quint32(1) << 31;

    quint32 start = 0;
    quint32 length = 0;
};

/**
 * The cells of many rows in a few allocations: a table read from a file keeps the text it was read from
 * and points into it, instead of holding a string per cell. A stored cell never changes, and a block
 * is only added to while it is being read, so rows and undo steps share it freely, across threads too.
 */
class CellBlock : public QSharedData {
public:
    /** The most spans in one piece: spans are added piece by piece, never moved once stored. */
    static constexpr int pieceBits = 16;

    explicit CellBlock(QString source) : m_source(std::move(source)) {}

    qsizetype cellCount() const { return m_count; }

    QStringView text(qsizetype cell) const {
        const CellSpan span = m_pieces[std::size_t(cell >> pieceBits)][std::size_t(cell & pieceMask)];
        if (span.start & CellSpan::assembledBit) {
            return QStringView(m_assembled).sliced(span.start & ~CellSpan::assembledBit, span.length);
        }
        return QStringView(m_source).sliced(span.start, span.length);
    }

    const QString& source() const { return m_source; }

    /** Adds cells: `emptyBefore` empty ones, then the one at `span`. */
    void append(qsizetype emptyBefore, CellSpan span);
    /** Copies a text into the assembled text and gives its span; `grow` then adds to that last span. */
    CellSpan assemble(QStringView text);
    void grow(CellSpan& span, QStringView text);
    /** Gives back the room kept for cells and assembled text that never came. */
    void squeeze();

private:
    static constexpr qsizetype pieceMask = (qsizetype(1) << pieceBits) - 1;

    QString m_source;
    QString m_assembled;
    std::vector<std::vector<CellSpan>> m_pieces;
    qsizetype m_count = 0;
};

/**
 * Cell texts of one stored row; it may hold fewer cells than there are headers. A row is a stretch of
 * the cells of a block it may share with other rows (all the rows of a file read): copies are cheap,
 * and changing a row makes it a block of its own.
 */
class TableRow {
public:
    TableRow() = default;
    TableRow(const QStringList& cells);
    TableRow(std::initializer_list<QString> cells) : TableRow(QStringList(cells)) {}
    TableRow(const CellBlock* block, qsizetype first, qsizetype count)
        : m_block(count > 0 ? block : nullptr), m_first(quint32(first)), m_count(quint32(count)) {}

    qsizetype size() const { return qsizetype(m_count); }
    bool isEmpty() const { return m_count == 0; }

    /**
     * The text of a cell; a missing cell reads as empty text. The view lives as long as this row, or a
     * copy of it, is not changed or destroyed.
     */
    QStringView cell(qsizetype column) const {
        return column >= 0 && column < size() ? m_block->text(qsizetype(m_first) + column) : QStringView();
    }

    QStringList cells() const;

    /** Changes the cells through `change(QStringList&)`; the row then holds a block of its own. */
    template <typename Change> void edit(Change&& change) {
        QStringList list = cells();
        change(list);
        *this = TableRow(list);
    }

    /** Rows are equal when they hold the same number of cells with the same texts. */
    friend bool operator==(const TableRow& a, const TableRow& b);

private:
    QExplicitlySharedDataPointer<const CellBlock> m_block;
    quint32 m_first = 0;
    quint32 m_count = 0;
};

/** Rows in stored order. Copies share their rows until one of them is changed. */
using TableRows = QList<TableRow>;

/** The text of a cell; a missing cell reads as empty text. */
inline QStringView cellText(const TableRow& row, qsizetype column) {
    return row.cell(column);
}

/** True when two rows read the same in every column, whichever of them stores its empty cells. */
bool sameCells(const TableRow& a, const TableRow& b);

} // namespace kolibra

Q_DECLARE_TYPEINFO(kolibra::TableRow, Q_RELOCATABLE_TYPE);
