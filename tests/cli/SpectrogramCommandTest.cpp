/*
 * Runs the spectrogram command as a child process and judges the pictures it writes by their
 * pixels. One test uses the example recording, others a synthetic tone whose row in the picture
 * can be worked out beforehand. The rest check the progress output and the refusal of bad
 * arguments. The pixel tests confirm the exit status and the image size first, since the row
 * arithmetic holds for that exact height alone.
 */
#include "audio/WavCodec.h"
#include "support/ChildProcess.h"
#include "support/test_paths.h"

#include <QFile>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace kolibra;
using namespace kolibra::test;

namespace {

using Outcome = ProcessOutcome;

Outcome spectrogram(const QStringList& arguments) {
    return runCli(QStringList{QStringLiteral("spectrogram")} + arguments);
}

QString bats() {
    return sourceDir() + QStringLiteral("/assets/examples/bats-384k.wav");
}

// A mono 16-bit file of a steady tone, written for the test.
QString toneFile(const QString& directory, double seconds, std::uint32_t rate, double frequency) {
    // The product is cut to a whole number: 3 s at 8000 Hz give 24,000 samples.
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = float(0.5 * std::sin(2 * M_PI * frequency * double(i) / rate));
    }
    const std::span<const float> channel(samples);
    // The encoder takes a list of channels, so the single channel is wrapped in a span of length
    // one.
    const auto bytes = encodeWavPcm16(std::span(&channel, 1), rate);
    // The name is fixed, so a second call with the same directory would replace the first file.
    const QString path = directory + QStringLiteral("/tone.wav");
    QFile file(path);
    // The test of bytes comes first because the later operands dereference it.
    EXPECT_TRUE(bytes && file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size());
    return path;
}

TEST(SpectrogramCommand, RendersTheExampleAtTheAskedSize) {
    const QString out = scratchDir(QStringLiteral("spectrogram-example")) + QStringLiteral("/bats.png");
    const Outcome r = spectrogram({bats(), QStringLiteral("-o"), out, QStringLiteral("--width"),
                                   QStringLiteral("300"), QStringLiteral("--height"), QStringLiteral("192"),
                                   QStringLiteral("--threshold"), QStringLiteral("-70")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("300 x 192")) << r.out.toStdString();
    const QImage image(out);
    ASSERT_EQ(image.size(), QSize(300, 192));
    // Row y shows 192 kHz x (1 - y/192): above the -70 dB threshold the calls sit between 20 and
    // 120 kHz and nothing reaches the top rows.
    const QRgb silence = qRgb(255, 255, 255);
    int loud = 0;
    for (int x = 0; x < image.width(); ++x) {
        // One row is 1 kHz here, so rows 0 to 39 cover 192 down to 153 kHz.
        for (int y = 0; y < 40; ++y) {
            ASSERT_EQ(image.pixel(x, y), silence) << "column " << x << " row " << y;
        }
        // Rows 72 to 171, which is 120 down to 21 kHz.
        for (int y = 192 - 120; y < 192 - 20; ++y) {
            loud += image.pixel(x, y) != silence ? 1 : 0;
        }
    }
    // The band holds 300 x 100 = 30,000 pixels, so a few specks are not enough, while the bound
    // does not depend on the exact shape of the calls.
    EXPECT_GT(loud, 100);
}

TEST(SpectrogramCommand, ToneLandsOnItsRowWithEveryOption) {
    const QString directory = scratchDir(QStringLiteral("spectrogram-tone"));
    // 1 kHz at 8 kHz: with a 0-4 kHz band over 400 rows the tone sits on row 300.
    const QString wav = toneFile(directory, 3, 8000, 1000);
    const QString out = directory + QStringLiteral("/tone.png");
    // An FFT of 256 at 8 kHz has steps of 31.25 Hz, so 1 kHz falls exactly on step 32 and its peak
    // is not split between two neighbours. The range from 1 to 2 s lies inside the 3 s file, away
    // from both ends.
    const Outcome r = spectrogram({wav,
                                   QStringLiteral("-o"),
                                   out,
                                   QStringLiteral("--width"),
                                   QStringLiteral("50"),
                                   QStringLiteral("--height"),
                                   QStringLiteral("400"),
                                   QStringLiteral("--fft"),
                                   QStringLiteral("256"),
                                   QStringLiteral("--overlap"),
                                   QStringLiteral("50"),
                                   QStringLiteral("--window"),
                                   QStringLiteral("blackman"),
                                   QStringLiteral("--palette"),
                                   QStringLiteral("solar"),
                                   QStringLiteral("--threshold"),
                                   QStringLiteral("-90"),
                                   QStringLiteral("--contrast"),
                                   QStringLiteral("10"),
                                   QStringLiteral("--start"),
                                   QStringLiteral("1"),
                                   QStringLiteral("--end"),
                                   QStringLiteral("2")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage image(out);
    ASSERT_EQ(image.size(), QSize(50, 400));
    // Samples eight columns, 0 to 49, so the first and the last one are both covered.
    for (int x = 0; x < 50; x += 7) {
        // "solar" ends white: the tone is the brightest row of the column, far rows stay dark.
        int brightest = 0;
        for (int y = 1; y < 400; ++y) {
            // The strict comparison keeps the upper row on a tie. A column of one colour would
            // therefore give row 0 and fail the check below.
            if (qGray(image.pixel(x, y)) > qGray(image.pixel(x, brightest))) {
                brightest = y;
            }
        }
        // A row is 4000 / 400 = 10 Hz, so the tolerance is 20 Hz.
        EXPECT_NEAR(brightest, 300, 2) << "column " << x;
        // Row 20 is 4000 x (1 - 20/400) = 3800 Hz, far above the tone.
        EXPECT_LT(qGray(image.pixel(x, 20)), 40) << "column " << x;
    }
}

TEST(SpectrogramCommand, LongFilesShowAProgressBar) {
    const QString directory = scratchDir(QStringLiteral("spectrogram-progress"));
    const QString wav = toneFile(directory, 20, 8000, 500); // ten two-second tiles
    const Outcome r = spectrogram({wav, QStringLiteral("-o"), directory + QStringLiteral("/p.png")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Searched for within the text, because earlier states of the bar may stand before the final
    // one.
    EXPECT_TRUE(r.err.contains("100% 10/10 tiles")) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("10 tiles"));
    // A short file stays quiet.
    const Outcome quiet = spectrogram({bats(), QStringLiteral("-o"), directory + QStringLiteral("/q.png")});
    ASSERT_EQ(quiet.status, 0);
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
}

TEST(SpectrogramCommand, RefusesBadArgumentsAndUnreadableFiles) {
    const QString out = scratchDir(QStringLiteral("spectrogram-errors")) + QStringLiteral("/x.png");
    struct Case {
        QStringList arguments;
        int status;
        const char* message;
    };
    // Status 2 is for arguments that are wrong in themselves, status 1 for those that fail against
    // the file. Channels count from 0, so channel 1 does not exist in this mono recording. A
    // reversed range gives 1 here, while the spectrum command answers it with 2.
    const Case cases[] = {
        {{bats()}, 2, "-o OUT are required"},
        {{bats(), "-o", out, "--fft", "500"}, 2, "--fft"},
        {{bats(), "-o", out, "--overlap", "96"}, 2, "--overlap"},
        {{bats(), "-o", out, "--window", "triangle"}, 2, "--window"},
        {{bats(), "-o", out, "--palette", "rainbow"}, 2, "--palette"},
        {{bats(), "-o", out, "--threshold", "0"}, 2, "--threshold"},
        {{bats(), "-o", out, "--width", "0"}, 2, "--width"},
        {{bats(), "-o", out, "--height", "12x"}, 2, "--height"},
        {{bats(), "-o", out, "--bogus", "1"}, 2, "unknown option --bogus"},
        {{bats(), "-o", out, "--channel", "1"}, 1, "1 channel"},
        {{bats(), "-o", out, "--start", "2", "--end", "1"}, 1, "nothing to draw"},
        {{bats() + ".missing", "-o", out}, 1, "kolibra-cli spectrogram:"},
    };
    for (const Case& c : cases) {
        const Outcome r = spectrogram(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    // The cases that name an output share this path, so one check at the end covers them.
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
