/*
 * Checks the survey table through its whole life: rows are written, journalled, read back, used to
 * resume a run and merged from shards. The unit throughout is a block, meaning one recording's key
 * (path, size and modification time) with its rows as raw bytes. Keeping the bytes lets the tests
 * ask for identical output rather than equal values. The journal and the finished table both yield
 * blocks, and resuming compares their keys with the recordings present now.
 */
#include "batch/SurveyTable.h"

#include <gtest/gtest.h>

using namespace kolibra;

namespace {

RecordingKey key(const QString& path, qint64 size = 100, const char* modified = "2024-05-01T22:13:05.123Z") {
    return {path, size, QString::fromLatin1(modified)};
}

// The caller names just the result columns; the three key columns are put in front of them by
// surveyHeader.
const QByteArray header = surveyHeader({QStringLiteral("Call"), QStringLiteral("Start (ms)")});

// Call i starts at i * 10.5, so two calls give the rows 1;10.5 and 2;21.
TableBlock block(const RecordingKey& recording, int calls) {
    TableBlock made{recording, {}};
    for (int i = 1; i <= calls; ++i) {
        made.rows += surveyRow(recording, {QString::number(i), QString::number(i * 10.5)});
    }
    // A recording without calls still needs a row. With no rows it would leave no trace in the
    // table, and a resumed run would take it up again.
    if (calls == 0) {
        made.rows = surveyRow(recording, {});
    }
    return made;
}

QStringList paths(const QList<TableBlock>& blocks) {
    QStringList out;
    for (const TableBlock& b : blocks) {
        out.append(b.key.path);
    }
    return out;
}

TEST(SurveyTable, RowsReadBackWhateverThePathHolds) {
    // Separators, quotes and line ends in a path are quoted, and a recording without calls keeps a row.
    const QList<TableBlock> blocks = {block(key(QStringLiteral("a;b/\"q\".wav")), 2),
                                      block(key(QStringLiteral("line\nend.wav"), 7), 0),
                                      block(key(QString::fromUtf8("été/x.wav")), 1)};
    QByteArray text = header;
    for (const TableBlock& b : blocks) {
        text += b.rows;
    }
    EXPECT_TRUE(header.startsWith("Path;Size (bytes);Modified;Call;Start (ms)\r\n"));
    // The quotes in the path are doubled and the whole field is quoted, because it holds both a
    // separator and quotes.
    EXPECT_TRUE(blocks[0].rows.startsWith("\"a;b/\"\"q\"\".wav\";100;2024-05-01T22:13:05.123Z;1;10.5\r\n"));
    // A row without results ends after the key columns, with no separators for the empty ones, so
    // rows in one table can differ in length.
    EXPECT_EQ(blocks[1].rows, "\"line\nend.wav\";7;2024-05-01T22:13:05.123Z\r\n");
    const auto table = parseSurveyTable(text);
    ASSERT_TRUE(table.ok()) << table.error().toStdString();
    EXPECT_EQ(table->header, header);
    // Four rows come back as three blocks: the two rows of the first recording share a key and are
    // grouped.
    ASSERT_EQ(table->blocks.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(table->blocks[i].key, blocks[i].key);
        EXPECT_EQ(table->blocks[i].rows, blocks[i].rows);
    }
}

// Row numbers in the errors count the header as row 1, so the first recording is row 2. The rows
// fail on a size that isn't a number, an empty path and a missing time. The time's form isn't what
// fails: in the fourth case row 2 has 2024 as its time and the error names row 3.
TEST(SurveyTable, OtherTablesAreRefused) {
    const struct {
        QByteArray text;
        const char* problem;
    } cases[] = {
        {"", "not a survey table"},
        {"File;Call;Start (ms)\r\nx.wav;1;2\r\n", "not a survey table"},
        {header + "x.wav;big;2024\r\n", "row 2"},
        {header + "x.wav;1;2024\r\n;1;2024\r\n", "row 3"},
        {header + "x.wav;1\r\n", "row 2"},
    };
    for (const auto& c : cases) {
        const auto table = parseSurveyTable(c.text);
        ASSERT_FALSE(table.ok()) << c.text.toStdString();
        EXPECT_TRUE(table.error().contains(QLatin1String(c.problem))) << table.error().toStdString();
    }
}

TEST(SurveyTable, AJournalCutAnywhereGivesTheBlocksWrittenInFull) {
    const QList<TableBlock> blocks = {block(key(QStringLiteral("a.wav")), 2),
                                      block(key(QStringLiteral("b;.wav")), 0),
                                      block(key(QStringLiteral("c.wav")), 3)};
    QByteArray journal;
    // The journal's size after each entry, which is the shortest cut that still holds that entry
    // in full.
    QList<qsizetype> ends;
    for (const TableBlock& b : blocks) {
        journal += journalEntry(b);
        ends.append(journal.size());
    }
    // Every length is tried, from nothing to the full journal, as a stopped run may leave any of
    // them. A cut one byte short of an entry's end loses that entry but none before it, and the
    // partial tail is dropped without an error.
    for (qsizetype cut = 0; cut <= journal.size(); ++cut) {
        const QList<TableBlock> read = parseJournal(QByteArrayView(journal).first(cut));
        const auto whole = std::count_if(ends.begin(), ends.end(), [&](qsizetype end) { return end <= cut; });
        ASSERT_EQ(read.size(), whole) << cut;
        for (qsizetype i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].key, blocks[i].key);
            EXPECT_EQ(read[i].rows, blocks[i].rows);
        }
    }
}

// A block is kept when its path, size and time all match a recording present now. Here a.wav and
// d.wav match; b.wav and c.wav have changed and e.wav has no earlier block, so these three are
// pending. The block of gone.wav is in neither list.
TEST(SurveyTable, ResumingKeepsOnlyUnchangedRecordings) {
    const std::vector<RecordingKey> now = {key(QStringLiteral("a.wav")), key(QStringLiteral("b.wav"), 200),
                                           key(QStringLiteral("c.wav"), 100, "2025-01-01T00:00:00.000Z"),
                                           key(QStringLiteral("d.wav")), key(QStringLiteral("e.wav"))};
    TableBlock redone = block(key(QStringLiteral("d.wav")), 3);
    const QList<TableBlock> earlier = {
        block(key(QStringLiteral("a.wav")), 1),
        block(key(QStringLiteral("b.wav")), 1), // the size changed since
        block(key(QStringLiteral("c.wav")), 1), // the time changed since
        block(key(QStringLiteral("d.wav")), 1),
        block(key(QStringLiteral("gone.wav")), 1), // no longer among the recordings
        redone,                                    // the journal's, after the table's
    };
    const ResumePoint point = resumePoint(now, earlier);
    EXPECT_EQ(paths(point.kept), (QStringList{QStringLiteral("a.wav"), QStringLiteral("d.wav")}));
    // When two blocks have the same key the later one wins, so d.wav has the three rows of the
    // journal and not the one row of the table. Callers must therefore pass the journal's blocks
    // last.
    EXPECT_EQ(point.kept[1].rows, redone.rows);
    QStringList pending;
    for (const RecordingKey& k : point.pending) {
        pending.append(k.path);
    }
    EXPECT_EQ(pending,
              (QStringList{QStringLiteral("b.wav"), QStringLiteral("c.wav"), QStringLiteral("e.wav")}));
}

TEST(SurveyTable, ShardsMergeIntoTheTableOfOneRun) {
    QList<TableBlock> all;
    for (const char* name : {"z.wav", "a/b.wav", "a-b.wav", "m.wav", "a/a.wav", "k.wav", "q.wav"}) {
        // The list's size before the append sets the number of calls, giving 0, 1, 2, 0, 1, 2, 0,
        // so recordings with and without rows of results are mixed.
        all.append(block(key(QString::fromLatin1(name)), int(all.size() % 3)));
    }
    const QByteArray whole = assembleSurveyTable(header, all);
    // Assembling sorts by path: a-b.wav was given third but comes first, as "-" sorts before "/".
    EXPECT_TRUE(whole.startsWith(header + "a-b.wav;"));
    QList<NamedTable> shards;
    for (int index = 0; index < 3; ++index) {
        QList<TableBlock> slice;
        // Takes every third recording, so shard 0 holds z.wav, m.wav and q.wav. The merge has to
        // interleave the shards; joining them end to end would not give the table of one run.
        for (qsizetype i = index; i < all.size(); i += 3) {
            slice.append(all[i]);
        }
        shards.append({QStringLiteral("shard%1.csv").arg(index), assembleSurveyTable(header, slice)});
    }
    const auto merged = mergeSurveyTables(shards);
    ASSERT_TRUE(merged.ok()) << merged.error().toStdString();
    EXPECT_EQ(*merged, whole);
    // An empty shard (more machines than recordings) is only a header.
    shards.append({QStringLiteral("empty.csv"), header});
    EXPECT_EQ(*mergeSurveyTables(shards), whole);
}

// The first table sets the columns, and a later one that differs is refused even when it has no
// rows, as b.csv in the first case. A recording found in two tables is refused even if its rows
// are identical, since the result would count it twice.
TEST(SurveyTable, MergingRefusesMismatchedTablesAndRepeatedRecordings) {
    const QByteArray one = assembleSurveyTable(header, {block(key(QStringLiteral("a.wav")), 1)});
    const QByteArray other = assembleSurveyTable(surveyHeader({QStringLiteral("Channels")}), {});
    const struct {
        QList<NamedTable> tables;
        const char* problem;
    } cases[] = {
        {{{QStringLiteral("a.csv"), one}, {QStringLiteral("b.csv"), other}},
         "b.csv has other columns than a.csv"},
        {{{QStringLiteral("a.csv"), one}, {QStringLiteral("b.csv"), one}},
         "a.wav is in both a.csv and b.csv"},
        {{{QStringLiteral("a.csv"), one}, {QStringLiteral("c.csv"), "File;Call\r\n"}},
         "c.csv: not a survey table"},
    };
    for (const auto& c : cases) {
        const auto merged = mergeSurveyTables(c.tables);
        ASSERT_FALSE(merged.ok()) << c.problem;
        // The message has to begin with the expected text, so it leads with the file or recording
        // at fault.
        EXPECT_TRUE(merged.error().startsWith(QLatin1String(c.problem))) << merged.error().toStdString();
    }
}

} // namespace
