#include "Subcommands.h"
#include "audio/EditSelection.h"
#include "audio/SampleRangeResponse.h"
#include "audio/SelectionFilters.h"
#include "audio/WavCodec.h"
#include "host/SampleRangeReader.h"
#include "host/WavHeaderReader.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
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

std::optional<double> parseNumber(const char* text) {
    double value = 0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    if (error != std::errc() || last != end || last == text || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> parseWhole(const char* text) {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    if (error != std::errc() || last != end || last == text) {
        return std::nullopt;
    }
    return value;
}

// The options, or a message saying which one is wrong or missing.
std::optional<Options> parseOptions(Arguments arguments, QString& problem) {
    Options options;
    const auto bad = [&problem](const char* option) {
        problem = QStringLiteral("invalid value for %1").arg(QLatin1String(option));
        return std::nullopt;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view name = arguments[i];
        if (!name.starts_with('-')) {
            if (!options.input.isEmpty()) {
                problem = QStringLiteral("more than one input file");
                return std::nullopt;
            }
            options.input = QFile::decodeName(arguments[i]);
            continue;
        }
        if (i + 1 >= arguments.size()) {
            problem = QStringLiteral("%1 needs a value").arg(QLatin1String(arguments[i]));
            return std::nullopt;
        }
        const char* option = arguments[i];
        const char* value = arguments[++i];
        if (name == "-o" || name == "--output") {
            options.output = QFile::decodeName(value);
        } else if (name == "--kind") {
            if (!(options.kind = filterKindFromName(QString::fromUtf8(value)))) {
                return bad(option);
            }
        } else if (name == "--family") {
            if (!(options.family = filterFamilyFromName(QString::fromUtf8(value)))) {
                return bad(option);
            }
        } else if (name == "--order") {
            options.order = parseWhole(value);
            if (!options.order || std::find(std::begin(filterOrders), std::end(filterOrders),
                                            *options.order) == std::end(filterOrders)) {
                return bad(option);
            }
        } else if (name == "--cutoff") {
            options.cutoff = parseNumber(value);
            if (!options.cutoff || *options.cutoff <= 0) {
                return bad(option);
            }
        } else if (name == "--start" || name == "--end") {
            const auto seconds = parseNumber(value);
            if (!seconds || *seconds < 0) {
                return bad(option);
            }
            (name == "--start" ? options.start : options.end) = *seconds;
        } else if (name == "--channel") {
            options.channel = parseWhole(value);
            if (!options.channel || *options.channel < 0) {
                return bad(option);
            }
        } else {
            problem = QStringLiteral("unknown option %1").arg(QLatin1String(option));
            return std::nullopt;
        }
    }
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

// Every sample of the file, one array per channel, read with the sample-range command's reader.
Result<SampleChannels> readWholeFile(const QString& path, std::size_t channelCount, std::uint64_t frames) {
    std::vector<std::vector<float>> channels(channelCount, std::vector<float>(frames));
    SampleRangeReader reader;
    std::uint64_t done = 0;
    while (done < frames) {
        auto bytes = reader.read(path, done, std::min(SampleRangeReader::maxSampleCount, frames - done));
        if (!bytes) {
            return Failure{bytes.error()};
        }
        auto response = SampleRangeResponse::decode(std::move(*bytes));
        if (!response) {
            return Failure{response.error()};
        }
        const std::uint64_t got = std::min(response->sampleCount(), frames - done);
        if (got == 0) {
            break; // a file shorter than its header says: the rest stays silent
        }
        for (std::size_t k = 0; k < channelCount; ++k) {
            const std::span<const float> values = response->channel(k);
            std::copy_n(values.begin(), got, channels[k].begin() + std::ptrdiff_t(done));
        }
        done += got;
    }
    SampleChannels out;
    for (std::vector<float>& channel : channels) {
        out.emplace_back(std::move(channel));
    }
    return out;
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
    const auto metadata = readWavMetadata(options.input);
    if (!metadata) {
        return fail(QStringLiteral("%1: %2").arg(options.input, metadata.error()));
    }
    if (options.channel && *options.channel >= metadata->channels) {
        return fail(
            QStringLiteral("the file has %1 channel(s); channels count from 0").arg(metadata->channels));
    }
    const double rate = metadata->sampleRate;
    const auto frames = qint64(metadata->sampleCount);
    // The same rule as a selection in the window: from the floor of the start to the ceiling of the end.
    const std::optional<SampleRange> range = selectionSampleRange(
        EditSelection{options.start.value_or(0), options.end.value_or(metadata->duration), {}}, frames, rate);
    if (!range) {
        return fail(QStringLiteral("no samples between %1 s and %2 s")
                        .arg(options.start.value_or(0))
                        .arg(options.end.value_or(metadata->duration)));
    }
    const auto samples = readWholeFile(options.input, metadata->channels, metadata->sampleCount);
    if (!samples) {
        return fail(samples.error());
    }
    const double cutoff = clampCutoff(*options.cutoff, rate);
    const SampleChannels filtered = filterChannels(*samples, *range, rate, cutoff, *options.kind,
                                                   *options.order, *options.family, options.channel);
    const auto bytes = encodeWavPcm16(filtered, metadata->sampleRate);
    if (!bytes) {
        return fail(bytes.error());
    }
    QSaveFile file(options.output);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        return fail(QStringLiteral("cannot write %1: %2").arg(options.output, file.errorString()));
    }
    std::printf("%s: %s %s order %d at %g Hz, samples %lld to %lld\n",
                options.output.toLocal8Bit().constData(),
                filterFamilyName(*options.family).toLatin1().constData(),
                filterKindName(*options.kind).toLatin1().constData(), *options.order, cutoff,
                static_cast<long long>(range->start), static_cast<long long>(range->end));
    return 0;
}

} // namespace kolibra::cli
