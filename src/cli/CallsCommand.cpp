/*
 * Parses the command line into Options, then either measures one recording or hands the inputs to
 * the batch runner with a callback for each recording. Both paths go through findCalls, which
 * reads the header, settles the time-expansion factor and lets the detector read one channel in
 * pieces. A single recording's calls become CSV or JSON lines, on standard output or in a file; a
 * batch's become survey rows. Wrong usage answers usageStatus, a failed single run 1.
 */
#include "BatchRun.h"
#include "ChannelReading.h"
#include "NumberArguments.h"
#include "OptionWalk.h"
#include "OutputFile.h"
#include "Subcommands.h"
#include "audio/OpeningRules.h"
#include "batch/SurveyTable.h"
#include "calls/CallDetection.h"
#include "calls/CallTable.h"
#include "host/FileExtension.h"
#include "host/PathRules.h"
#include "host/SampleRangeReader.h"
#include "host/WavChunks.h"
#include "host/WavHeaderReader.h"
#include "metadata/RecordingMetadata.h"
#include "views/spectral/AllocatorTuning.h"
#include "views/spectral/SpectrumTransform.h"

#include <QFile>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace kolibra::cli {
namespace {

const char* const kUsage =
    "usage: kolibra-cli calls FILE.wav|FOLDER... [-o calls.csv] [--band LO-HI] [--threshold DB]\n"
    "         [--min-duration MS] [--merge-gap MS] [--max-duration MS] [--channel C] [--expansion F]\n"
    "         [--json] [--batch] [--jobs N] [--resume] [--shard K/N] [--errors FILE]\n"
    "  Finds the calls of a recording and measures them: one row per call, as the window's export,\n"
    "  CSV (';') on standard output or in calls.csv, or one JSON object per line with --json.\n"
    "  LO-HI: band searched in kHz, real frequencies (15-150, cut at the Nyquist frequency);\n"
    "  DB: how far above the noise floor a call must rise (12); MS: shortest call (1), gap below\n"
    "  which two detections are one call (2), longest call (100); C: channel from 0 (0);\n"
    "  F: time-expansion factor of the file (its GUANO TE field, else 10 below 96,000 Hz, else 1).\n";

// The expansion stays empty unless given, which tells findCalls to work the factor out for each
// file.
struct Options {
    QStringList inputs;
    QString output;
    BatchOptions batch;
    CallDetectionParameters parameters;
    std::optional<double> expansion;
    bool json = false;
};

// "15-150": two kHz values in order, as hertz.
std::optional<std::pair<double, double>> parseBand(const char* value) {
    const std::string_view text(value);
    // The search starts at the second character so that a leading minus is not taken for the
    // separator: "-5-20" splits into "-5" and "20" and is then refused as negative, while "15-150"
    // gives 15000 and 150000 Hz.
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string low(text.substr(0, dash));
    const std::string high(text.substr(dash + 1));
    const auto lo = parseNumber(low.c_str());
    const auto hi = parseNumber(high.c_str());
    // A band of no width, such as "20-20", is refused too.
    if (!lo || !hi || *lo < 0 || *hi <= *lo) {
        return std::nullopt;
    }
    return std::pair{*lo * 1000, *hi * 1000};
}

std::optional<Options> parseOptions(Arguments arguments, QString& problem) {
    Options options;
    CallDetectionParameters& p = options.parameters;
    const auto positive = [](const char* value) {
        const auto number = parseNumber(value);
        return number && *number > 0 ? number : std::nullopt;
    };
    // Stores one option and answers nothing, or answers the problem text, which ends the parsing.
    const auto take = [&](std::string_view name, const char* value) -> std::optional<QString> {
        std::optional<double> number;
        if (isBatchOption(name)) {
            return takeBatchOption(name, value, options.batch);
        }
        if (name == "-o" || name == "--output") {
            options.output = QFile::decodeName(value);
        } else if (name == "--json") {
            options.json = true;
        } else if (name == "--band") {
            const auto band = parseBand(value);
            if (!band) {
                return invalidValue(name, value);
            }
            std::tie(p.bandMinHz, p.bandMaxHz) = *band;
        } else if (name == "--threshold" || name == "--min-duration" || name == "--max-duration") {
            // Assigns and tests at once: an empty result is refused, otherwise the value goes to
            // the parameter that the conditional below selects.
            if (!(number = positive(value))) {
                return invalidValue(name, value);
            }
            (name == "--threshold"      ? p.thresholdDb
             : name == "--min-duration" ? p.minDurationMs
                                        : p.maxDurationMs) = *number;
        } else if (name == "--merge-gap") {
            // Zero is a valid gap, unlike the threshold and the durations, which must be above it.
            if (!(number = parseNumber(value)) || *number < 0) {
                return invalidValue(name, value);
            }
            p.mergeGapMs = *number;
        } else if (name == "--channel") {
            // Only the lower end can be checked here; findCalls compares the channel with each
            // file's own count.
            const auto channel = parseWhole(value, 0, std::numeric_limits<int>::max());
            if (!channel) {
                return invalidValue(name, value);
            }
            p.channel = *channel;
        } else if (name == "--expansion") {
            if (!(number = parseNumber(value)) || *number < 1) {
                return invalidValue(name, value);
            }
            options.expansion = number;
        } else {
            return unknownOption(name);
        }
        return std::nullopt;
    };
    // The listed options are the flags, which take no value.
    if (auto wrong = walkOptions(arguments, options.inputs, {"--json", "--batch", "--resume"}, take)) {
        problem = *wrong;
        return std::nullopt;
    }
    if (options.inputs.isEmpty()) {
        problem = QStringLiteral("FILE is required");
        return std::nullopt;
    }
    // Checked after the walk so that the final combination is judged, whatever order the options
    // came in.
    if (const auto wrong = parameterProblem(p)) {
        problem = *wrong;
        return std::nullopt;
    }
    return options;
}

// One JSON object per call, keyed by the columns' identifiers: the file name as text, the counts as whole
// numbers, the measurements as decimals, an empty cell as null.
QByteArray jsonLines(const TableRows& rows) {
    QByteArray out;
    const auto columns = callColumns();
    for (const TableRow& row : rows) {
        // The ordered variant keeps the keys in the order of the columns; the plain json type
        // would sort them by name.
        nlohmann::ordered_json line;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const QStringView cell = cellText(row, qsizetype(c));
            // The name must be handled before the tests on the text: "12.wav" contains a point and
            // would otherwise be converted as a decimal.
            if (c == 0) {
                line[columns[c].id] = cell.toString().toStdString();
            } else if (cell.isEmpty()) {
                line[columns[c].id] = nullptr;
            } else if (cell.contains(u'.')) {
                // The cell's text decides the type: "45.20" becomes the decimal 45.2, "7" the
                // whole number 7.
                line[columns[c].id] = cell.toDouble();
            } else {
                line[columns[c].id] = cell.toLongLong();
            }
        }
        // Without an indent dump() writes no line breaks, so each object stays on its own line.
        out += QByteArray::fromStdString(line.dump()) + '\n';
    }
    return out;
}

// For failures other than wrong usage: the message comes without the usage text, and the status is
// 1.
int fail(const QString& message) {
    std::fprintf(stderr, "kolibra-cli calls: %s\n", message.toLocal8Bit().constData());
    return 1;
}

/** The calls of one file and its length in seconds. */
struct FileCalls {
    std::vector<Call> calls;
    double seconds = 0;
};

// Detects and measures the calls of a WAV file with the window's detector, reading it piece by piece.
Result<FileCalls> findCalls(const QString& file, const Options& options) {
    const auto metadata = readWavMetadata(file);
    if (!metadata) {
        return Failure{metadata.error()};
    }
    // With channels counted from 0, a file of 2 channels accepts 0 and 1.
    if (options.parameters.channel >= metadata->channels) {
        return Failure{
            QStringLiteral("the file has %1 channel(s); channels count from 0").arg(metadata->channels)};
    }
    // As the window reads a file it opens: a time-expansion detector's recording at real time and frequency.
    CallDetectionInput input;
    input.sampleRate = metadata->sampleRate;
    std::optional<double> expansion = options.expansion;
    // A factor given by the user wins, and the file's chunks are then not read at all, so
    // unreadable ones cannot fail the run.
    if (!expansion) {
        const auto chunks = readWavChunks(file);
        if (!chunks) {
            return Failure{chunks.error()};
        }
        const RecordingMetadataPtr recording = recordingMetadataFrom(*chunks, *metadata);
        expansion = detectedTimeExpansionFactor(metadata->sampleRate, true, 1,
                                                declaredTimeExpansion(recording.get()));
    }
    input.interpretationFactor = *expansion;
    input.sampleCount = qint64(metadata->sampleCount);
    SampleRangeReader reader;
    // Holds references to locals, so it is valid only while this function runs; the one reader
    // serves all the pieces.
    const ChannelChunkReader read = [&](qint64 start, qint64 count) {
        return readChannel(reader, file, options.parameters.channel, std::uint64_t(start),
                           std::uint64_t(count));
    };
    auto result = detectCalls(read, input, options.parameters);
    if (!result) {
        return Failure{result.error()};
    }
    // The length is the one from the header; the expansion factor is not applied to it here.
    return FileCalls{std::move(result->calls), metadata->duration};
}

// The calls of every recording as one survey table: the window's export columns after the file's.
int runCallsBatch(const Options& options) {
    // The survey rows identify the recording through its key, so the calls' own file-name column
    // is dropped here and from each row below; both must drop the same column or the cells shift
    // against the headers.
    const QByteArray header = surveyHeader(callTableHeaders(Language::En).mid(1));
    // Runs on several pool threads at once: it only reads the shared options, and findCalls makes
    // its own reader on each call.
    const RecordingWork work = [&options](const RecordingKey& key) {
        RecordingOutcome outcome;
        const auto found = findCalls(key.path, options);
        if (!found) {
            // The failure is recorded in the outcome, so the batch can go on with the other
            // recordings.
            outcome.error = found.error();
            return outcome;
        }
        outcome.audioSeconds = found->seconds;
        outcome.items = qint64(found->calls.size());
        for (const TableRow& row : callTableRows(fileNameOfPath(key.path), found->calls)) {
            outcome.rows += surveyRow(key, row.cells().mid(1));
        }
        // A recording without calls still gets a row, with its key and no measurements; otherwise
        // it would leave no trace in the table. Its item count stays 0, having been taken from the
        // calls.
        if (outcome.rows.isEmpty()) {
            outcome.rows = surveyRow(key, {});
        }
        return outcome;
    };
    return runTableBatch({"calls", "calls", options.inputs, options.output, options.batch}, header, work);
}

} // namespace

int runCalls(Arguments arguments) {
    QString problem;
    const auto parsed = parseOptions(arguments, problem);
    if (!parsed) {
        std::fprintf(stderr, "kolibra-cli calls: %s\n%s%s", problem.toLocal8Bit().constData(), kUsage,
                     batchUsage);
        return usageStatus;
    }
    const Options& options = *parsed;
    const bool batch = isBatch(options.inputs, options.batch);
    // Past this check JSON implies a single recording, so the extension rule below holds a batch
    // to .csv or .txt.
    if (batch && options.json) {
        std::fprintf(stderr, "kolibra-cli calls: a batch writes a survey table (CSV), not --json\n%s",
                     kUsage);
        return usageStatus;
    }
    // The output's extension says what it holds, as the table's files and JSON lines are named.
    const bool named = options.json
                           ? hasExtension(options.output, u"json") || hasExtension(options.output, u"jsonl")
                           : hasExtension(options.output, u"csv") || hasExtension(options.output, u"txt");
    // An empty output means standard output, which has no extension to check.
    if (!options.output.isEmpty() && !named) {
        std::fprintf(stderr, "kolibra-cli calls: the output must end in %s\n%s",
                     options.json ? ".json or .jsonl" : ".csv or .txt", kUsage);
        return usageStatus;
    }
    // Both calls come before the paths part, so they precede the detection in a batch as well as
    // in a single run.
    keepLargeBlocksInHeap();
    SpectrumTransform::planQuickly();
    if (batch) {
        return runCallsBatch(options);
    }
    // Not being a batch means exactly one input: parseOptions refuses an empty list, and several
    // inputs make a batch.
    const QString& file = options.inputs.front();
    if (!options.output.isEmpty()) {
        // Asked before the detection, so a refused output costs no reading of the samples.
        if (const auto refused = outputReplacesInput(file, options.output)) {
            return fail(*refused);
        }
    }
    const auto result = findCalls(file, options);
    if (!result) {
        return fail(path::textNamingPath(file, result.error()));
    }

    const QString name = fileNameOfPath(file);
    // The CSV headers are in English here, as in the batch.
    const QByteArray bytes = options.json ? jsonLines(callTableRows(name, result->calls))
                                          : callTableCsv(name, result->calls, Language::En).toUtf8();
    if (options.output.isEmpty()) {
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
        // Ends the last CSV row on standard output; JSON lines bring their own line ends, and a
        // file receives the CSV text as it is.
        if (!options.json) {
            std::fputs("\r\n", stdout);
        }
        // Buffered output may first fail to be written at the flush, as on a full disk, so the
        // flush decides the status.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (const auto failure = writeOutputFile(options.output, bytes)) {
        return fail(*failure);
    }
    // This summary is printed only when the calls went to a file, so it never mixes with a table
    // on standard output.
    std::printf("%s: %zu calls\n", options.output.toLocal8Bit().constData(), result->calls.size());
    return 0;
}

} // namespace kolibra::cli
