// Files written by real peer programs (sox, ffmpeg), read by the host's header and range readers and by the
// whole-file decoder. The expected floats are worked out here from each file's own bytes.

#include "audio/SampleRangeResponse.h"
#include "audio/WavCodec.h"
#include "host/SampleRangeReader.h"
#include "host/WavHeaderReader.h"
#include "support/test_paths.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace kolibra;
using kolibra::test::scratchDir;

namespace {

// The format is the effective code, 1 for PCM or 3 for float. For an extensible file that is the
// code in the sub-format field, not the tag 0xFFFE.
struct PeerFile {
    const char* name;
    const char* program;
    QStringList arguments; // "OUT" stands for the output path
    std::uint16_t channels;
    std::uint16_t audioFormat;
    std::uint16_t bitsPerSample;
    bool extensible;
};

// Both strings are split at single spaces, so no option value may contain one. The -n stands in
// for an input file; the options before OUT describe the output, and the synth effect after it
// generates the signal.
QStringList soxArgs(const QString& options, const QString& synth) {
    return QStringList{QStringLiteral("-n")} + options.split(' ') +
           QStringList{QStringLiteral("OUT"), QStringLiteral("synth")} + synth.split(' ');
}

// The source expression stays one argument, while the options are split at spaces, so metadata
// values must be single words. The -y lets a rerun overwrite the file left by an earlier one
// without asking.
QStringList ffmpegArgs(const QString& source, const QString& options) {
    return QStringList{QStringLiteral("-v"),
                       QStringLiteral("error"),
                       QStringLiteral("-y"),
                       QStringLiteral("-f"),
                       QStringLiteral("lavfi"),
                       QStringLiteral("-i"),
                       source} +
           options.split(' ') + QStringList{QStringLiteral("OUT")};
}

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const PeerFile& peer, std::ostream* out) {
    *out << peer.name;
}

// After the arguments, the columns are channels, effective format, bits per sample and whether the
// header must be extensible. The last two vary independently: sox writes 24-bit stereo with a
// plain header under -t wavpcm, while its 24-bit mono case is extensible.
std::vector<PeerFile> peerFiles() {
    const QString sox = QStringLiteral("sox");
    const QString ffmpeg = QStringLiteral("ffmpeg");
    const QString toneAndNoise = QStringLiteral("0.05 sine 440 whitenoise");
    const QString mono = QStringLiteral("aevalsrc=0.8*sin(2*PI*440*t)+0.2*(2*random(0)-1):s=48000:d=0.05");
    // The bar separates the channels. Left and right carry different signals, so swapped channels
    // would show up as mismatches.
    const QString stereo = QStringLiteral(
        "aevalsrc=0.8*sin(2*PI*440*t)+0.2*(2*random(0)-1)|-0.9*sin(2*PI*3000*t):s=48000:d=0.05");
    // Swings from -4 to 2, so the float file holds samples beyond full scale and a decoder that
    // clamps would fail.
    const QString loud = QStringLiteral("aevalsrc=3*sin(2*PI*440*t)-1:s=48000:d=0.02");
    const QString bat = QStringLiteral("aevalsrc=0.7*sin(2*PI*45000*t)+0.1*(2*random(0)-1):s=384000:d=0.05");
    return {
        {"sox-u8-mono", "sox",
         soxArgs(QStringLiteral("-r 22050 -c 1 -e unsigned-integer -b 8"), QStringLiteral("0.05 whitenoise")),
         1, 1, 8, false},
        {"sox-s16-stereo", "sox",
         soxArgs(QStringLiteral("-r 44100 -c 2 -e signed-integer -b 16"), toneAndNoise), 2, 1, 16, false},
        {"sox-s24-mono", "sox",
         soxArgs(QStringLiteral("-r 96000 -c 1 -e signed-integer -b 24"), QStringLiteral("0.05 whitenoise")),
         1, 1, 24, true},
        {"sox-s24-stereo-plain", "sox",
         soxArgs(QStringLiteral("-r 48000 -c 2 -e signed-integer -b 24 -t wavpcm"), toneAndNoise), 2, 1, 24,
         false},
        {"sox-s32-stereo", "sox",
         soxArgs(QStringLiteral("-r 48000 -c 2 -e signed-integer -b 32"), toneAndNoise), 2, 1, 32, true},
        {"sox-f32-mono", "sox",
         soxArgs(QStringLiteral("-r 250000 -c 1 -e floating-point -b 32"), QStringLiteral("0.05 whitenoise")),
         1, 3, 32, false},
        {"sox-f64-stereo", "sox",
         soxArgs(QStringLiteral("-r 48000 -c 2 -e floating-point -b 64"), toneAndNoise), 2, 3, 64, false},
        {"sox-s16-three-channels", "sox",
         soxArgs(QStringLiteral("-r 8000 -c 3 -e signed-integer -b 16"), QStringLiteral("0.05 whitenoise")),
         3, 1, 16, true},
        {"ffmpeg-u8-mono-list-chunk", "ffmpeg",
         ffmpegArgs(mono, QStringLiteral("-c:a pcm_u8 -metadata title=Pipistrelle -metadata artist=Kolibra")),
         1, 1, 8, false},
        {"ffmpeg-s16-stereo-bext", "ffmpeg",
         ffmpegArgs(stereo, QStringLiteral("-c:a pcm_s16le -write_bext 1 -metadata comment=pass")), 2, 1, 16,
         false},
        {"ffmpeg-s16-mono-384k", "ffmpeg", ffmpegArgs(bat, QStringLiteral("-c:a pcm_s16le")), 1, 1, 16, true},
        {"ffmpeg-s24-stereo", "ffmpeg", ffmpegArgs(stereo, QStringLiteral("-c:a pcm_s24le")), 2, 1, 24, true},
        {"ffmpeg-s32-24-valid-bits", "ffmpeg",
         ffmpegArgs(stereo, QStringLiteral("-c:a pcm_s32le -bits_per_raw_sample 24")), 2, 1, 32, true},
        {"ffmpeg-f32-beyond-full-scale", "ffmpeg", ffmpegArgs(loud, QStringLiteral("-c:a pcm_f32le")), 1, 3,
         32, true},
        {"ffmpeg-f64-stereo", "ffmpeg", ffmpegArgs(stereo, QStringLiteral("-c:a pcm_f64le")), 2, 3, 64, true},
    };
}

// Little-endian: the loop starts at the highest byte, so bytes 10 00 00 00 (hex) give 16. Four
// bytes must exist from the given offset.
std::uint32_t u32(const QByteArray& b, qsizetype at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    }
    return v;
}

std::uint16_t u16(const QByteArray& b, qsizetype at) {
    // The two zero bytes appended let u32 read four bytes even when the field is the last two of
    // the array; the mask then drops the upper half.
    return static_cast<std::uint16_t>(u32(b + QByteArray(2, 0), at) & 0xFFFF);
}

/** The file as the test reads it: a plain walk of a RIFF file that starts at offset 0. */
struct Layout {
    // subFormat stays 0 unless the fmt chunk is long enough to hold the extension.
    std::uint16_t tag = 0, subFormat = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t rate = 0;
    qsizetype dataOffset = 0, dataSize = 0;
};

Layout layoutOf(const QByteArray& file) {
    Layout l;
    // Starts after the 12 bytes of RIFF, size and WAVE, and stops when no complete 8-byte chunk
    // header is left. Chunks with other ids, such as the metadata some peers add, are stepped over
    // by their size.
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const QByteArray id = file.mid(at, 4);
        const qsizetype size = u32(file, at + 4);
        if (id == "fmt ") {
            l.tag = u16(file, at + 8);
            l.channels = u16(file, at + 10);
            l.rate = u32(file, at + 12);
            l.blockAlign = u16(file, at + 20);
            l.bits = u16(file, at + 22);
            // The sub-format begins 24 bytes into the chunk body, hence at + 32, and its first two
            // bytes hold the format code. A body under 40 bytes has no room for it.
            l.subFormat = size >= 40 ? u16(file, at + 32) : 0;
        } else if (id == "data") {
            l.dataOffset = at + 8;
            l.dataSize = size;
        }
        // Chunks are padded to an even length and the size field leaves the pad byte out: a 5-byte
        // body moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size % 2);
    }
    return l;
}

/** Sample (frame, channel) decoded in double precision by the normalisation table, then rounded to float. */
float expectedSample(const QByteArray& file, const Layout& l, std::uint16_t format, qsizetype frame,
                     int channel) {
    // For 24-bit stereo, blockAlign is 6, so frame 10 of channel 1 lies 10 × 6 + 3 = 63 bytes into
    // the data.
    const qsizetype at = l.dataOffset + frame * l.blockAlign + channel * ((l.bits + 7) / 8);
    const auto byte = [&](int i) { return static_cast<std::uint8_t>(file[at + i]); };
    if (format == 3 && l.bits == 32) {
        // The stored bits are the expected value, with no scaling or clamping.
        return std::bit_cast<float>(u32(file, at));
    }
    if (format == 3) {
        // The low word comes first. The high word is widened before the shift, since shifting a
        // 32-bit value by 32 is undefined.
        return static_cast<float>(
            std::bit_cast<double>(u32(file, at) | (std::uint64_t{u32(file, at + 4)} << 32)));
    }
    switch (l.bits) {
    case 8:
        // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives 0.9921875.
        return static_cast<float>((byte(0) - 128.0) / 128.0);
    case 16:
        return static_cast<float>(static_cast<std::int16_t>(byte(0) | (byte(1) << 8)) / 32768.0);
    case 24: {
        // Three bytes never set the sign bit of the 32-bit integer, so the sign is restored by
        // hand: 0xFFFFFF is 16777215, minus 16777216 gives -1.
        const std::int32_t raw = byte(0) | (byte(1) << 8) | (byte(2) << 16);
        return static_cast<float>((raw >= 0x800000 ? raw - 0x1000000 : raw) / 8388608.0);
    }
    default:
        // Dividing as a double is exact, so the cast to float is the one place where rounding
        // happens. The file with 24 valid bits is scaled over all 32 bits as well.
        return static_cast<float>(static_cast<std::int32_t>(u32(file, at)) / 2147483648.0);
    }
}

class PeerWavFiles : public ::testing::TestWithParam<PeerFile> {};

TEST_P(PeerWavFiles, DecodeExactlyAsTheirBytesSay) {
    const PeerFile& peer = GetParam();
    const QString program = QStandardPaths::findExecutable(QString::fromUtf8(peer.program));
    // A missing program fails the case rather than skipping it, so lost coverage is noticed.
    ASSERT_FALSE(program.isEmpty()) << peer.program << " is not on PATH (scripts/bootstrap.sh installs it)";
    const QString path =
        scratchDir(QStringLiteral("peers/") + QString::fromUtf8(peer.name)) + QStringLiteral("/out.wav");
    QStringList arguments = peer.arguments;
    // Replaces the letters OUT wherever they occur in an argument, so no other argument may
    // contain them.
    arguments.replaceInStrings(QStringLiteral("OUT"), path);
    QProcess process;
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(60'000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const Layout layout = layoutOf(bytes);
    // These checks keep the table honest: if a peer version chose another header form, the case
    // would otherwise pass without testing what it names.
    ASSERT_EQ(layout.tag == 0xFFFE, peer.extensible) << "the peer wrote another form than this case is about";
    ASSERT_EQ(layout.channels, peer.channels);
    ASSERT_EQ(layout.bits, peer.bitsPerSample);
    const std::uint16_t format = layout.tag == 0xFFFE ? layout.subFormat : layout.tag;
    ASSERT_EQ(format, peer.audioFormat);
    const qsizetype frames = layout.dataSize / layout.blockAlign;
    // Keeps the comparison below from passing on a nearly empty file. The shortest case, 0.05 s at
    // 8,000 Hz, should hold about 400 frames.
    ASSERT_GT(frames, 100);

    const auto metadata = readWavMetadata(path);
    ASSERT_TRUE(metadata.ok()) << metadata.error().toStdString();
    // For extensible files the host must report the sub-format, not the tag.
    EXPECT_EQ(metadata->audioFormat, format);
    EXPECT_EQ(metadata->channels, layout.channels);
    EXPECT_EQ(metadata->sampleRate, layout.rate);
    EXPECT_EQ(metadata->blockAlign, layout.blockAlign);
    EXPECT_EQ(metadata->bitsPerSample, layout.bits);
    EXPECT_EQ(metadata->dataOffset, static_cast<std::uint64_t>(layout.dataOffset));
    EXPECT_EQ(metadata->sampleCount, static_cast<std::uint64_t>(frames));
    EXPECT_DOUBLE_EQ(metadata->duration, static_cast<double>(frames) / layout.rate);

    // Read the file in two ranges through the host and in one piece through the whole-file decoder.
    SampleRangeReader reader;
    // With 2,400 frames, the head covers 0 to 799 and the tail starts at 800, which tests a read
    // from inside the data. The tail asks for far more than remains, so its count must be clamped
    // to the file's end.
    const qsizetype split = frames / 3;
    const auto head = reader.read(path, 0, static_cast<std::uint64_t>(split));
    const auto tail = reader.read(path, static_cast<std::uint64_t>(split), 2'000'000);
    ASSERT_TRUE(head.ok() && tail.ok()) << head.error().toStdString() << tail.error().toStdString();
    const auto first = SampleRangeResponse::decode(*head);
    const auto second = SampleRangeResponse::decode(*tail);
    ASSERT_TRUE(first.ok() && second.ok());
    ASSERT_EQ(second->sampleCount(), static_cast<std::uint64_t>(frames - split));
    const auto whole = decodeWav(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
    ASSERT_TRUE(whole.ok()) << whole.error().toStdString();
    ASSERT_EQ(whole->channels.size(), layout.channels);

    // Shared by all channels: after five mismatches the sample comparison stops, so a broken
    // decoder does not flood the log.
    int mismatches = 0;
    bool beyondFullScale = false;
    for (int c = 0; c < layout.channels; ++c) {
        ASSERT_EQ(whole->channels[static_cast<std::size_t>(c)].size(), frames);
        for (qsizetype f = 0; f < frames && mismatches < 5; ++f) {
            const float want = expectedSample(bytes, layout, format, f, c);
            const float host =
                f < split ? first->channel(static_cast<std::size_t>(c))[static_cast<std::size_t>(f)]
                          : second->channel(static_cast<std::size_t>(c))[static_cast<std::size_t>(f - split)];
            const float ui = whole->channels[static_cast<std::size_t>(c)][f];
            beyondFullScale = beyondFullScale || std::abs(want) > 1.0F;
            // Compares bits, not values, because == would accept -0 for 0 and would reject two
            // identical NaNs.
            if (std::bit_cast<std::uint32_t>(host) != std::bit_cast<std::uint32_t>(want) ||
                std::bit_cast<std::uint32_t>(ui) != std::bit_cast<std::uint32_t>(want)) {
                ++mismatches;
                ADD_FAILURE() << "channel " << c << " frame " << f << ": want " << want << ", host " << host
                              << ", UI " << ui;
            }
        }
    }
    // The case is picked by its name, so renaming it without "beyond" would silently drop this
    // check.
    if (std::string_view(peer.name).find("beyond") != std::string_view::npos) {
        EXPECT_TRUE(beyondFullScale) << "the loud case must really hold samples beyond ±1";
    }
}

INSTANTIATE_TEST_SUITE_P(SoxAndFfmpeg, PeerWavFiles, ::testing::ValuesIn(peerFiles()),
                         [](const ::testing::TestParamInfo<PeerFile>& param) {
                             // GoogleTest accepts letters, digits and underscores in parameter
                             // names, so "sox-u8-mono" becomes "sox_u8_mono". The results must
                             // stay unique.
                             return QString::fromUtf8(param.param.name).replace('-', '_').toStdString();
                         });

} // namespace
