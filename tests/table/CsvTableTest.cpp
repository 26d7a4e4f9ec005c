/*
 * Checks the CSV reader and writer as pure functions, text in and table out. Reading cases go
 * through the parse helper, which turns a refusal into a test failure, while the size-limit and
 * preview cases call parseCsvTable directly because there the optional result is itself under
 * test. Hand-written cases fix the reading rules first, then the limits and previews, then the
 * writer. The round trips at the end feed written text back to the reader, so a change to quoting
 * or line ends on one side shows up there.
 */
#include "table/CsvTable.h"

#include <gtest/gtest.h>
#include <random>

using namespace kolibra;

namespace {

// The column index counts from zero and the name from one, so column 0 becomes "Column 1". The
// reader uses these names when the header option is off.
QString defaultName(int column) {
    return QStringLiteral("Column %1").arg(column + 1);
}

// EXPECT is used because gtest's ASSERT macros need a function returning void. After a refusal the
// caller therefore carries on with an empty grid, and its own comparison fails as well.
TableGrid parse(const QString& text, CsvImportOptions options = {}) {
    std::optional<TableGrid> grid = parseCsvTable(text, options, defaultName);
    EXPECT_TRUE(grid) << "refused: " << text.left(40).toStdString();
    return grid.value_or(TableGrid());
}

// Text for failure messages. A row shows just the cells it stores, so a short row prints fewer
// fields than there are headers.
std::string describe(const TableGrid& grid) {
    std::string text = "headers " + grid.headers.join(u'|').toStdString() + "; rows";
    for (const TableRow& row : grid.rows) {
        text += " [" + row.cells().join(u'|').toStdString() + "]";
    }
    return text;
}

// Expected rows are written out to the full column count, yet they compare equal to rows read with
// fewer stored cells.
TEST(ParseCsvTable, ReadsTheTextAsWalked) {
    struct Case {
        const char* what;
        QString text;
        CsvImportOptions options;
        TableGrid expected;
    };
    // With the last option false the first line is data and the headers come from defaultName.
    const CsvImportOptions noHeader{u';', u'"', false};
    const CsvImportOptions pipeApostrophe{u'|', u'\'', true};
    const Case cases[] = {
        {"CR LF lines", u"a;b\r\n1;2\r\n"_qs, {}, {{"a", "b"}, {{"1", "2"}}}},
        {"quotes with the header option off",
         u"x;\"y;z\"\n\"he said \"\"hi\"\"\""_qs,
         noHeader,
         {{"Column 1", "Column 2"}, {{"x", "y;z"}, {"he said \"hi\"", ""}}}},
        {"a quote inside a field toggles quoting", u"h\nab\"c;d\"e"_qs, {}, {{"h"}, {{"abc;de"}}}},
        {"ragged rows read as padded, never cut",
         u"a\n1;2;3\n4;5"_qs,
         noHeader,
         {{"Column 1", "Column 2", "Column 3"}, {{"a", "", ""}, {"1", "2", "3"}, {"4", "5", ""}}}},
        {"an empty text", u""_qs, {}, {{""}, {{""}}}},
        {"an empty text without header", u""_qs, noHeader, {{"Column 1"}, {{""}}}},
        {"a lone CR ends a row, CR LF counts once", u"h\ra\r\n\rb"_qs, {}, {{"h"}, {{"a"}, {""}, {"b"}}}},
        {"empty lines before the end are kept", u"h\n\n\nx\n"_qs, {}, {{"h"}, {{""}, {""}, {"x"}}}},
        {"a last line of empty fields adds no row", u"a;b\n1;2\n;"_qs, {}, {{"a", "b"}, {{"1", "2"}}}},
        {"only a header row", u"a;b\r\n"_qs, {}, {{"a", "b"}, {{""}}}},
        {"the byte-order mark stays in the first field",
         u"\uFEFFnom;n\n1;2"_qs,
         {},
         {{u"\uFEFFnom"_qs, "n"}, {{"1", "2"}}}},
        {"an unclosed quote runs to the end, line ends included",
         u"h\n\"a;b\nc"_qs,
         {},
         {{"h"}, {{"a;b\nc"}}}},
        {"spaces are kept", u" a ; b \n 1 ;2"_qs, {}, {{" a ", " b "}, {{" 1 ", "2"}}}},
        {"no separator guessing", u"a,b\n1,2"_qs, {}, {{"a,b"}, {{"1,2"}}}},
        {"apostrophe quotes, double quotes plain",
         u"n|c\n'l''eau|x'|\"y\""_qs,
         pipeApostrophe,
         {{"n", "c"}, {{"l'eau|x", "\"y\""}}}},
        {"tab separator", u"a\tb\n1\t2"_qs, {u'\t', u'"', true}, {{"a", "b"}, {{"1", "2"}}}},
    };
    // The loop uses EXPECT, so one failing case does not hide the ones after it.
    for (const Case& c : cases) {
        const TableGrid grid = parse(c.text, c.options);
        EXPECT_EQ(grid, c.expected) << c.what << ": got " << describe(grid);
    }
}

// Trailing empty cells are not stored but leading ones are, since they hold the position of what
// follows. The line ";2;;" has four fields and stores two, "" and "2", while ";;;" stores none and
// still remains a row because another line follows it.
TEST(ParseCsvTable, RowsStoreNoCellsPastTheirLastText) {
    // The header line keeps one text per column; rows keep what they hold and read empty beyond it.
    const TableGrid grid = parse(u"a;b;c;d\n1\n\n;2;;\n;;;\n\"\";x"_qs);
    EXPECT_EQ(grid.headers, (QStringList{"a", "b", "c", "d"}));
    QList<qsizetype> sizes;
    for (const TableRow& row : grid.rows) {
        sizes.append(row.size());
    }
    EXPECT_EQ(sizes, (QList<qsizetype>{1, 0, 2, 0, 2}));
    EXPECT_EQ(grid.rows[2], (TableRow{"", "2"}));
    // A header line shorter than a row still names every column.
    EXPECT_EQ(parse(u"a\n1;2;;"_qs).headers, (QStringList{"a", "", "", ""}));
}

TEST(ParseCsvTable, RefusesTextsOfMoreCellsThanATableHolds) {
    // Lines times the widest line's fields, and columns, counted before anything is stored.
    const qsizetype side = qsizetype(1) << 12;
    static_assert((qsizetype(1) << 24) == maxTableCells);
    // One separator fewer than the fields wanted: 4,095 separators make 4,096 fields.
    const QString wide = QString(side - 1, u';');
    struct Case {
        const char* what;
        QString text;
        bool accepted;
    };
    // A text with n line ends before the final x has n + 1 lines, so 4,095 line ends give 4,096
    // lines and 4,096 give 4,097. The x keeps the last line from being empty. The two column cases
    // have just two lines, about 32,768 cells, so there the column limit alone decides.
    const Case cases[] = {
        {"4,096 lines of 4,096 fields", wide + QString(side - 1, u'\n') + u'x', true},
        {"one line more", wide + QString(side, u'\n') + u'x', false},
        {"line ends inside quotes are no lines", wide + u"\""_qs + QString(side * 2, u'\n') + u"\""_qs, true},
        {"16,384 columns", QString(maxTableColumns - 1, u';') + u"\n1"_qs, true},
        {"one column more", QString(maxTableColumns, u';') + u"\n1"_qs, false},
    };
    for (const Case& c : cases) {
        const std::optional<TableGrid> grid = parseCsvTable(c.text, {u';', u'"', false}, defaultName);
        EXPECT_EQ(grid.has_value(), c.accepted) << c.what;
    }
}

// A preview must agree with the full import although it returns fewer rows. Its column count still
// depends on lines it does not return: in the first case the third row has four fields, so even a
// one-row preview needs four headers. The cases on the last line pin down that dropping a final
// empty row works alike in both.
TEST(ParseCsvTable, APreviewKeepsTheFirstRowsOfTheWholeTextsTable) {
    struct Case {
        const char* what;
        QString text;
        CsvImportOptions options;
    };
    const Case cases[] = {
        {"a wider row after the kept ones", u"h1;h2\n1\n2\n3;4;5;6\n7"_qs, {}},
        {"a line end inside quotes", u"h\n\"a\nb\";c\n2\n3\r\n4"_qs, {}},
        {"without a header line", u"1;2\r\n3\r\n4;5;6\r\n"_qs, {u';', u'"', false}},
        {"fewer rows than the preview", u"h;i\n1;2"_qs, {}},
        {"an unclosed quote", u"h\n1\n\"2\n3\n4"_qs, {}},
        {"a last line of separators only", u"h\n1\n2\n3\n;;"_qs, {}},
        {"a last line of an empty quoted field", u"h\n1\n2\n3\n\"\";"_qs, {}},
        {"a last line of one quoted separator", u"h\n1\n2\n3\n\";\""_qs, {}},
    };
    for (const Case& c : cases) {
        const TableGrid whole = parse(c.text, c.options);
        // Six is more than the rows in these texts, so that pass checks that a preview larger than
        // the table returns the whole table.
        for (const qsizetype rows : {1, 2, 6}) {
            const std::optional<TableGrid> preview = parseCsvTable(c.text, c.options, defaultName, rows);
            // ASSERT stops here because the lines below dereference the optional.
            ASSERT_TRUE(preview) << c.what;
            EXPECT_EQ(preview->headers, whole.headers) << c.what << ", " << rows << " rows";
            // first() requires a count no larger than the list, hence the minimum.
            EXPECT_EQ(preview->rows, whole.rows.first(std::min(rows, whole.rows.size())))
                << c.what << ", " << rows << " rows: " << describe(*preview);
        }
    }
    // A text too large for a table is refused for its preview too.
    EXPECT_FALSE(parseCsvTable(QString(maxTableColumns, u';'), {}, defaultName, 6));
}

// A field is quoted when it holds the separator, a quote, a CR or an LF, and quotes inside are
// doubled. Spaces alone do not cause quoting. Rows shorter than the headers are filled up with
// separators, so the empty third row becomes ";;", and no line end follows the last row.
TEST(SerializeCsvTable, QuotesOnlyWhatNeedsItAndEndsLinesWithCrLf) {
    const QStringList headers{"name", "note", "sp ace"};
    const TableRows rows{{"a;b", "say \"hi\"", " x "}, {"line\nfeed", "cr\rhere"}, {}};
    EXPECT_EQ(serializeCsvTable(headers, rows, u';'),
              u"name;note;sp ace\r\n\"a;b\";\"say \"\"hi\"\"\"; x \r\n\"line\nfeed\";\"cr\rhere\";\r\n;;"_qs);
    // A comma is only special when it separates.
    EXPECT_EQ(serializeCsvTable({"a,b"}, {{"1,2"}}, u';'), u"a,b\r\n1,2"_qs);
    EXPECT_EQ(serializeCsvTable({"a,b"}, {{"1;2"}}, u','), u"\"a,b\"\r\n1;2"_qs);
}

TEST(CsvRoundTrip, WrittenTablesReadBackUnchanged) {
    const QStringList headers{"file", "species", "note"};
    const TableRows rows{
        {"a.wav", "Sérotine", "two\nlines"}, {"b.wav", "", "\"quoted\" and ; and \r\n"}, {"", "", ""}};
    // The second row holds a quote, a semicolon and a CR LF, so it needs quoting whichever
    // separator is in use.
    for (const QChar separator : {u';', u',', u'\t', u'|'}) {
        const QString text = serializeCsvTable(headers, rows, separator);
        const TableGrid back = parse(text, {separator, u'"', true});
        EXPECT_EQ(back.headers, headers) << int(separator.unicode());
        // The all-empty last row is the one the reader's final-row rule drops.
        EXPECT_EQ(back.rows, rows.mid(0, 2)) << int(separator.unicode());
    }
}

/** Cells of every length up to 40, mostly plain, with separators, quotes and line ends anywhere. */
QString randomCell(std::mt19937& random, QChar separator) {
    const QString alphabet = u"abcdefghijklmnopéè€ 0123456789"_qs;
    const int length = std::uniform_int_distribution<int>(0, 40)(random);
    QString cell;
    for (int i = 0; i < length; ++i) {
        const int pick = std::uniform_int_distribution<int>(0, 99)(random);
        // Out of 100 draws on average 3 give the separator, 2 a quote, 1 a CR and 1 an LF; the
        // other 93 pick from the alphabet.
        cell += pick < 3   ? separator
                : pick < 5 ? u'"'
                : pick < 6 ? u'\r'
                : pick < 7
                    ? u'\n'
                    : alphabet[std::uniform_int_distribution<qsizetype>(0, alphabet.size() - 1)(random)];
    }
    return cell;
}

// The reader skips plain text in blocks and keeps cells as stretches of the text, or put together where
// quotes cut them, in pieces of 65,536 cells: written tables of every shape must read back cell for
// cell, wherever a special character falls in a block, with few values or many, past the first piece.
TEST(CsvRoundTrip, RandomTablesReadBackUnchanged) {
    // The fixed seed repeats the same tables from run to run, so a failure can be reproduced.
    std::mt19937 random(20260104);
    for (const QChar separator : {u';', u','}) {
        // The shapes hold 14,000, 6,000 and 80,000 cells; the last one is there to pass 65,536.
        for (const auto& [rowCount, columnCount] :
             {std::pair{2000, 7}, std::pair{20, 300}, std::pair{10'000, 8}}) {
            std::vector<QString> pool;
            for (int i = 0; i < 3; ++i) {
                pool.push_back(randomCell(random, separator));
            }
            QStringList headers;
            for (int column = 0; column < columnCount; ++column) {
                headers.append(u"c"_qs + QString::number(column));
            }
            TableRows rows;
            for (int row = 0; row < rowCount; ++row) {
                QStringList cells;
                for (int column = 0; column < columnCount; ++column) {
                    // Columns 1, 4, 7 and so on draw from three values, giving many repeats beside
                    // columns of mostly distinct texts.
                    cells.append(column % 3 == 1 ? pool[std::size_t(random() % pool.size())]
                                                 : randomCell(random, separator));
                }
                cells[0] = u"r"_qs + QString::number(row); // no row is all empty, so none is dropped
                rows.append(cells);
            }
            const TableGrid written{headers, rows};
            const TableGrid back =
                parse(serializeCsvTable(headers, rows, separator), {separator, u'"', true});
            EXPECT_EQ(back.headers, headers);
            // The row loop indexes both lists, so a differing count has to stop the test.
            ASSERT_EQ(back.rows.size(), rows.size());
            for (qsizetype row = 0; row < rows.size(); ++row) {
                ASSERT_TRUE(sameCells(back.rows[row], rows[row]))
                    << "row " << row << ": " << back.rows[row].cells().join(u'|').toStdString();
            }
            // The loop above names the first differing row; this also covers equality of whole
            // grids.
            EXPECT_EQ(back, written);
        }
    }
}

// The quote character chosen for import is not carried into the saved file. An apostrophe is then
// an ordinary character, while the double quotes around x must be doubled.
TEST(CsvRoundTrip, PipeAndApostropheImportIsSavedWithPipeAndDoubleQuotes) {
    const TableGrid grid = parse(u"nom|remarque\n'a|b'|'l''\"x\"'"_qs, {u'|', u'\'', true});
    ASSERT_EQ(grid.rows, (TableRows{{"a|b", "l'\"x\""}}));
    EXPECT_EQ(serializeCsvTable(grid.headers, grid.rows, u'|'),
              u"nom|remarque\r\n\"a|b\"|\"l'\"\"x\"\"\""_qs);
}

} // namespace
