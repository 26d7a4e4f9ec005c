/*
 * Checks how detected calls become table text: the headers per language, the cells of each row,
 * and the CSV built from them. The row and CSV tests share one pair of fixed calls, so changing a
 * value there changes the strings expected in both.
 */
#include "calls/CallTable.h"

#include <gtest/gtest.h>

using namespace kolibra;

namespace {

// The values carry more digits than the table shows, so the tests see the rounding: 0.1234567 s
// becomes 123.457 ms and 42'006 Hz becomes 42.01 kHz. Only the second call sets an interval.
std::vector<Call> twoCalls() {
    Call first;
    first.start = 0.1234567;
    first.end = 0.1284567;
    first.peakFrequency = 45'123.4;
    first.peakLevelDb = -32.04;
    first.highFrequency = 80'000;
    first.lowFrequency = 42'006;
    first.startFrequency = 79'994;
    first.endFrequency = 42'006;
    first.characteristicFrequency = 43'210;
    first.snrDb = 18.26;
    Call second = first;
    second.channel = 1;
    second.start = 0.2234567;
    second.end = 0.2264567;
    second.interval = 0.1;
    return {first, second};
}

TEST(CallTable, HeadersNameTheirUnitsInBothLanguages) {
    const QStringList english = callTableHeaders(Language::En);
    ASSERT_EQ(english.size(), qsizetype(callColumns().size()));
    EXPECT_EQ(english.front(), QStringLiteral("File"));
    EXPECT_EQ(english[3], QStringLiteral("Start (ms)"));
    EXPECT_EQ(english[6], QStringLiteral("Peak frequency (kHz)"));
    const QStringList french = callTableHeaders(Language::Fr);
    EXPECT_EQ(french.front(), QStringLiteral("Fichier"));
    EXPECT_EQ(french[3], QStringLiteral("Début (ms)"));
    EXPECT_EQ(QString::fromLatin1(callColumns()[6].id), QStringLiteral("peakFrequencyKHz"));
}

TEST(CallTable, OneRowPerCallInMillisecondsAndKilohertz) {
    const TableRows rows = callTableRows(QStringLiteral("pass.wav"), twoCalls());
    ASSERT_EQ(rows.size(), 2);
    // Cell 12 is derived, high minus low frequency: 80'000 - 42'006 Hz gives 37.99 kHz. Cell 14,
    // the interval, stays empty as the first call has none.
    EXPECT_EQ(rows[0], (QStringList{"pass.wav", "1", "0", "123.457", "128.457", "5.000", "45.12", "-32.0",
                                    "80.00", "42.01", "79.99", "42.01", "37.99", "43.21", "", "18.3"}));
    // Call numbers count from 1, channels from 0.
    EXPECT_EQ(rows[1].cell(1), QStringLiteral("2"));
    EXPECT_EQ(rows[1].cell(2), QStringLiteral("1"));
    EXPECT_EQ(rows[1].cell(14), QStringLiteral("100.000"));
}

TEST(CallTable, CsvIsTheTablesWithSemicolons) {
    const std::vector<Call> calls = twoCalls();
    const QString csv =
        callTableCsv(QStringLiteral("night; meadow.wav"), std::span(calls).first(1), Language::En);
    const QStringList lines = csv.split(QStringLiteral("\r\n"));
    // Header and one row: a line break after the last row would add a third, empty piece.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("File;Call;Channel;Start (ms);End (ms);Duration (ms);")));
    // A name holding the separator is quoted.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"night; meadow.wav\";1;0;123.457;")));
    // Without calls the header is still written.
    EXPECT_TRUE(callTableCsv(QStringLiteral("a.wav"), {}, Language::En).startsWith(QStringLiteral("File;")));
}

} // namespace
