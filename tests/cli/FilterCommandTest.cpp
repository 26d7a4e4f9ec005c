/*
 * Runs kolibra-cli filter on noise made here and compares the 16-bit samples it writes with a
 * reference: sox running the same filter sections, the untouched input, or filterChannels applied
 * to the whole recording in one call. noiseFile and filterArguments prepare a run, and frames
 * reads a result back for comparison sample by sample. The random generators have fixed seeds, so
 * the input is the same on each run. Refused requests are checked by their status, their message
 * and the absence of an output file.
 */
#include "audio/SelectionFilters.h"
#include "audio/WavCodec.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/test_paths.h"

#include <QFile>
#include <QStandardPaths>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace kolibra;
using namespace kolibra::test;

namespace {

constexpr std::uint32_t kRate = 48'000;

// Two seconds of stereo noise with a tone under it (fixed seed), as 16-bit PCM.
QString noiseFile(const QString& directory) {
    // The sum stays within 0.3 + 0.3 = 0.6 of full scale, so encoding does not clip it. The
    // channels draw in turn from one generator and therefore differ, which lets a mix-up of
    // channels show.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<float> left(2 * kRate), right(2 * kRate);
    for (std::size_t i = 0; i < left.size(); ++i) {
        const float tone = float(0.3 * std::sin(2 * M_PI * 440 * double(i) / kRate));
        left[i] = tone + noise(random);
        right[i] = tone + noise(random);
    }
    const auto bytes = encodeWavPcm16(SampleChannels{SampleArray(left), SampleArray(right)}, kRate);
    const QString path = directory + QStringLiteral("/noise.wav");
    QFile file(path);
    // The order of the && chain keeps a failed encode from being dereferenced. ASSERT_TRUE cannot
    // stand here, because it returns without a value and this function has a result. The file is
    // flushed and closed when it goes out of scope at the return, before a child reads it.
    EXPECT_TRUE(bytes && file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size());
    return path;
}

// The 16-bit frames of a file this program or sox wrote: 44-byte header, interleaved.
std::vector<std::int16_t> frames(const QString& path) {
    const QByteArray bytes = readAll(path);
    // Two seconds of stereo give (384,044 - 44) / 2 = 192,000 values. A file shorter than the
    // header gives none, where an unsigned difference would wrap to a huge count. The bytes are
    // then copied as they are, which relies on a little-endian host.
    std::vector<std::int16_t> out(std::size_t(std::max<qsizetype>(0, bytes.size() - 44)) / 2);
    std::memcpy(out.data(), bytes.constData() + 44, out.size() * 2);
    return out;
}

// Builds a complete command with the four filter options, to which callers append a range or a
// channel. Order and cutoff are text, so that values that are not numbers can be passed too.
QStringList filterArguments(const QString& in, const QString& out, const char* kind, const char* family,
                            const char* order, const char* cutoff) {
    return {QStringLiteral("filter"),  in,    QStringLiteral("-o"),       out,
            QStringLiteral("--kind"),  kind,  QStringLiteral("--family"), family,
            QStringLiteral("--order"), order, QStringLiteral("--cutoff"), cutoff};
}

} // namespace

TEST(FilterCommand, MatchesSoxRunningTheSameSections) {
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (sox.isEmpty()) {
        GTEST_SKIP() << "sox is not installed";
    }
    const QString directory = scratchDir(QStringLiteral("filter-sox"));
    const QString in = noiseFile(directory);
    struct Case {
        const char* kind;
        const char* family;
        const char* order;
        QStringList soxEffects; // the same Cookbook sections, in the same order
    };
    // Each section takes two of the order, so order 8 needs four effects in a row at the same
    // cutoff. The Butterworth Q values are 1 / (2 cos(k pi / 2n)) for odd k below the order n:
    // with n = 8, k = 1 gives 1 / (2 x 0.98079) = 0.5098 and k = 7 gives 2.5629.
    const Case cases[] = {
        {"lowpass", "butterworth", "2", {"lowpass", "3000", "0.7071068q"}},
        {"lowpass",
         "butterworth",
         "8",
         {"lowpass", "3000", "0.5097956q", "lowpass", "3000", "0.6013449q", "lowpass", "3000", "0.8999762q",
          "lowpass", "3000", "2.5629154q"}},
        {"highpass", "elliptic", "4", {"highpass", "3000", "0.7306145q", "highpass", "3000", "1.7638584q"}},
    };
    for (const Case& c : cases) {
        const QString ours = directory + QStringLiteral("/ours.wav");
        const QString theirs = directory + QStringLiteral("/theirs.wav");
        // Both output names are used again for each case, so the status checks have to end the
        // test before a file left by the previous case could be compared.
        const ProcessOutcome r = runCli(filterArguments(in, ours, c.kind, c.family, c.order, "3000"));
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        // -D: no dither, so that both programs only round.
        const ProcessOutcome s = runProgram(
            sox, QStringList{QStringLiteral("-D"), in, QStringLiteral("-b"), QStringLiteral("16"), theirs} +
                     c.soxEffects);
        ASSERT_EQ(s.status, 0) << s.err.toStdString();
        const std::vector<std::int16_t> a = frames(ours);
        const std::vector<std::int16_t> b = frames(theirs);
        // Asserted, not just expected, because the loop below indexes b by the size of a.
        ASSERT_EQ(a.size(), b.size());
        int worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        }
        // This program truncates toward zero where sox rounds: at most one step apart.
        EXPECT_LE(worst, 1) << c.kind << " " << c.family << " " << c.order;
    }
}

TEST(FilterCommand, RangeAndChannelLeaveTheRestAlone) {
    const QString directory = scratchDir(QStringLiteral("filter-range"));
    const QString in = noiseFile(directory);
    const QString out = directory + QStringLiteral("/out.wav");
    // Channels count from 0, so 1 is the second. The end falls between samples: 1.00001 s x 48,000
    // = 48,000.48, and rounding it up brings sample 48,000 into the range.
    const ProcessOutcome r =
        runCli(filterArguments(in, out, "highpass", "butterworth", "4", "30000") +
               QStringList{QStringLiteral("--start"), QStringLiteral("0.5"), QStringLiteral("--end"),
                           QStringLiteral("1.00001"), QStringLiteral("--channel"), QStringLiteral("1")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // 30 kHz at 48 kHz is used as 23,999 Hz; the range runs from sample 24,000 to the ceiling, 48,001.
    EXPECT_TRUE(r.out.contains("at 23999 Hz, samples 24000 to 48001")) << r.out.toStdString();
    const std::vector<std::int16_t> before = frames(in);
    const std::vector<std::int16_t> after = frames(out);
    ASSERT_EQ(after.size(), before.size());
    int changedInside = 0;
    for (std::size_t frame = 0; frame < before.size() / 2; ++frame) {
        // The end is exclusive, so 48,001 - 24,000 = 24,001 frames may change, and those in one
        // channel only.
        const bool inside = frame >= 24'000 && frame < 48'001;
        for (std::size_t channel = 0; channel < 2; ++channel) {
            const int was = before[2 * frame + channel];
            const int is = after[2 * frame + channel];
            if (inside && channel == 1) {
                // The noise alone reaches about 9,800 of 32,768, so losing it moves most samples
                // by far more than 200. Samples that were near zero to begin with may move less,
                // which is why the test asks for more than 20,000 of the 24,001 and not for all.
                changedInside += std::abs(is - was) > 200 ? 1 : 0;
            } else {
                // Written again at 16 bits: exactly the sample that was read.
                ASSERT_EQ(is, was) << "frame " << frame << " channel " << channel;
            }
        }
    }
    // A high-pass just below Nyquist removes nearly everything from the filtered part.
    EXPECT_GT(changedInside, 20'000);
}

TEST(FilterCommand, BadArgumentsAndFilesWriteNothing) {
    const QString directory = scratchDir(QStringLiteral("filter-errors"));
    const QString in = noiseFile(directory);
    const QString out = directory + QStringLiteral("/out.wav");
    const QString missing = directory + QStringLiteral("/missing.wav");
    struct Case {
        QStringList arguments;
        int status;
    };
    // Status 2 is for options that are wrong whatever the recording: an unknown kind or family,
    // order 3, a cutoff that is 0 or not a number, or no filter options. Status 1 is for channel 2
    // of a stereo file, whose channels are 0 and 1, for an empty range from 1.5 to 1.5, and for a
    // file that is not there.
    const Case cases[] = {
        {filterArguments(in, out, "bandpass", "butterworth", "4", "1000"), 2},
        {filterArguments(in, out, "lowpass", "chebyshev", "4", "1000"), 2},
        {filterArguments(in, out, "lowpass", "butterworth", "3", "1000"), 2},
        {filterArguments(in, out, "lowpass", "butterworth", "4", "0"), 2},
        {filterArguments(in, out, "lowpass", "butterworth", "4", "abc"), 2},
        {{QStringLiteral("filter"), in, QStringLiteral("-o"), out}, 2},
        {filterArguments(in, out, "lowpass", "butterworth", "4", "1000")
             << QStringLiteral("--channel") << QStringLiteral("2"),
         1},
        {filterArguments(in, out, "lowpass", "butterworth", "4", "1000")
             << QStringLiteral("--start") << QStringLiteral("1.5") << QStringLiteral("--end")
             << QStringLiteral("1.5"),
         1},
        {filterArguments(missing, out, "lowpass", "butterworth", "4", "1000"), 1},
    };
    for (const Case& c : cases) {
        const ProcessOutcome r = runCli(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_FALSE(QFile::exists(out)) << c.arguments.join(u' ').toStdString();
    }
    const ProcessOutcome help = runCli({QStringLiteral("filter"), QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("usage: kolibra-cli filter"));
}

TEST(FilterCommand, LongFilesComeOutAsIfFilteredAtOnce) {
    // Longer than one read of the file: the cascade's state must carry from one piece to the next.
    const QString directory = scratchDir(QStringLiteral("filter-long"));
    std::mt19937 random(4);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    // 2,300,000 samples at 384,000 per second last 5.99 s, so the range from 1 s to 5.9 s leaves
    // an unfiltered piece at each end: 384,000 samples before it and 34,400 after.
    std::vector<float> samples(2'300'000);
    for (float& x : samples) {
        x = noise(random);
    }
    const QString in = directory + QStringLiteral("/long.wav");
    {
        const auto bytes = encodeWavPcm16(SampleChannels{SampleArray(samples)}, 384'000);
        QFile file(in);
        ASSERT_TRUE(bytes && file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size());
    }
    const QString out = directory + QStringLiteral("/out.wav");
    const ProcessOutcome r = runCli(filterArguments(in, out, "lowpass", "elliptic", "6", "20000") +
                                    QStringList{QStringLiteral("--start"), QStringLiteral("1"),
                                                QStringLiteral("--end"), QStringLiteral("5.9")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();

    // The reference starts from the file and not from the floats above, because encoding reduced
    // them to 16 bits and that is all the command saw. input must stay alive while it is decoded,
    // as the span only points into it.
    const QByteArray input = readAll(in);
    const auto decoded = decodeWav(
        std::span(reinterpret_cast<const std::uint8_t*>(input.constData()), std::size_t(input.size())));
    ASSERT_TRUE(decoded);
    // The range is in samples here: 1 x 384,000 and 5.9 x 384,000 = 2,265,600. One call filters
    // all of it, so state lost between two pieces in the command would show as a difference after
    // the join.
    const SampleChannels expected = filterChannels(decoded->channels, {384'000, 2'265'600}, 384'000, 20'000,
                                                   FilterKind::Lowpass, 6, FilterFamily::Elliptic, {});
    // Whole files are compared, so the header and the samples outside the range have to match byte
    // for byte as well.
    EXPECT_TRUE(readAll(out) == *encodeWavPcm16(expected, 384'000));
}
