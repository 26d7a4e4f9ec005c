/*
 * Runs the spectrum command as a child process, parses the CSV it prints into points, and checks
 * them in three ways: against known peaks of the example recording, against the same samples
 * declared at another rate, and against computePowerSpectrum called directly on samples held in
 * memory. The spectrum() helper does the running and parsing for each test, and strongest() finds
 * the peak within a band. Rows that do not parse are skipped, so the tests check the number of
 * points before they compare values.
 */
#include "support/ChildProcess.h"
#include "support/WavBytes.h"
#include "support/test_paths.h"
#include "views/spectral/PowerSpectrum.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace kolibra;
using namespace kolibra::test;

namespace {

struct Spectrum {
    // Stays -1 until a run has filled it in, so an unset result cannot pass for success.
    int status = -1;
    std::vector<PowerSpectrumPoint> points;
    QString error;
};

Spectrum spectrum(const QStringList& arguments) {
    const ProcessOutcome run = runCli(QStringList{QStringLiteral("spectrum")} + arguments);
    Spectrum result;
    result.status = run.status;
    result.error = QString::fromLocal8Bit(run.err);
    const QList<QByteArray> lines = run.out.split('\n');
    // The header is expected on success alone; a refused run prints its message to standard error.
    if (result.status == 0) {
        EXPECT_EQ(lines.value(0), "frequency,decibels");
    }
    // Starts after the header. Rows are collected whatever the status, which lets the refusal test
    // prove that none were printed.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(',');
        // The line break at the end of the output leaves an empty last piece, which has one field
        // and is passed over here.
        if (fields.size() == 2) {
            result.points.push_back({fields[0].toDouble(), fields[1].toDouble()});
        }
    }
    return result;
}

QString example(const char* name) {
    return sourceDir() + QStringLiteral("/assets/examples/") + QLatin1String(name);
}

/** The strongest point with a frequency in [low, high]. */
PowerSpectrumPoint strongest(const std::vector<PowerSpectrumPoint>& points, double low, double high) {
    // Any real level beats -1e9. A band without points returns frequency 0, which then fails the
    // caller's check of the peak.
    PowerSpectrumPoint best{0.0, -1e9};
    for (const auto& point : points) {
        if (point.frequency >= low && point.frequency <= high && point.decibels > best.decibels) {
            best = point;
        }
    }
    return best;
}

// The example holds a pipistrelle-like pass ending near 45 kHz, a Myotis-like sweep and a
// noctule-like call near 20 kHz.
TEST(SpectrumCommand, ShowsTheCallsOfTheExampleRecording) {
    const Spectrum whole = spectrum({example("bats-384k.wav")});
    ASSERT_EQ(whole.status, 0) << whole.error.toStdString();
    // Half of an FFT of 512, the size used when none is given; the point at half the sample rate
    // is not printed.
    ASSERT_EQ(whole.points.size(), 256u);
    for (std::size_t k = 0; k < whole.points.size(); ++k) {
        // The step is 384,000 / 512 = 750 Hz. Its multiples are whole numbers that a double holds
        // exactly, so plain equality is right.
        ASSERT_EQ(whole.points[k].frequency, 750.0 * static_cast<double>(k));
    }
    // With steps of 750 Hz, the tolerance admits the points at 19,500, 20,250 and 21,000 Hz.
    EXPECT_NEAR(strongest(whole.points, 15'000, 30'000).frequency, 20'500, 1'000);
    EXPECT_NEAR(strongest(whole.points, 35'000, 60'000).frequency, 45'500, 1'000);

    // Before 0.40 s only the pipistrelle pass calls: its peak stands out and nothing near 20 kHz does.
    const Spectrum early =
        spectrum({example("bats-384k.wav"), QStringLiteral("--start"), QStringLiteral("0.05"),
                  QStringLiteral("--end"), QStringLiteral("0.4"), QStringLiteral("--fft"),
                  QStringLiteral("1024"), QStringLiteral("--window"), QStringLiteral("blackman")});
    ASSERT_EQ(early.status, 0) << early.error.toStdString();
    // An FFT of 1024 gives 512 points, 375 Hz apart.
    ASSERT_EQ(early.points.size(), 512u);
    const auto pipistrelle = strongest(early.points, 35'000, 60'000);
    EXPECT_NEAR(pipistrelle.frequency, 45'500, 1'000);
    // 3 dB is about twice the power.
    EXPECT_GT(pipistrelle.decibels - strongest(early.points, 15'000, 30'000).decibels, 3.0);
}

// The same samples declared at a tenth of the rate: the same levels at a tenth of the frequencies.
TEST(SpectrumCommand, FrequenciesFollowTheDeclaredRate) {
    // Naming channel 0 changes nothing for a mono file, where the average over the channels is
    // that channel. The comparison thus also covers the option.
    const Spectrum real =
        spectrum({example("bats-384k.wav"), QStringLiteral("--channel"), QStringLiteral("0")});
    const Spectrum expanded = spectrum({example("bats-te10-38k4.wav")});
    ASSERT_EQ(real.status, 0) << real.error.toStdString();
    ASSERT_EQ(expanded.status, 0) << expanded.error.toStdString();
    ASSERT_EQ(real.points.size(), expanded.points.size());
    for (std::size_t k = 0; k < real.points.size(); ++k) {
        EXPECT_DOUBLE_EQ(expanded.points[k].frequency * 10.0, real.points[k].frequency);
        // Exact equality is meant: the rate must affect the frequencies alone and not the levels.
        EXPECT_EQ(expanded.points[k].decibels, real.points[k].decibels);
    }
}

// A file longer than one read: every piece reaches the spectrum, channels alone or averaged.
TEST(SpectrumCommand, ReadsLongFilesInPieces) {
    // 41 seconds at 50 kHz. The last 50,000 frames, one second, lie beyond the first 2,000,000.
    constexpr std::size_t frames = 2'050'000;
    constexpr double rate = 50'000.0;
    std::vector<std::int16_t> interleaved(2 * frames);
    std::vector<float> left(frames), right(frames), mean(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The right channel only sounds in the second piece.
        const auto a =
            static_cast<std::int16_t>(std::lround(8000.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * t)));
        // If the second piece were lost, the right channel would be silent and the 7 kHz peak
        // missing, so the comparison with the expected levels would fail.
        const auto b = static_cast<std::int16_t>(
            i >= 2'000'000 ? std::lround(16000.0 * std::sin(2.0 * std::numbers::pi * 7000.0 * t)) : 0);
        interleaved[2 * i] = a;
        interleaved[2 * i + 1] = b;
        // The expected values start from the rounded 16-bit numbers, not from the sine itself, so
        // they carry the same rounding as the file.
        left[i] = static_cast<float>(a) / 32768.0f;
        right[i] = static_cast<float>(b) / 32768.0f;
        mean[i] = static_cast<float>((static_cast<double>(left[i]) + right[i]) / 2.0);
    }
    const QString path = scratchDir(QStringLiteral("spectrum")) + QStringLiteral("/long.wav");
    {
        // The inner scope closes the file, which flushes it before the child process opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pcm16Wav(2, static_cast<std::uint32_t>(rate), interleaved));
    }

    // Without --channel the command averages the channels, so that case is compared with the mean.
    const struct {
        QStringList arguments;
        std::vector<float>* samples;
    } cases[] = {{{}, &mean}, {{QStringLiteral("--channel"), QStringLiteral("1")}, &right}};
    for (const auto& c : cases) {
        PowerSpectrumRequest request;
        request.samples = *c.samples;
        request.sampleRate = rate;
        request.fftSize = 256;
        request.windowKind = QStringLiteral("hamming");
        // The reference is computed from the whole signal in one call, so a gap or an overlap
        // between the pieces read by the command would show as a difference.
        const auto expected = computePowerSpectrum(request);

        const Spectrum actual = spectrum(QStringList{path, QStringLiteral("--fft"), QStringLiteral("256"),
                                                     QStringLiteral("--window"), QStringLiteral("hamming")} +
                                         c.arguments);
        ASSERT_EQ(actual.status, 0) << actual.error.toStdString();
        ASSERT_EQ(actual.points.size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            // The step is 50,000 / 256 = 195.3125 Hz, which has an exact binary value and a short
            // decimal form, so nothing is lost in the CSV.
            ASSERT_DOUBLE_EQ(actual.points[k].frequency, expected[k].frequency);
            // Just above 5e-5, the largest error that rounding to four decimals can make.
            ASSERT_NEAR(actual.points[k].decibels, expected[k].decibels, 6e-5) << k;
        }
    }
}

TEST(SpectrumCommand, RejectsBadArguments) {
    const QString file = example("bats-384k.wav");
    // A leading dash does not turn a value into an option: -1 after --start is reported as a bad
    // value. Status 1 marks what is refused because of the file, such as a missing channel, a
    // range beyond its end or its extension.
    const struct {
        QStringList arguments;
        int status;
        const char* message;
    } cases[] = {
        {{}, 2, "usage"},
        // A refused value is named with its option, above the usage.
        {{file, QStringLiteral("--fft"), QStringLiteral("500")}, 2, "invalid value '500' for --fft"},
        {{file, QStringLiteral("--window"), QStringLiteral("triangle")},
         2,
         "invalid value 'triangle' for --window"},
        {{file, QStringLiteral("--start"), QStringLiteral("1")}, 2, "--start and --end go together"},
        {{file, QStringLiteral("--start"), QStringLiteral("2"), QStringLiteral("--end"), QStringLiteral("1")},
         2,
         "--start must come before --end"},
        {{file, QStringLiteral("--start"), QStringLiteral("-1"), QStringLiteral("--end"),
          QStringLiteral("1")},
         2,
         "invalid value '-1' for --start"},
        {{file, QStringLiteral("--start"), QStringLiteral("0"), QStringLiteral("--end"),
          QStringLiteral("-0.5")},
         2,
         "invalid value '-0.5' for --end"},
        {{file, QStringLiteral("--channel"), QStringLiteral("-1")}, 2, "invalid value '-1' for --channel"},
        {{file, QStringLiteral("--bins"), QStringLiteral("4")}, 2, "unknown option --bins"},
        {{file, QStringLiteral("--fft")}, 2, "--fft needs a value"},
        {{file, QStringLiteral("--channel"), QStringLiteral("1")}, 1, "The file has no channel 1."},
        {{file, QStringLiteral("--start"), QStringLiteral("5"), QStringLiteral("--end"), QStringLiteral("6")},
         1,
         "The range lies outside the file."},
        {{sourceDir() + QStringLiteral("/README.md")}, 1, "The file must use the .wav extension."},
    };
    for (const auto& c : cases) {
        const Spectrum result = spectrum(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(result.error.contains(QLatin1String(c.message))) << result.error.toStdString();
        // Works in both directions: the usage must appear with status 2 and must be absent with
        // status 1, where the arguments themselves were well formed.
        EXPECT_EQ(result.error.contains(u"usage"), c.status == 2) << result.error.toStdString();
        EXPECT_TRUE(result.points.empty());
    }
}

} // namespace
