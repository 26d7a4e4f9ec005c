#include "NumberArguments.h"
#include "OptionWalk.h"
#include "OutputFile.h"
#include "Subcommands.h"
#include "audio/EditSelection.h"
#include "audio/SampleRangeResponse.h"
#include "audio/SelectionFilters.h"
#include "audio/WavCodec.h"
#include "host/AtomicFileWriter.h"
#include "host/FileExtension.h"
#include "host/PathRules.h"
#include "host/SampleRangeReader.h"
#include "host/WavHeaderReader.h"
#include "host/WavMetadata.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

namespace kolibra::cli {
namespace {

const char* const kUsage =
    "usage: kolibra-cli filter IN.wav -o OUT.wav --kind lowpass|highpass --family butterworth|elliptic\n"
    "         --order 2|4|6|8 --cutoff HZ [--start S] [--end S] [--channel C]\n"
    "  Filters the file, or the samples from S to E seconds (file time), with the cascade of the\n"
    "  Filters dialog, and writes the whole result as 16-bit PCM WAV. HZ is a file frequency, used\n"
    "  between 1 and half the sample rate minus 1. Without --channel every channel is filtered;\n"
    "  channels count from 0.\n";

// An empty optional means the option was not given. parseOptions lets no result out without kind,
// family, order and cutoff, which is why later code dereferences those four unchecked. An empty
// start, end or channel is legal and stands for the file's start, its end and every channel.
struct Options {
    QString input;
    QString output;
    std::optional<FilterKind> kind;
    std::optional<FilterFamily> family;
    std::optional<int> order;
    std::optional<double> cutoff;
    std::optional<double> start;
    std::optional<double> end;
    std::optional<int> channel;
};

// The options, or a message saying which one is wrong or missing.
std::optional<Options> parseOptions(Arguments arguments, QString& problem) {
    Options options;
    // Returns nothing when the option was accepted and a message when it was not. It writes
    // straight into `options`, so an option given twice keeps the later value.
    const auto take = [&](std::string_view name, const char* value) -> std::optional<QString> {
        if (name == "-o" || name == "--output") {
            options.output = QFile::decodeName(value);
        } else if (name == "--kind") {
            // Assigns and tests in one step: an unknown name leaves the optional empty, and that
            // emptiness is the error.
            if (!(options.kind = filterKindFromName(QString::fromUtf8(value)))) {
                return invalidValue(name, value);
            }
        } else if (name == "--family") {
            if (!(options.family = filterFamilyFromName(QString::fromUtf8(value)))) {
                return invalidValue(name, value);
            }
        } else if (name == "--order") {
            // The bounds are only a first sieve. By the orders in the usage text, 3 passes
            // parseWhole and is then refused by the lookup in filterOrders.
            options.order = parseWhole(value, 1, 8);
            if (!options.order || std::find(std::begin(filterOrders), std::end(filterOrders),
                                            *options.order) == std::end(filterOrders)) {
                return invalidValue(name, value);
            }
        } else if (name == "--cutoff") {
            options.cutoff = parseNumber(value);
            // Only the lower limit can be checked here. The upper one depends on the sample rate,
            // so runFilter clamps the value once the header is read.
            if (!options.cutoff || *options.cutoff <= 0) {
                return invalidValue(name, value);
            }
        } else if (name == "--start" || name == "--end") {
            const auto seconds = parseNumber(value);
            // Zero is allowed. The two times are not compared here, since they may come in either
            // order; runFilter finds out whether they enclose any samples.
            if (!seconds || *seconds < 0) {
                return invalidValue(name, value);
            }
            (name == "--start" ? options.start : options.end) = *seconds;
        } else if (name == "--channel") {
            // Any channel number from 0 passes for now, because the file's channel count is not
            // known yet.
            options.channel = parseWhole(value, 0, std::numeric_limits<int>::max());
            if (!options.channel) {
                return invalidValue(name, value);
            }
        } else {
            return unknownOption(name);
        }
        return std::nullopt;
    };
    if (auto wrong = walkOptions(arguments, options.input, {}, take)) {
        problem = *wrong;
        return std::nullopt;
    }
    // Checked after the walk, so the arguments may come in any order and a bad value is reported
    // before a missing option.
    if (options.input.isEmpty() || options.output.isEmpty()) {
        problem = QStringLiteral("IN.wav and -o OUT.wav are required");
        return std::nullopt;
    }
    if (!options.kind || !options.family || !options.order || !options.cutoff) {
        problem = QStringLiteral("--kind, --family, --order and --cutoff are required");
        return std::nullopt;
    }
    return options;
}

int fail(const QString& message) {
    std::fprintf(stderr, "kolibra-cli filter: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// Small enough for a piece's samples and bytes to stay in the processor's caches between reading,
// filtering, encoding and writing; large enough for the reads and writes to be few.
constexpr std::uint64_t pieceFrames = 1 << 18;

/**
 * Reads the file a piece at a time, runs the filtered channels' part of the range through their
 * cascades, whose state carries from one piece to the next, and writes the 16-bit frames to `out`. The
 * result is the same as filtering the whole range at once, in the memory of one piece.
 */
std::optional<QString> filterFile(const Options& options, const WavMetadata& metadata, SampleRange range,
                                  double cutoff, AtomicFileWriter& out) {
    const std::size_t channelCount = metadata.channels;
    const std::uint64_t frames = metadata.sampleCount;
    const auto header = wavPcm16Header(frames, channelCount, metadata.sampleRate);
    if (!header) {
        return header.error();
    }
    std::vector<std::optional<BiquadCascade>> cascades(channelCount);
    for (std::size_t k = 0; k < channelCount; ++k) {
        if (!options.channel || *options.channel == int(k)) {
            cascades[k].emplace(
                filterCascade(metadata.sampleRate, cutoff, *options.kind, *options.order, *options.family));
        }
    }
    if (auto failure = writeOutputBlock(out, *header)) {
        return failure;
    }
    SampleRangeReader reader;
    std::vector<std::vector<float>> filtered(channelCount);
    std::vector<std::span<const float>> spans(channelCount);
    QByteArray block;
    std::uint64_t done = 0;
    while (done < frames) {
        auto bytes =
            reader.read(options.input, done, std::min(pieceFrames, frames - done));
        if (!bytes) {
            return path::textNamingPath(options.input, bytes.error());
        }
        auto response = SampleRangeResponse::decode(std::move(*bytes));
        if (!response) {
            return path::textNamingPath(options.input, response.error());
        }
        const std::uint64_t count = std::min(response->sampleCount(), frames - done);
        if (count == 0) {
            break; // a file shorter than its header says: the rest is written as silence
        }
        const auto first = std::uint64_t(std::clamp<qint64>(range.start - qint64(done), 0, qint64(count)));
        const auto last =
            std::uint64_t(std::clamp<qint64>(range.end - qint64(done), qint64(first), qint64(count)));
        for (std::size_t k = 0; k < channelCount; ++k) {
            spans[k] = response->channel(k).first(count);
            if (cascades[k] && last > first) {
                // The piece goes to a buffer of its own with its filtered part written by the cascade.
                const std::span<const float> read = spans[k];
                filtered[k].resize(count);
                std::copy(read.begin(), read.begin() + std::ptrdiff_t(first), filtered[k].begin());
                std::copy(read.begin() + std::ptrdiff_t(last), read.end(),
                          filtered[k].begin() + std::ptrdiff_t(last));
                cascades[k]->process(read.subspan(first, last - first),
                                     std::span(filtered[k]).subspan(first, last - first));
                spans[k] = filtered[k];
            }
        }
        block.resize(qsizetype(count * channelCount * 2));
        encodePcm16Frames(spans, count, block.data());
        if (auto failure = writeOutputBlock(out, block)) {
            return failure;
        }
        done += count;
    }
    if (done < frames) {
        const QByteArray silence(qsizetype((frames - done) * channelCount * 2), '\0');
        if (auto failure = writeOutputBlock(out, silence)) {
            return failure;
        }
    }
    return std::nullopt;
}

} // namespace

// Applies the filter of the Filters dialog to a file, or to a range and a channel of it, and writes the
// result as the program saves: 16-bit PCM, samples clamped to ±1. Nothing is written on failure.
int runFilter(Arguments arguments) {
    if (arguments.size() == 1 && std::string_view(arguments[0]) == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    QString problem;
    const auto parsed = parseOptions(arguments, problem);
    if (!parsed) {
        std::fprintf(stderr, "kolibra-cli filter: %s\n%s", problem.toLocal8Bit().constData(), kUsage);
        return usageStatus;
    }
    const Options& options = *parsed;
    if (!hasExtension(options.output, u"wav")) {
        std::fprintf(stderr, "kolibra-cli filter: the output must end in .wav\n%s", kUsage);
        return usageStatus;
    }
    // Asked before the output is opened, so a refusal ends the run with nothing created.
    if (const auto refused = outputReplacesInput(options.input, options.output)) {
        return fail(*refused);
    }
    const auto metadata = readWavMetadata(options.input);
    if (!metadata) {
        return fail(QStringLiteral("%1: %2").arg(options.input, metadata.error()));
    }
    // A file with 2 channels takes 0 and 1, so a number equal to the count is already too high.
    if (options.channel && *options.channel >= metadata->channels) {
        return fail(
            QStringLiteral("the file has %1 channel(s); channels count from 0").arg(metadata->channels));
    }
    const double rate = metadata->sampleRate;
    const auto frames = qint64(metadata->sampleCount);
    // The same rule as a selection in the window: from the floor of the start to the ceiling of the end.
    const std::optional<SampleRange> range = selectionSampleRange(
        EditSelection{options.start.value_or(0), options.end.value_or(metadata->duration), {}}, frames, rate);
    // A time left out falls back to 0 or to the file's duration, and the message shows the values
    // used, not just those typed.
    if (!range) {
        return fail(QStringLiteral("no samples between %1 s and %2 s")
                        .arg(options.start.value_or(0))
                        .arg(options.end.value_or(metadata->duration)));
    }
    // The clamped value goes both to the cascade and into the closing line, which may therefore
    // differ from --cutoff. By the limits in the usage text, 200000 Hz in a 250000 Hz file becomes
    // 124999.
    const double cutoff = clampCutoff(*options.cutoff, rate);
    // Written beside the output and renamed over it at the end, so that a failure leaves no file behind.
    AtomicFileWriter file(options.output);
    if (const auto failure = openOutputFile(file)) {
        return fail(*failure);
    }
    if (const auto failure = filterFile(options, *metadata, *range, cutoff, file)) {
        return fail(*failure);
    }
    if (const auto failure = commitOutputFile(file)) {
        return fail(*failure);
    }
    // Printed only after the commit has succeeded. The end of the range is exclusive: it is one
    // past the last filtered sample.
    std::printf("%s: %s %s order %d at %g Hz, samples %lld to %lld\n",
                options.output.toLocal8Bit().constData(),
                filterFamilyName(*options.family).toLatin1().constData(),
                filterKindName(*options.kind).toLatin1().constData(), *options.order, cutoff,
                static_cast<long long>(range->start), static_cast<long long>(range->end));
    return 0;
}

} // namespace kolibra::cli
