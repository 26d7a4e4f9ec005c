/*
 * Runs the table command of kolibra-cli as a child process and compares exit status, standard
 * output, standard error and written files with exact expected values. Each test writes its input
 * as raw bytes into a scratch directory, so encoding, line ends and quoting are covered from disk
 * to output. Sorts and filters shape what is printed, while a file written with -o keeps the
 * stored table. Failures must leave standard output empty and create no output file. The memory
 * test depends on the address sanitizer and is skipped in other builds.
 */
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kolibra::test;

namespace {

// WriteOnly truncates, so writing the same name again replaces the old content, which the test of
// large tables relies on. The bytes reach the disk when the QFile is destroyed at the return,
// before a child process opens the path. A failed open is recorded as a test failure, but the path
// is still returned.
QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A French spreadsheet's export: Windows-1252, semicolons, a quoted cell with a line feed.
const QByteArray kNight("fichier;esp\xE8"
                        "ce;confiance\r\n"
                        "R10.wav;S\xE9rotine;10\r\n"
                        "R2.wav;Noctule;9\r\n"
                        "R1.wav;serotine;\"2\nrevoir\"\r\n"
                        "R3.wav;;9");

TEST(KolibraCliTable, PrintsTheDisplayedRowsAfterSortsAndFilters) {
    const QString dir = scratchDir(u"cli-table"_qs);
    const QString in = writeFile(dir, u"night.csv"_qs, kNight);
    struct Case {
        QStringList arguments;
        QByteArray out;
    };
    // Output is UTF-8 with CRLF although the input is Windows-1252 and its last row has no line
    // end: \xE8 becomes \xC3\xA8, and the R3 row gains \r\n. The line feed inside the quoted cell
    // stays a bare \n. The literals are split after the escape because the "ce" that follows
    // consists of hex digits, which the compiler would read as part of the escape.
    const Case cases[] = {
        {{},
         "fichier;esp\xC3\xA8"
         "ce;confiance\r\nR10.wav;S\xC3\xA9rotine;10\r\nR2.wav;Noctule;9\r\n"
         "R1.wav;serotine;\"2\nrevoir\"\r\nR3.wav;;9\r\n"},
        // Empty first, accents and case ignored, ties by the second key, then stored order. There a
        // number (10) comes before a text (a 2 and a remark) and so after it, descending.
        {{"--sort",
          "esp\xC3\xA8"
          "ce:asc",
          "--sort", "3:desc"},
         "fichier;esp\xC3\xA8"
         "ce;confiance\r\nR3.wav;;9\r\nR2.wav;Noctule;9\r\nR1.wav;serotine;\"2\nrevoir\"\r\n"
         "R10.wav;S\xC3\xA9rotine;10\r\n"},
        // Values of one column are allowed together; columns must all match.
        {{"--filter", "confiance=9", "--filter", "3=10", "--filter", "2=Noctule", "--sort", "fichier:desc"},
         "fichier;esp\xC3\xA8"
         "ce;confiance\r\nR2.wav;Noctule;9\r\n"},
        {{"--filter", "esp\xC3\xA8"
                      "ce="},
         "fichier;esp\xC3\xA8"
         "ce;confiance\r\nR3.wav;;9\r\n"},
        {{"--no-header", "--filter", "1=fichier"},
         "Column 1;Column 2;Column 3\r\nfichier;esp\xC3\xA8"
         "ce;confiance\r\n"},
    };
    // In the third case confiance=9 and 3=10 name the same column, by title and by number counted
    // from 1, so R10, R2 and R3 pass it; 2=Noctule then leaves R2 alone. With --no-header the
    // title line is an ordinary row, which is why the filter 1=fichier can find it.
    for (const Case& c : cases) {
        const ProcessOutcome r = runCli(QStringList{u"table"_qs, in} + c.arguments);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.arguments.join(u' ').toStdString();
    }
}

TEST(KolibraCliTable, ReadsWithTheChosenSeparatorAndQuote) {
    const QString dir = scratchDir(u"cli-table-options"_qs);
    const QString in = writeFile(dir, u"t.txt"_qs, "a|b\n'x|y'|\"q\"\n");
    const ProcessOutcome r =
        runCli({u"table"_qs, in, u"--separator"_qs, u"|"_qs, u"--quote"_qs, u"single"_qs});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // With single quotes chosen, the bar in 'x|y' is data and the double quotes around q are
    // ordinary characters. Output quotes with double quotes: x|y needs them because it holds the
    // separator, and "q" has its own quotes doubled inside a new pair.
    EXPECT_EQ(r.out, QByteArray("a|b\r\n\"x|y\"|\"\"\"q\"\"\"\r\n"));
    const ProcessOutcome tab = runCli({u"table"_qs, writeFile(dir, u"t.csv"_qs, "a\tb\n1\t2"),
                                       u"--separator"_qs, u"tab"_qs, u"--sort"_qs, u"b:desc"_qs});
    EXPECT_EQ(tab.out, QByteArray("a\tb\r\n1\t2\r\n"));
}

TEST(KolibraCliTable, OutputIsTheWholeTableInStoredOrderAndTheFilesEncoding) {
    const QString dir = scratchDir(u"cli-table-output"_qs);
    const QString in = writeFile(dir, u"night.csv"_qs, kNight);
    const QString out = dir + u"/sorted.csv"_qs;
    const ProcessOutcome r =
        runCli({u"table"_qs, in, u"--sort"_qs, u"2:desc"_qs, u"--filter"_qs, u"3=9"_qs, u"-o"_qs, out});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Sort and filter leave the saved file alone: it equals the input byte for byte, including
    // Windows-1252 and the missing last line end. They act on standard output, where 3=9 keeps R2
    // and R3, and the descending sort puts R3's empty cell last.
    EXPECT_EQ(readAll(out), kNight);
    EXPECT_EQ(r.out, QByteArray("fichier;esp\xC3\xA8"
                                "ce;confiance\r\nR2.wav;Noctule;9\r\nR3.wav;;9\r\n"));
}

TEST(KolibraCliTable, HelpAndFailures) {
    const ProcessOutcome help = runCli({u"table"_qs, u"--help"_qs});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("usage: kolibra-cli table IN.csv"));
    EXPECT_TRUE(help.err.isEmpty());

    const QString dir = scratchDir(u"cli-table-errors"_qs);
    const QString in = writeFile(dir, u"t.csv"_qs, "a;b\n1;2");
    const QString out = dir + u"/out.csv"_qs;
    struct Case {
        QStringList arguments;
        int status;
        const char* message;
    };
    // Status 2 stands for mistakes in the arguments, 1 for files that cannot be read or have the
    // wrong extension. Column 3 fails because the input has only a and b. Building this array
    // already writes t.tsv, so that file belongs to the directory listing expected after the loop.
    const Case cases[] = {
        {{in, u"--separator"_qs, u":"_qs, u"-o"_qs, out}, 2, "invalid value for --separator"},
        {{in, u"--quote"_qs, u"back"_qs, u"-o"_qs, out}, 2, "invalid value for --quote"},
        {{in, u"--sort"_qs, u"a:up"_qs, u"-o"_qs, out}, 2, "expected COLUMN:asc or COLUMN:desc"},
        {{in, u"--sort"_qs, u"3:asc"_qs, u"-o"_qs, out}, 2, "no such column"},
        {{in, u"--filter"_qs, u"c=1"_qs, u"-o"_qs, out}, 2, "expected COLUMN=VALUE"},
        {{in, u"--frobnicate"_qs, u"1"_qs}, 2, "unknown option --frobnicate"},
        {{u"--sort"_qs, u"a:asc"_qs}, 2, "IN.csv is required"},
        {{dir + u"/missing.csv"_qs, u"-o"_qs, out}, 1, "No such file or directory"},
        {{writeFile(dir, u"t.tsv"_qs, "a"), u"-o"_qs, out},
         1,
         "The file must use the .csv or .txt extension."},
        {{in, u"-o"_qs, dir + u"/out.tsv"_qs}, 1, "The file must use the .csv or .txt extension."},
    };
    for (const Case& c : cases) {
        const ProcessOutcome r = runCli(QStringList{u"table"_qs} + c.arguments);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.message;
    }
    // Nothing was written by any failing call.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), (QStringList{u"t.csv"_qs, u"t.tsv"_qs}));

    // A failed write names the file it could not write.
    const QString unreachable = dir + u"/missing/out.csv"_qs;
    // The parent directory does not exist and the command does not create it, so opening the
    // output fails after the input was read.
    const ProcessOutcome unwritten = runCli({u"table"_qs, in, u"-o"_qs, unreachable});
    EXPECT_EQ(unwritten.status, 1);
    EXPECT_TRUE(unwritten.err.contains(unreachable.toUtf8())) << unwritten.err.toStdString();
    EXPECT_TRUE(unwritten.err.contains("No such file or directory")) << unwritten.err.toStdString();
}

// kolibra-cli with its allocator told to fail any single allocation above `capMb`, as malloc fails
// on a machine out of memory. An address space limit cannot stand for that under AddressSanitizer,
// which reserves far more address space than it uses.
ProcessOutcome runCliWithAllocationCap(const QStringList& arguments, int capMb) {
    // The child inherits the whole environment, but any ASAN_OPTIONS already set is replaced, not
    // extended. Returning null lets the program meet the failed allocation itself instead of being
    // ended by the sanitizer.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ASAN_OPTIONS"_qs,
                       u"detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=%1"_qs.arg(capMb));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KOLIBRA_CLI), arguments);
    EXPECT_TRUE(process.waitForFinished(120'000));
    // After a crash the exit code means nothing, so -1 is returned; it cannot be mistaken for the
    // status 1 of a reported failure.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

TEST(KolibraCliTable, TablesTooLargeFailWithAMessageAndWriteNothing) {
#if !defined(__SANITIZE_ADDRESS__)
    // GTEST_SKIP returns from the test body, so without the sanitizer the first case is skipped
    // too, although it needs no cap.
    GTEST_SKIP() << "the allocation cap is the address sanitizer's";
#endif
    const QString dir = scratchDir(u"cli-table-large"_qs);
    const QString out = dir + u"/out.csv"_qs;
    struct Case {
        const char* what;
        QByteArray bytes;
        int capMb;
        const char* message;
    };
    // A cap of 0 means a run without one. In the last case 4095 separators make 4096 columns, and
    // 4095 further lines after the first make 4096 rows, so 12,285 bytes of input become
    // 16,777,216 cells.
    const Case cases[] = {
        {"more columns than a table holds", QByteArray(1'000'000, ';') + QByteArray("\nx\n").repeated(1000),
         0, "t.csv: This table is too large to open"},
        // A million rows need 24 MB for their list alone.
        {"memory runs out while reading", QByteArray(1'000'000, '\n') + "x", 16,
         "t.csv: Unable to import the CSV file."},
        // 12 kB that read as 4,096 × 4,096 cells, which a save writes out as 32 MB of text.
        {"memory runs out while writing", QByteArray(4095, ';') + QByteArray("\nx").repeated(4095), 16,
         "t.csv: not enough memory for this table"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same t.csv, since the expected messages begin with that name.
        const QString in = writeFile(dir, u"t.csv"_qs, c.bytes);
        const QStringList arguments{u"table"_qs, in, u"-o"_qs, out};
        const ProcessOutcome r =
            c.capMb > 0 ? runCliWithAllocationCap(arguments, c.capMb) : runCli(arguments);
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.what;
        // The output must be absent, not merely incomplete, even when memory runs out during the
        // write.
        EXPECT_FALSE(QFile::exists(out)) << c.what;
    }
}

} // namespace
