/*
 * Computes the power spectrum of a WAV file, or of a time range in it, and prints it as CSV. The
 * options are parsed first, then the header turns seconds into frame positions and bounds the
 * channel. The range is read in pieces; each is decoded, reduced to one signal and added to an
 * accumulator that is asked for its result once, after the last piece. Errors go to standard
 * error, with usageStatus for a bad command line and 1 for a problem with the file.
 */
#include "NumberArguments.h"
#include "OptionWalk.h"
#include "Subcommands.h"
#include "audio/SampleRangeResponse.h"
#include "host/FileExtension.h"
#include "host/PathRules.h"
#include "host/SampleRangeReader.h"
#include "host/WavHeaderReader.h"
#include "shell/SettingsConstants.h"
#include "views/spectral/PowerSpectrumAccumulator.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

namespace kolibra::cli {
namespace {

constexpr const char* spectrumUsage =
    "usage: kolibra-cli spectrum FILE [--fft N] [--window KIND] [--channel C] [--start S --end S]\n"
    "  N: 64, 128, 256, 512, 1024, 2048, 4096 or 8192 (default 512)\n"
    "  KIND: hann, hamming, blackman, parzen, cosine or rectangular (default hann)\n"
    "  C: channel index from 0 (default: the mean of all channels)\n"
    "  S: file time in seconds (default: the whole file)\n";

// An empty `channel` stands for the mean of all channels. Once parseOptions has succeeded, `start`
// and `end` are either both set or both empty.
struct Options {
    QString path;
    int fftSize = 512;
    QString windowKind = QStringLiteral("hann");
    std::optional<int> channel;
    std::optional<double> start;
    std::optional<double> end;
};

// The options, or a message saying which one is wrong and with what value.
std::optional<Options> parseOptions(Arguments arguments, QString& problem) {
    Options options;
    const auto take = [&](std::string_view name, const char* value) -> std::optional<QString> {
        if (name == "--fft") {
            const auto size = parseWhole(value, 64, 8192);
            if (!size || !isOneOf(fftSizes, *size)) {
                return invalidValue(name, value);
            }
            options.fftSize = *size;
        } else if (name == "--window") {
            options.windowKind = QString::fromUtf8(value);
            if (!isOneOf(windowKinds, options.windowKind)) {
                return invalidValue(name, value);
            }
        } else if (name == "--channel") {
            // The assignment inside the test stores the channel and refuses the value when nothing
            // was parsed. The limit is only that of int; runSpectrum compares the channel with the
            // file's count.
            if (!(options.channel = parseWhole(value, 0, std::numeric_limits<int>::max()))) {
                return invalidValue(name, value);
            }
        } else if (name == "--start" || name == "--end") {
            const auto seconds = parseNumber(value);
            if (!seconds || *seconds < 0) {
                return invalidValue(name, value);
            }
            (name == "--start" ? options.start : options.end) = *seconds;
        } else {
            return unknownOption(name);
        }
        return std::nullopt;
    };
    if (auto wrong = walkOptions(arguments, options.path, {}, take)) {
        problem = *wrong;
        return std::nullopt;
    }
    if (options.path.isEmpty()) {
        problem = QStringLiteral("FILE is required");
        return std::nullopt;
    }
    // A range needs both ends, in order.
    if (options.start.has_value() != options.end.has_value()) {
        problem = QStringLiteral("--start and --end go together");
        return std::nullopt;
    }
    // The check above guarantees that `end` is set whenever `start` is. Equal times are refused
    // too, as they would select nothing.
    if (options.start && *options.start >= *options.end) {
        problem = QStringLiteral("--start must come before --end");
        return std::nullopt;
    }
    return options;
}

int fail(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return 1;
}

} // namespace

// Prints the power spectrum of the whole file or of a file-time range as CSV (frequency in Hz at
// the file's declared rate, decibels): one channel, or the mean of all channels for each frame.
int runSpectrum(Arguments arguments) {
    QString problem;
    const auto options = parseOptions(arguments, problem);
    if (!options) {
        std::fprintf(stderr, "kolibra-cli spectrum: %s\n%s", problem.toLocal8Bit().constData(),
                     spectrumUsage);
        return usageStatus;
    }
    if (!hasExtension(options->path, u"wav"))
        return fail(QStringLiteral("The file must use the .wav extension."));
    const auto metadata = readWavMetadata(options->path);
    if (!metadata)
        return fail(path::textNamingPath(options->path, metadata.error()));
    if (options->channel && *options->channel >= metadata->channels)
        return fail(QStringLiteral("The file has no channel %1.").arg(*options->channel));

    // The interval as the power spectrum takes it from a selection, clamped to the file.
    std::uint64_t first = 0;
    // The range runs from `first` up to but not including `end`, counted in frames, and covers the
    // whole file unless times were given.
    std::uint64_t end = metadata->sampleCount;
    if (options->start) {
        const double rate = metadata->sampleRate;
        // The start rounds down and the end up, so frames touched only in part are included. At
        // 1000 Hz, 0.0015 s to 0.0042 s becomes 1 to 5, which is frames 1, 2, 3 and 4.
        first = static_cast<std::uint64_t>(std::max(0.0, std::floor(*options->start * rate)));
        // Two very close times can round to the same frame, so the end is kept at least one frame
        // past the start. An end beyond the file is then cut to its length.
        const double last = std::max(static_cast<double>(first) + 1.0, std::ceil(*options->end * rate));
        end = static_cast<std::uint64_t>(std::min(last, static_cast<double>(metadata->sampleCount)));
        // Must come before `end - first` is computed: with a start past the file, `end` would be
        // the smaller one and the unsigned difference would wrap around.
        if (first >= metadata->sampleCount)
            return fail(QStringLiteral("The range lies outside the file."));
    }

    // Read and analysed piece by piece, so memory stays the same whatever the length of the range.
    PowerSpectrumAccumulator accumulator(options->fftSize, options->windowKind, std::int64_t(end - first));
    const std::optional<int> channel = options->channel;
    std::vector<float> mixed;
    SampleRangeReader reader;
    // The last piece may be shorter. A range of 2.5 times maxSampleCount takes three reads, two
    // full and one of half the size.
    for (std::uint64_t piece = first; piece < end; piece += SampleRangeReader::maxSampleCount) {
        const std::uint64_t count = std::min<std::uint64_t>(SampleRangeReader::maxSampleCount, end - piece);
        auto bytes = reader.read(options->path, piece, count);
        if (!bytes)
            return fail(path::textNamingPath(options->path, bytes.error()));
        const auto response = SampleRangeResponse::decode(std::move(bytes).value());
        if (!response)
            return fail(path::textNamingPath(options->path, response.error()));
        // The mixing below is told to expect `count` frames, so a shorter piece has to stop here.
        // A response without channels would leave it nothing to mix.
        if (response->sampleCount() != count || response->channelCount() == 0)
            return fail(QStringLiteral("The file ended before the requested range."));
        // Spans own no samples, so the list is rebuilt for each piece and does not outlive its
        // `response`.
        std::vector<std::span<const float>> channels;
        for (std::size_t c = 0; c < response->channelCount(); ++c)
            channels.push_back(response->channel(c));
        // `mixed` is declared outside the loop, so its storage can be reused from piece to piece.
        mixForPowerSpectrum(channels, channel, static_cast<std::size_t>(count), mixed);
        accumulator.add(mixed);
    }

    // Printing starts only after the whole range was read, so a failed read does not leave half a
    // table on standard output.
    std::puts("frequency,decibels");
    for (const PowerSpectrumPoint& point : accumulator.result(metadata->sampleRate))
        std::printf("%.10g,%.4f\n", point.frequency, point.decibels);
    // Buffered lines may fail to reach a full disk only at this point, so the flush decides the
    // status.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace kolibra::cli
