/*
 * Runs the calls command on single generated recordings and checks the table it prints, its JSON
 * form and its output file. The sweeps have known times and frequencies, so the measured values
 * can be compared with what was synthesized. The helpers write the samples as WAV files at a
 * chosen rate, optionally declare a time expansion in them, and parse the printed table. The other
 * tests vary the search options and collect refusals.
 */
#include "audio/WavCodec.h"
#include "calls/CallTable.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/SyntheticCalls.h"
#include "support/WavBytes.h"
#include "support/test_paths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace kolibra;
using namespace kolibra::test;

namespace {

// Twelve sweeps from 80 to 35 kHz, 4 ms long, 100 ms apart, from 50 ms on.
SyntheticRecording sweeps() {
    SyntheticRecording recording;
    recording.duration = 1.3;
    for (int i = 0; i < 12; ++i) {
        SyntheticCall call;
        call.shape = CallShape::HyperbolicFm;
        // The last sweep starts at 0.05 + 1.1 = 1.15 s and ends at 1.154 s, inside the 1.3 s of
        // the recording.
        call.start = 0.05 + 0.1 * i;
        call.duration = 0.004;
        call.startFrequency = 80'000;
        call.endFrequency = 35'000;
        call.snrDb = 25;
        recording.calls.push_back(call);
    }
    return recording;
}

/** Writes channels of the same length as a 16-bit WAV file declared at `rate`. */
QString writeRecording(const QString& path, const std::vector<std::vector<float>>& channels, quint32 rate) {
    SampleChannels arrays;
    for (const auto& channel : channels) {
        arrays.emplace_back(channel);
    }
    // The rate is only declared, the samples are not resampled: the same samples at 38,400 instead
    // of 384,000 play ten times slower.
    const auto bytes = encodeWavPcm16(arrays, rate);
    QFile file(path);
    // A fatal assertion cannot be used in a function that returns a value. The order of the
    // conditions matters, as `bytes` must be known to hold something before it is read.
    EXPECT_TRUE(bytes && file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size());
    return path;
}

/** The same file with a GUANO chunk before its samples that declares `factor` as its time expansion. */
QString declareTimeExpansion(const QString& path, const char* factor) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes.insert(bytes.indexOf("data"),
                 chunk("guan", QByteArray("GUANO|Version: 1.0\nTE: ") + factor + '\n'));
    // The RIFF size counts everything after its own field, so it has to grow with the inserted
    // chunk.
    bytes.replace(4, 4, le32(std::uint32_t(bytes.size() - 8)));
    // Reading has moved the position to the end, and cutting the file does not bring it back.
    // Without the seek, the new content would start behind a gap.
    EXPECT_TRUE(file.resize(0) && file.seek(0) && file.write(bytes) == bytes.size());
    return path;
}

QStringList calls(const QString& file, QStringList options = {}) {
    return QStringList{QStringLiteral("calls"), file} + options;
}

/** The data rows of the CSV on standard output (its last line ends with CR LF too). */
QList<QStringList> csvRows(const QByteArray& out) {
    QList<QStringList> rows;
    // Empty parts are kept on purpose: the last one must be empty, which proves the closing line
    // end.
    const QStringList lines = QString::fromUtf8(out).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), callTableHeaders(Language::En).join(u';'));
    EXPECT_EQ(lines.back(), QString());
    // Leaves out the header and the empty last part. Output with 12 calls splits into 14 parts, of
    // which 1 to 12 are rows; without calls there are two parts and no row.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        rows.append(lines[i].split(u';'));
    }
    return rows;
}

// The two files differ in their declared rate by a factor of 10, yet must give the same real times
// and frequencies. The second has no metadata, so the command has to conclude from the low rate
// that it is time-expanded.
TEST(CallsCommand, ListsTheCallsOfARecordingAsTheWindowExportsThem) {
    const QString dir = scratchDir(QStringLiteral("calls"));
    const SyntheticRecording recording = sweeps();
    const std::vector<float> samples = synthesize(recording);
    // The same samples as a real-time file and as a time-expansion detector stores them.
    for (const auto& [name, rate] :
         {std::pair{"pass-384k.wav", 384'000u}, std::pair{"pass-te-38k4.wav", 38'400u}}) {
        SCOPED_TRACE(name);
        const QString file = writeRecording(dir + u'/' + QLatin1String(name), {samples}, rate);
        const ProcessOutcome csv = runCli(calls(file));
        ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
        EXPECT_TRUE(csv.err.isEmpty());
        const QList<QStringList> rows = csvRows(csv.out);
        ASSERT_EQ(rows.size(), qsizetype(recording.calls.size()));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i][0], QLatin1String(name));
            EXPECT_EQ(rows[i][1], QString::number(i + 1));
            // Compares milliseconds with the synthesized start in seconds: the second sweep, at
            // 0.15 s, is expected at 150 ms.
            EXPECT_NEAR(rows[i][3].toDouble(), 1000 * recording.calls[std::size_t(i)].start, 0.5);
            EXPECT_NEAR(rows[i][11].toDouble(), 35, 2) << "end frequency, kHz";
        }

        const ProcessOutcome json = runCli(calls(file, {QStringLiteral("--json")}));
        ASSERT_EQ(json.status, 0) << json.err.toStdString();
        // One JSON object stands on each line; trimming takes off the final line end, which would
        // otherwise count as another line.
        const QList<QByteArray> lines = json.out.trimmed().split('\n');
        ASSERT_EQ(lines.size(), rows.size());
        const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
        EXPECT_EQ(first.keys().size(), qsizetype(callColumns().size()));
        EXPECT_EQ(first.value(QStringLiteral("file")).toString(), QLatin1String(name));
        EXPECT_EQ(first.value(QStringLiteral("call")).toInt(), 1);
        // The first call has no predecessor. Its key is still written with a null value: a missing
        // key would be undefined, not null, and the key count above would be short.
        EXPECT_TRUE(first.value(QStringLiteral("intervalMs")).isNull());
        const QJsonObject second = QJsonDocument::fromJson(lines[1]).object();
        // Measured from start to start. The pause between two sweeps is 4 ms shorter, which the
        // tolerance of 0.5 would not accept.
        EXPECT_NEAR(second.value(QStringLiteral("intervalMs")).toDouble(), 100, 0.5);
        EXPECT_EQ(second.value(QStringLiteral("startMs")).toDouble(), rows[1][3].toDouble());

        // Into a file: the same rows, and a summary on standard output.
        const QString output = dir + QStringLiteral("/calls.csv");
        const ProcessOutcome written = runCli(calls(file, {QStringLiteral("-o"), output}));
        ASSERT_EQ(written.status, 0) << written.err.toStdString();
        EXPECT_EQ(written.out, QFile::encodeName(output) + ": 12 calls\n");
        // The file holds the same bytes as standard output except for the last line end, which
        // only the console form has.
        EXPECT_EQ(readAll(output) + "\r\n", csv.out);
    }
}

TEST(CallsCommand, OptionsChooseWhatIsSearched) {
    const QString dir = scratchDir(QStringLiteral("options"));
    const SyntheticRecording recording = sweeps();
    const std::vector<float> samples = synthesize(recording);
    // Silence fills channel 0 and the sweeps channel 1, so the number of rows shows which channel
    // was searched.
    const std::vector<float> silence(samples.size(), 0.0f);
    const QString stereo = writeRecording(dir + QStringLiteral("/stereo.wav"), {silence, samples}, 384'000);
    const QString expanded = writeRecording(dir + QStringLiteral("/te.wav"), {samples}, 38'400);
    const QString declaredRealTime =
        declareTimeExpansion(writeRecording(dir + QStringLiteral("/te1.wav"), {samples}, 38'400), "1");
    struct Case {
        QStringList arguments;
        qsizetype rows;
    };
    // The first two cases show that channel 0 is the default and that channel 1 holds all 12
    // calls. The next ones each set one limit the sweeps cannot meet: a band above their 80 kHz, a
    // threshold of 70 dB against a level of 25, and durations that exclude 4 ms. Cases with rows
    // alongside those without show that the options, not the files, empty the table.
    const Case cases[] = {
        {calls(stereo), 0},
        {calls(stereo, {"--channel", "1"}), 12},
        {calls(stereo, {"--channel", "1", "--band", "90-150"}), 0},
        {calls(stereo, {"--channel", "1", "--threshold", "70"}), 0},
        {calls(stereo, {"--channel", "1", "--min-duration", "8"}), 0},
        {calls(stereo, {"--channel", "1", "--max-duration", "2"}), 0},
        // 100 ms apart: a merge gap of 150 ms makes one sound longer than any call.
        {calls(stereo, {"--channel", "1", "--merge-gap", "150"}), 0},
        // Read at its declared rate, the time-expanded file holds nothing above 19.2 kHz.
        {calls(expanded, {"--expansion", "1"}), 0},
        {calls(expanded, {"--expansion", "10"}), 12},
        // The recorder's own word on time expansion wins over the rate's rule, and the option over both.
        {calls(declaredRealTime), 0},
        {calls(declaredRealTime, {"--expansion", "10"}), 12},
    };
    for (const Case& c : cases) {
        const ProcessOutcome r = runCli(c.arguments);
        const std::string call = c.arguments.join(u' ').toStdString();
        // Finding no calls is a success, and the table then still has its header, which `csvRows`
        // checks.
        ASSERT_EQ(r.status, 0) << call << r.err.toStdString();
        EXPECT_EQ(csvRows(r.out).size(), c.rows) << call;
    }
}

TEST(CallsCommand, RefusesWrongArgumentsAndWritesNothingOnFailure) {
    const QString dir = scratchDir(QStringLiteral("refusals"));
    const QString file = writeRecording(dir + QStringLiteral("/rec.wav"), {synthesize(sweeps())}, 384'000);
    const QString output = dir + QStringLiteral("/out.csv");
    struct Case {
        QStringList arguments;
        int status;
        const char* message;
    };
    // Status 2 is for values refused by themselves or in combination, such as a band from 60 down
    // to 20; status 1 is for a valid command that fails on the file. Naming the recording itself
    // as output is refused by its extension, so it is not overwritten.
    const Case cases[] = {
        {{QStringLiteral("calls")}, 2, "FILE is required"},
        {calls(file, {"--band", "50"}), 2, "invalid value '50' for --band"},
        {calls(file, {"--band", "60-20"}), 2, "invalid value '60-20' for --band"},
        {calls(file, {"--threshold", "0"}), 2, "invalid value '0' for --threshold"},
        {calls(file, {"--merge-gap", "-1"}), 2, "invalid value '-1' for --merge-gap"},
        {calls(file, {"--min-duration", "5", "--max-duration", "2"}), 2, "minimum duration"},
        {calls(file, {"--expansion", "0.5"}), 2, "invalid value '0.5' for --expansion"},
        {calls(file, {"--frequency", "3"}), 2, "unknown option --frequency"},
        {calls(file, {"--channel", "1", "-o", output}), 1, "the file has 1 channel(s)"},
        {calls(dir + QStringLiteral("/missing.wav"), {"-o", output}), 1, "missing.wav"},
        {calls(file, {"-o", file}), 2, "the output must end in .csv or .txt"},
        {calls(file, {"--json", "-o", output}), 2, "the output must end in .json or .jsonl"},
    };
    for (const Case& c : cases) {
        const ProcessOutcome r = runCli(c.arguments);
        const std::string call = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(r.status, c.status) << call;
        EXPECT_TRUE(r.err.contains(c.message)) << call << "\n" << r.err.toStdString();
        // Nothing may reach standard output on failure, so a program reading it does not take an
        // error or half a table for data.
        EXPECT_TRUE(r.out.isEmpty()) << call;
        EXPECT_FALSE(QFile::exists(output)) << call;
    }
}

} // namespace
