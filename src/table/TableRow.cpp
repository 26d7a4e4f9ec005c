/*
 * Stores the cells of rows as spans into shared text and compares rows by what their cells read. A
 * row made from a list joins its texts into one source string and appends one span per cell to a
 * block of its own. Reading a cell goes back from its span to a view of that text, so a list of
 * strings is built only when asked for.
 */
#include "table/TableRow.h"

#include <algorithm>

namespace kolibra {

void CellBlock::append(qsizetype emptyBefore, CellSpan span) {
    // Runs emptyBefore + 1 times: with emptyBefore 2 it stores two empty spans, then the given
    // one.
    for (qsizetype added = 0; added <= emptyBefore; ++added) {
        // True at 0 cells and at each multiple of 65536, when the last piece is full.
        if ((m_count & pieceMask) == 0) {
            m_pieces.emplace_back();
        }
        m_pieces.back().push_back(added < emptyBefore ? CellSpan{} : span);
        ++m_count;
    }
}

CellSpan CellBlock::assemble(QStringView text) {
    // Taken before the append, so the start is the old end of the assembled text.
    const CellSpan span{quint32(m_assembled.size()) | CellSpan::assembledBit, quint32(text.size())};
    m_assembled.append(text);
    return span;
}

void CellBlock::grow(CellSpan& span, QStringView text) {
    m_assembled.append(text);
    span.length += quint32(text.size());
}

void CellBlock::squeeze() {
    if (!m_pieces.empty()) {
        m_pieces.back().shrink_to_fit();
    }
    m_assembled.squeeze();
}

TableRow::TableRow(const QStringList& cells) : m_count(quint32(cells.size())) {
    // The block stays null here; cell() checks the column against the size before it reads the
    // block.
    if (cells.isEmpty()) {
        return;
    }
    qsizetype length = 0;
    for (const QString& cell : cells) {
        length += cell.size();
    }
    QString source;
    source.reserve(length);
    for (const QString& cell : cells) {
        source += cell;
    }
    auto* block = new CellBlock(std::move(source));
    quint32 start = 0;
    for (const QString& cell : cells) {
        block->append(0, {start, quint32(cell.size())});
        start += quint32(cell.size());
    }
    block->squeeze();
    m_block = block;
}

QStringList TableRow::cells() const {
    QStringList list;
    list.reserve(size());
    for (qsizetype column = 0; column < size(); ++column) {
        list.append(cell(column).toString());
    }
    return list;
}

bool operator==(const TableRow& a, const TableRow& b) {
    return a.size() == b.size() && sameCells(a, b);
}

bool sameCells(const TableRow& a, const TableRow& b) {
    // Past its end the shorter row reads as empty: "a" and "a", "" match here but differ under ==.
    for (qsizetype column = 0; column < std::max(a.size(), b.size()); ++column) {
        if (a.cell(column) != b.cell(column)) {
            return false;
        }
    }
    return true;
}

} // namespace kolibra
