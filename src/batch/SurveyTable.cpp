/*
 * Writes, reads, journals and merges survey tables as CSV bytes. Reading splits the text into
 * records, decodes the first three cells as the key and keeps each row's own bytes, so that later
 * columns pass through unchanged. Rows gather into blocks per recording; a resumed run compares
 * the blocks' keys with the present recordings, and assembling orders blocks by the UTF-8 bytes of
 * their paths. A journal block counts once its closing empty line is there, and the journal reader
 * stops at the first record it cannot use.
 */
#include "batch/SurveyTable.h"

#include <QHash>
#include <algorithm>

namespace kolibra {
namespace {

// Built on each call rather than held in a global, so that tables made during static set-up get them too.
QStringList keyColumns() {
    return {QStringLiteral("Path"), QStringLiteral("Size (bytes)"), QStringLiteral("Modified")};
}

QByteArray csvCell(const QString& text) {
    QByteArray cell = text.toUtf8();
    if (cell.contains(';') || cell.contains('"') || cell.contains('\r') || cell.contains('\n')) {
        // Quotes are doubled before the outer pair is added, or that pair would be doubled too:
        // a"b becomes "a""b".
        cell.replace("\"", "\"\"");
        cell = '"' + cell + '"';
    }
    return cell;
}

} // namespace

QByteArray csvRow(const QStringList& cells) {
    QByteArray line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += ';';
        }
        line += csvCell(cells[i]);
    }
    return line + "\r\n";
}

namespace {

/** One CSV record without its line end, which a line end inside quotes does not end. */
struct Record {
    // A view into the caller's text, valid while that text lives.
    QByteArrayView text;
    bool terminated = false;
};

QList<Record> records(QByteArrayView text) {
    QList<Record> found;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            // A doubled quote inside a cell flips this twice and so leaves it as it was. A quote
            // left open makes the rest of the text one unterminated record.
            quoted = !quoted;
        } else if (text[i] == '\n' && !quoted) {
            // The test on start keeps an empty line at the very beginning from reading before the
            // text.
            const qsizetype end = i > start && text[i - 1] == '\r' ? i - 1 : i;
            found.append({text.sliced(start, end - start), true});
            start = i + 1;
        }
    }
    if (start < text.size()) {
        found.append({text.sliced(start), false});
    }
    return found;
}

/** The first `count` cells of a record, unquoted (fewer when the record has fewer). */
QList<QByteArray> firstCells(QByteArrayView record, qsizetype count) {
    QList<QByteArray> cells;
    QByteArray cell;
    bool quoted = false;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const char c = record[i];
        if (c == '"') {
            if (quoted && i + 1 < record.size() && record[i + 1] == '"') {
                cell += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ';' && !quoted) {
            cells.append(cell);
            cell.clear();
            // Stops here, so the cells after the key are not decoded.
            if (cells.size() == count) {
                return cells;
            }
        } else {
            cell += c;
        }
    }
    cells.append(cell);
    return cells;
}

std::optional<RecordingKey> keyOf(QByteArrayView record) {
    const QList<QByteArray> cells = firstCells(record, 3);
    bool sizeOk = false;
    // With fewer than three cells sizeOk stays false, so the test below refuses the row before
    // touching cells[2].
    const qint64 size = cells.size() == 3 ? cells[1].toLongLong(&sizeOk) : 0;
    if (!sizeOk || size < 0 || cells[0].isEmpty() || cells[2].isEmpty()) {
        return std::nullopt;
    }
    return RecordingKey{QString::fromUtf8(cells[0]), size, QString::fromUtf8(cells[2])};
}

} // namespace

QByteArray surveyHeader(const QStringList& columns) {
    return csvRow(keyColumns() + columns);
}

QByteArray surveyRow(const RecordingKey& key, const QStringList& cells) {
    return csvRow(QStringList{key.path, QString::number(key.size), key.modified} + cells);
}

Result<SurveyTable> parseSurveyTable(QByteArrayView text) {
    const QList<Record> lines = records(text);
    if (lines.isEmpty() ||
        firstCells(lines[0].text, 3) != QList<QByteArray>{"Path", "Size (bytes)", "Modified"}) {
        return Failure{
            QStringLiteral("not a survey table: its first columns are not Path, Size (bytes), Modified")};
    }
    SurveyTable table;
    // Line ends are put back as CR LF whatever the file had, so that a table saved with bare LF
    // still matches the others when headers are compared.
    table.header = lines[0].text.toByteArray() + "\r\n";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].text.isEmpty()) {
            continue;
        }
        const auto key = keyOf(lines[i].text);
        if (!key) {
            return Failure{QStringLiteral("row %1 does not start with a path, a size and a time").arg(i + 1)};
        }
        // Neighbouring rows join: paths a, a, b, a give three blocks. A block keeps the key of its
        // first row.
        if (table.blocks.isEmpty() || table.blocks.back().key.path != key->path) {
            table.blocks.append({*key, {}});
        }
        table.blocks.back().rows += lines[i].text.toByteArray() + "\r\n";
    }
    return table;
}

QByteArray journalEntry(const TableBlock& block) {
    return block.rows + "\r\n";
}

QList<TableBlock> parseJournal(QByteArrayView text) {
    QList<TableBlock> blocks;
    TableBlock open;
    for (const Record& record : records(text)) {
        // Without its line end the row may be cut short, so it is dropped together with the block
        // still open.
        if (!record.terminated) {
            break;
        }
        if (record.text.isEmpty()) {
            if (!open.rows.isEmpty()) {
                blocks.append(std::move(open));
            }
            // The move leaves open in an unspecified state, so it is reset before the next block's
            // rows are added.
            open = {};
            continue;
        }
        const auto key = keyOf(record.text);
        if (!key || (!open.rows.isEmpty() && open.key.path != key->path)) {
            // Not a row this program wrote: the rest cannot be trusted.
            break;
        }
        open.key = *key;
        open.rows += record.text.toByteArray() + "\r\n";
    }
    return blocks;
}

QByteArray assembleSurveyTable(const QByteArray& header, QList<TableBlock> blocks) {
    std::vector<std::pair<QByteArray, qsizetype>> order;
    order.reserve(std::size_t(blocks.size()));
    qsizetype bytes = header.size();
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        order.emplace_back(blocks[i].key.path.toUtf8(), i);
        bytes += blocks[i].rows.size();
    }
    // Sorts positions rather than the blocks themselves; stable, so blocks with equal paths keep
    // their given order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QByteArray table;
    table.reserve(bytes);
    table += header;
    for (const auto& [path, index] : order) {
        table += blocks[index].rows;
        // Frees rows already copied when nothing else shares them, to hold less at once.
        blocks[index].rows.clear();
    }
    return table;
}

ResumePoint resumePoint(const std::vector<RecordingKey>& recordings, const QList<TableBlock>& earlier) {
    QHash<QString, const RecordingKey*> wanted;
    for (const RecordingKey& recording : recordings) {
        wanted.insert(recording.path, &recording);
    }
    // A later block of the same recording (the journal after the last output) replaces an earlier one.
    QHash<QString, qsizetype> keptAt;
    ResumePoint point;
    for (const TableBlock& block : earlier) {
        const auto found = wanted.constFind(block.key.path);
        // The whole key must match: a file with the same path but a new size or time is skipped
        // here and lands in pending.
        if (found == wanted.cend() || **found != block.key) {
            continue;
        }
        if (const auto at = keptAt.constFind(block.key.path); at != keptAt.cend()) {
            // Replaced in place: blocks a, b, a leave the newer a at position 0 and b at 1.
            point.kept[*at] = block;
        } else {
            keptAt.insert(block.key.path, point.kept.size());
            point.kept.append(block);
        }
    }
    for (const RecordingKey& recording : recordings) {
        if (!keptAt.contains(recording.path)) {
            point.pending.push_back(recording);
        }
    }
    return point;
}

Result<QByteArray> mergeSurveyTables(const QList<NamedTable>& tables) {
    QByteArray header;
    QList<TableBlock> blocks;
    QHash<QString, QString> origin; // path -> the table it came from
    for (const NamedTable& named : tables) {
        auto table = parseSurveyTable(named.text);
        if (!table) {
            return Failure{QStringLiteral("%1: %2").arg(named.name, table.error())};
        }
        // A parsed header ends in CR LF and so is not empty: this branch is taken for the first
        // table only.
        if (header.isEmpty()) {
            header = table->header;
        } else if (table->header != header) {
            return Failure{
                QStringLiteral("%1 has other columns than %2").arg(named.name, tables.front().name)};
        }
        for (TableBlock& block : table->blocks) {
            // Also catches a path whose rows lie apart within one table, since they form two
            // blocks; the message then names that table twice.
            if (const auto seen = origin.constFind(block.key.path); seen != origin.cend()) {
                return Failure{
                    QStringLiteral("%1 is in both %2 and %3").arg(block.key.path, *seen, named.name)};
            }
            // Recorded before the move below, which may empty the block's path.
            origin.insert(block.key.path, named.name);
            blocks.append(std::move(block));
        }
    }
    return assembleSurveyTable(header, std::move(blocks));
}

} // namespace kolibra
