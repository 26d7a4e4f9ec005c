/*
 * Runs the export command of kolibra-cli as a separate process and judges it by its exit status,
 * its two output streams and the files it leaves. The tests that look at status and text go
 * through exportCommand, while the memory test goes through peakMemoryMiB, which starts the same
 * program under a measuring one. Each test that writes files asks for a scratch folder under a
 * name of its own. Status 0 means success, 2 a request wrong in its arguments alone, and 1 one
 * that the recording cannot satisfy.
 */
#include "audio/WavCodec.h"
#include "support/ChildProcess.h"
#include "support/test_paths.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>
#include <vector>

using namespace kolibra::test;

namespace {

// Puts the subcommand in front, so callers list only what follows it. peakMemoryMiB does not do
// this: its caller passes "export" itself.
ProcessOutcome exportCommand(const QStringList& arguments) {
    return runCli(QStringList{QStringLiteral("export")} + arguments);
}

QString example(const char* name) {
    return sourceDir() + QStringLiteral("/assets/examples/") + QString::fromLatin1(name);
}

TEST(ExportCommand, HelpGoesToStandardOutput) {
    const ProcessOutcome r = exportCommand({QStringLiteral("--help")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.startsWith("usage: kolibra-cli export"));
}

TEST(ExportCommand, ComposesTheGraphsAtTheAskedSizeInEachFormat) {
    const QString dir = scratchDir(QStringLiteral("export-formats"));
    for (const char* format : {"png", "jpg", "svg"}) {
        const QString out = dir + QStringLiteral("/bats.") + QString::fromLatin1(format);
        const ProcessOutcome r =
            exportCommand({example("bats-384k.wav"), QStringLiteral("-o"), out, QStringLiteral("--width"),
                           QStringLiteral("720"), QStringLiteral("--height"), QStringLiteral("336")});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        // The recording is mono and no graphs are named, so the two panels are two graphs of one
        // channel.
        EXPECT_TRUE(r.out.contains("720 x 336, 2 panels")) << r.out.toStdString();
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // An SVG is checked as text: the root element must open the file, and both panels together
        // embed a single PNG. The other formats are decoded, so the size comes from the pixels;
        // undecodable bytes give a null image of size 0 x 0 and fail too.
        if (QByteArray(format) == "svg") {
            EXPECT_TRUE(bytes.startsWith("<svg "));
            EXPECT_EQ(bytes.count("data:image/png;base64,"), 1);
        } else {
            EXPECT_EQ(QImage::fromData(bytes).size(), QSize(720, 336)) << format;
        }
    }
}

TEST(ExportCommand, GraphsAndChannelsChooseThePanels) {
    const QString out = scratchDir(QStringLiteral("export-panels")) + QStringLiteral("/wave.png");
    const ProcessOutcome r =
        exportCommand({example("bats-384k.wav"), QStringLiteral("-o"), out, QStringLiteral("--graphs"),
                       QStringLiteral("oscillogram"), QStringLiteral("--channels"), QStringLiteral("left"),
                       QStringLiteral("--start"), QStringLiteral("0.5"), QStringLiteral("--end"),
                       QStringLiteral("1"), QStringLiteral("--no-title")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // One graph times one channel makes one panel. No size is passed here, so 3000 x 1400 is the
    // default.
    EXPECT_TRUE(r.out.contains("3000 x 1400, 1 panels")) << r.out.toStdString();
}

TEST(ExportCommand, RefusesBadRequestsAndWritesNothing) {
    const QString dir = scratchDir(QStringLiteral("export-refused"));
    const struct {
        QStringList arguments;
        int status;
    } cases[] = {
        {{example("bats-384k.wav"), QStringLiteral("-o"), dir + QStringLiteral("/out.gif")}, 2},
        {{example("bats-384k.wav"), QStringLiteral("-o"), dir + QStringLiteral("/out.png"),
          QStringLiteral("--graphs"), QStringLiteral("table")},
         2},
        {{example("bats-384k.wav"), QStringLiteral("-o"), dir + QStringLiteral("/out.png"),
          QStringLiteral("--width"), QStringLiteral("0")},
         2},
        {{example("bats-384k.wav"), QStringLiteral("-o"), dir + QStringLiteral("/out.png"),
          QStringLiteral("--channels"), QStringLiteral("right")},
         1}, // a mono recording has no right channel
        {{dir + QStringLiteral("/missing.wav"), QStringLiteral("-o"), dir + QStringLiteral("/out.png")}, 1},
        {{example("bats-384k.wav"), QStringLiteral("-o"), dir + QStringLiteral("/out.png"),
          QStringLiteral("--start"), QStringLiteral("100")},
         1}, // past the end: nothing to draw
    };
    // The cases share one folder, so a file wrongly written by one also fails the checks of those
    // after it.
    for (const auto& c : cases) {
        const ProcessOutcome r = exportCommand(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments.join(QStringLiteral(" ")).toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/out.png")));
        EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/out.gif")));
    }
}

// Runs kolibra-cli and answers the most memory it held at once (its peak resident size), in MiB; -1
// when it did not succeed. It is started by a small measuring program, so that the size of this test
// process does not count. The sanitizers' quarantine of freed blocks is turned off, so that what is
// measured is what the program keeps.
long peakMemoryMiB(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This replaces any inherited value, so detect_leaks=0 has to be repeated: a leak report would
    // end the child with a failure status and turn the result into -1.
    environment.insert(
        QStringLiteral("ASAN_OPTIONS"),
        QStringLiteral("detect_leaks=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KOLIBRA_PEAK_MEMORY), QStringList{QStringLiteral(KOLIBRA_CLI)} + arguments);
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return -1;
    }
    // The measuring program prints KiB, so 204800 becomes 200. The division rounds down, and text
    // that is not a number gives 0.
    return process.readAllStandardOutput().trimmed().toLong() / 1024;
}

TEST(ExportCommand, LongFilesAreComposedInBoundedMemory) {
    // A mono 16-bit recording of 60 million samples (120 MB, 156 s at 384 kHz), declared over a
    // sparse file: holding the view's samples and every tile at once takes more than 350 MiB.
    const QString dir = scratchDir(QStringLiteral("export-long"));
    const QString wav = dir + QStringLiteral("/long.wav");
    constexpr std::uint64_t frames = 60'000'000;
    {
        // The inner scope closes the file, flushing the header, before the child process opens it.
        QFile file(wav);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const auto header = kolibra::wavPcm16Header(frames, 1, 384'000);
        ASSERT_TRUE(header.ok());
        ASSERT_EQ(file.write(*header), 44);
        // One mono 16-bit frame takes 2 bytes, so the length is 44 + 120,000,000 bytes, matching
        // what the header declares.
        ASSERT_TRUE(file.resize(qint64(44 + 2 * frames)));
    }
    const long peak =
        peakMemoryMiB({QStringLiteral("export"), wav, QStringLiteral("-o"), dir + QStringLiteral("/long.png"),
                       QStringLiteral("--width"), QStringLiteral("1200"), QStringLiteral("--height"),
                       QStringLiteral("600")});
    // Needed before the upper bound, which a failed run's -1 would pass.
    ASSERT_GT(peak, 0) << "the export failed";
    EXPECT_LT(peak, 200) << "MiB";
    EXPECT_EQ(QImage(dir + QStringLiteral("/long.png")).size(), QSize(1200, 600));
}

} // namespace
