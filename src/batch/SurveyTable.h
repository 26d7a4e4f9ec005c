#pragma once

#include "batch/RecordingList.h"
#include "host/Result.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace kolibra {

/**
 * The rows of one recording in a survey table: CSV lines (";" separated, each ending with CR LF) whose
 * first three cells are the recording's path, size and modification time. A recording that gave no row
 * of its own (no calls) has one row of those three cells alone, so that the table tells what was done.
 */
struct TableBlock {
    RecordingKey key;
    QByteArray rows;
};

/** The header line of a survey table: "Path;Size (bytes);Modified;" then `columns`, ending with CR LF. */
QByteArray surveyHeader(const QStringList& columns);

/** One row: the key's three cells then `cells`, quoted where CSV needs it, ending with CR LF. */
QByteArray surveyRow(const RecordingKey& key, const QStringList& cells);

/** A CSV line of any cells, quoted where CSV needs it, ending with CR LF. */
QByteArray csvRow(const QStringList& cells);

/** A survey table read back: its header line and its recordings' blocks, in the table's order. */
struct SurveyTable {
    QByteArray header;
    QList<TableBlock> blocks;
};

/** Reads a survey table; fails when a row's first three cells are not a path, a size and a time. */
Result<SurveyTable> parseSurveyTable(QByteArrayView text);

/**
 * The journal a running batch appends to: each finished recording's rows followed by an empty line.
 * A block cut short (the run was killed while writing it) has no empty line after it and is dropped.
 */
QByteArray journalEntry(const TableBlock& block);
QList<TableBlock> parseJournal(QByteArrayView text);

/** The table of `blocks` under `header`, in path order. */
QByteArray assembleSurveyTable(const QByteArray& header, QList<TableBlock> blocks);

/**
 * Where a resumed run starts: the blocks of earlier runs whose key (path, size and modification time)
 * is still one of `recordings`, one per recording, and the recordings that still have to be done, in
 * their order.
 */
struct ResumePoint {
    QList<TableBlock> kept;
    std::vector<RecordingKey> pending;
};
ResumePoint resumePoint(const std::vector<RecordingKey>& recordings, const QList<TableBlock>& earlier);

/** A table to merge and the name it is known by in messages. */
struct NamedTable {
    QString name;
    QByteArray text;
};

/**
 * Joins the tables of several runs (shards, or one run per file) into one: one header and every
 * recording's rows in path order. Fails when the headers differ or a recording is in two tables.
 */
Result<QByteArray> mergeSurveyTables(const QList<NamedTable>& tables);

} // namespace kolibra
