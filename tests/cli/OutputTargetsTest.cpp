/*
 * Runs the command-line program as a child process in one scratch directory and checks that a
 * refused or failed write leaves that directory unchanged. The setup makes a recording, several
 * other names for it and three earlier results, then lists the directory. A table pairs arguments
 * with the expected status and message, and after each case the files and the listing are compared
 * with that starting state. The runs that must succeed come last, because they replace the earlier
 * results the table relies on.
 */
#include "audio/WavCodec.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace kolibra;
using namespace kolibra::test;

namespace {

// Returns void because ASSERT_TRUE needs it; a failure leaves this helper but not the test that
// called it.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
}

// One second of a 1 kHz tone at 8 kHz, mono 16-bit.
QByteArray toneRecording() {
    std::vector<float> samples(8'000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The tone repeats every 8'000 / 1'000 = 8 samples, so sample 2 is the first peak, at 0.5.
        samples[i] = float(0.5 * std::sin(2 * M_PI * 1'000 * double(i) / 8'000));
    }
    return *encodeWavPcm16(SampleChannels{SampleArray(samples)}, 8'000);
}

// The cutoff must stay below half the sample rate, which is 4000 Hz for the 8 kHz recording.
QStringList filterTo(const QString& input, const QString& output) {
    return {QStringLiteral("filter"),   input,
            QStringLiteral("-o"),       output,
            QStringLiteral("--kind"),   QStringLiteral("lowpass"),
            QStringLiteral("--family"), QStringLiteral("butterworth"),
            QStringLiteral("--order"),  QStringLiteral("4"),
            QStringLiteral("--cutoff"), QStringLiteral("2000")};
}

// Every command that writes a file refuses an output that would replace its input or that its
// extension does not describe, and on a full disk names the reason and the path and leaves the
// recording, any earlier output and no temporary file behind.
TEST(OutputTargets, RefusalsAndFullDisksLeaveTheFilesAsTheyWere) {
    const QString dir = scratchDir(QStringLiteral("targets"));
    const QString input = dir + QStringLiteral("/rec.wav");
    const QByteArray recording = toneRecording();
    writeAll(input, recording);
    // Other names of the recording: through a link, a second hard link, a path with a detour.
    ASSERT_TRUE(QFile::link(input, dir + QStringLiteral("/link.png")));
    // Each link carries an extension that some command accepts, so the run gets past the extension
    // check and reaches the comparison with the input.
    ASSERT_TRUE(QFile::link(input, dir + QStringLiteral("/link.wav")));
    ASSERT_TRUE(QFile::link(input, dir + QStringLiteral("/link.csv")));
    // A hard link has no target to resolve: its path differs from the input's in every form, and
    // just the file's identity on disk tells that both are one file.
    ASSERT_EQ(::link(QFile::encodeName(input).constData(), QFile::encodeName(dir + "/hard.png").constData()),
              0);
    ASSERT_EQ(::link(QFile::encodeName(input).constData(), QFile::encodeName(dir + "/hard.wav").constData()),
              0);
    // The earlier result a failed write must leave as it was.
    const QByteArray earlier("an earlier result");
    for (const char* name : {"/full.png", "/full.wav", "/full.csv"}) {
        writeAll(dir + QLatin1String(name), earlier);
    }
    // Taken after the whole setup, so it holds nine names. Hidden and System widen the listing, so
    // that a leftover temporary file whose name starts with a dot would show up as well.
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden);

    const auto spectrogramTo = [&](const QString& output) {
        return QStringList{QStringLiteral("spectrogram"), input, QStringLiteral("-o"), output};
    };
    const auto exportTo = [&](const QString& output) {
        return QStringList{
            QStringLiteral("export"), input, QStringLiteral("-o"), output, "--width", "600", "--height",
            QStringLiteral("300")};
    };
    const auto callsTo = [&](const QString& output) {
        return QStringList{QStringLiteral("calls"), input, QStringLiteral("-o"), output};
    };
    struct Case {
        QStringList arguments;
        int status;
        QString message;
        // Empty means a run without a limit. A limit has to be smaller than the finished output,
        // or the write would succeed and the case would prove nothing.
        std::optional<rlim_t> diskBytes = {};
    };
    const QString isInput = QStringLiteral(" is the input file");
    // Status 2 stands for a refused extension, status 1 for a failure found later. The extension
    // is judged first: spectrogramTo(input) names the input itself and still gets 2. "File too
    // large" is the system's text for EFBIG, the error for writing past a file size limit.
    const Case cases[] = {
        {spectrogramTo(input), 2, QStringLiteral("the output must end in a picture extension")},
        {spectrogramTo(dir + "/out.txt"), 2, QStringLiteral("the output must end in a picture extension")},
        {spectrogramTo(dir + "/out"), 2, QStringLiteral("the output must end in a picture extension")},
        {spectrogramTo(dir + "/link.png"), 1, dir + "/link.png" + isInput},
        {spectrogramTo(dir + "/hard.png"), 1, dir + "/hard.png" + isInput},
        {spectrogramTo(dir + "/full.png"), 1, "cannot write " + dir + "/full.png: File too large", 512},
        {exportTo(dir + "/link.png"), 1, dir + "/link.png" + isInput},
        {exportTo(dir + "/hard.png"), 1, dir + "/hard.png" + isInput},
        {exportTo(dir + "/full.png"), 1, "cannot write " + dir + "/full.png: File too large", 512},
        {filterTo(input, input), 1, input + isInput},
        {filterTo(input, dir + "/./rec.wav"), 1, dir + "/./rec.wav" + isInput},
        {filterTo(input, dir + "/link.wav"), 1, dir + "/link.wav" + isInput},
        {filterTo(input, dir + "/hard.wav"), 1, dir + "/hard.wav" + isInput},
        {filterTo(input, dir + "/x.png"), 2, QStringLiteral("the output must end in .wav")},
        {filterTo(input, dir + "/full.wav"), 1, "cannot write " + dir + "/full.wav: File too large", 512},
        {callsTo(dir + "/x.png"), 2, QStringLiteral("the output must end in .csv or .txt")},
        {callsTo(dir + "/link.wav"), 2, QStringLiteral("the output must end in .csv or .txt")},
        {callsTo(dir + "/link.csv"), 1, dir + "/link.csv" + isInput},
        {callsTo(dir + "/full.csv"), 1, "cannot write " + dir + "/full.csv: File too large", 100},
    };
    for (const Case& c : cases) {
        const std::string call = c.arguments.join(u' ').toStdString();
        const ProcessOutcome r =
            c.diskBytes ? runCliOnFullDisk(c.arguments, *c.diskBytes) : runCli(c.arguments);
        EXPECT_EQ(r.status, c.status) << call;
        EXPECT_TRUE(QString::fromLocal8Bit(r.err).contains(c.message)) << call << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << call;
        // Compared inside EXPECT_TRUE, so a failure does not print some 16,000 bytes of samples.
        EXPECT_TRUE(readAll(input) == recording) << call;
        EXPECT_EQ(readAll(dir + "/full.png"), earlier) << call;
        EXPECT_EQ(readAll(dir + "/full.wav"), earlier) << call;
        EXPECT_EQ(readAll(dir + "/full.csv"), earlier) << call;
        // Catches a temporary file left behind as well as a link that was removed.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden), entries) << call;
    }
    // The same outputs with room on the disk are written.
    for (const QStringList& arguments : {spectrogramTo(dir + "/full.png"), exportTo(dir + "/full.png"),
                                         filterTo(input, dir + "/full.wav")}) {
        const ProcessOutcome r = runCli(arguments);
        EXPECT_EQ(r.status, 0) << arguments.join(u' ').toStdString() << r.err.toStdString();
    }
    // The earlier text starts with "an", so these signatures prove that the content was replaced.
    // The picture checked is the one from export, which ran after spectrogram on the same path.
    EXPECT_TRUE(readAll(dir + "/full.png").startsWith("\x89PNG"));
    EXPECT_TRUE(readAll(dir + "/full.wav").startsWith("RIFF"));
    // Replacing a file adds no name, so the listing from the setup still holds.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden), entries);
}

} // namespace
