/*
 * Describes WAV recordings in one of two shapes: a single file as a JSON object, or a set of
 * recordings as a table. runInfo gathers the options for both and then branches. With --csv,
 * runInfoTable hands runTableBatch a function that turns one recording into its row; otherwise one
 * recording is read and printed directly. Both ways read the header before the chunks, because
 * decoding the GUANO fields takes both. They differ when the chunks cannot be read: the table
 * leaves the GUANO cells empty, the JSON form stops with status 1.
 */
#include "BatchRun.h"
#include "OptionWalk.h"
#include "Subcommands.h"
#include "batch/SurveyTable.h"
#include "host/FileExtension.h"
#include "host/PathRules.h"
#include "host/WavChunks.h"
#include "host/WavHeaderReader.h"
#include "metadata/RecordingMetadata.h"

#include <QFile>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace kolibra::cli {
namespace {

const char* const kUsage =
    "usage: kolibra-cli info FILE\n"
    "       kolibra-cli info FILE.wav|FOLDER... --csv [-o files.csv] [--jobs N] [--resume]\n"
    "         [--shard K/N] [--errors FILE]\n"
    "  FILE: its header, metadata chunks and GUANO fields as JSON. --csv: one row per\n"
    "  recording: sample rate (Hz), channels, bits per sample, duration (s) and the main GUANO\n"
    "  fields (timestamp, position, make, model, serial, TE, species identified).\n";

// Adds the shared help on batch options after the command's own, and returns the status so that
// callers can return the call itself.
int usage(const QString& problem) {
    std::fprintf(stderr, "kolibra-cli info: %s\n%s%s", problem.toLocal8Bit().constData(), kUsage, batchUsage);
    return usageStatus;
}

// The GUANO fields that say where, when, with what and what was heard, as their recorders write them.
constexpr std::array kGuanoColumns = {"Timestamp",       "Loc Position",     "Make", "Model", "Serial", "TE",
                                      "Species Auto ID", "Species Manual ID"};

// Gives one cell per entry of kGuanoColumns whatever happens, so that a row keeps its width.
// Unreadable chunks, a missing GUANO block, a binary one and an absent field all leave empty cells
// and raise no error.
QStringList guanoCells(const QString& path, const WavMetadata& header) {
    QStringList cells(qsizetype(kGuanoColumns.size()));
    const auto chunks = readWavChunks(path);
    const RecordingMetadataPtr recording = chunks ? recordingMetadataFrom(*chunks, header) : nullptr;
    if (!recording || !recording->guano || recording->guano->notText) {
        return cells;
    }
    for (std::size_t i = 0; i < kGuanoColumns.size(); ++i) {
        cells[qsizetype(i)] =
            recording->guano->value(QString::fromLatin1(kGuanoColumns[i])).value_or(QString());
    }
    return cells;
}

// The listing of every recording: where and how it was recorded, from its header and its GUANO fields.
int runInfoTable(const QStringList& inputs, const QString& output, const BatchOptions& options) {
    // These four titles must stay in the order of the four values that `work` puts in a row. The
    // GUANO titles need no such care, as they come from the same array that guanoCells walks.
    QStringList columns{QStringLiteral("Sample rate (Hz)"), QStringLiteral("Channels"),
                        QStringLiteral("Bits"), QStringLiteral("Duration (s)")};
    for (const char* field : kGuanoColumns) {
        columns.append(QStringLiteral("GUANO %1").arg(QLatin1String(field)));
    }
    const QByteArray header = surveyHeader(columns);
    // Captures nothing and keeps its results in its own `outcome`, so the row of one recording
    // does not depend on any other.
    const RecordingWork work = [](const RecordingKey& key) {
        RecordingOutcome outcome;
        const auto metadata = readWavMetadata(key.path);
        if (!metadata) {
            // A recording without a readable header yields an error and no row.
            outcome.error = metadata.error();
            return outcome;
        }
        outcome.audioSeconds = metadata->duration;
        // The duration is written in fixed notation with six decimals, so 2.5 s becomes 2.500000.
        // The default format would switch to an exponent for very small or large values.
        outcome.rows = surveyRow(key, QStringList{QString::number(metadata->sampleRate),
                                                  QString::number(metadata->channels),
                                                  QString::number(metadata->bitsPerSample),
                                                  QString::number(metadata->duration, 'f', 6)} +
                                          guanoCells(key.path, *metadata));
        return outcome;
    };
    return runTableBatch({"info", nullptr, inputs, output, options}, header, work);
}

} // namespace

// Answers like read_wav_metadata: the WavMetadata record as JSON, keys in record order, followed by the
// container, the metadata chunks and the GUANO fields; or the error text on standard error with status 1.
// With --csv, a survey table of the recordings instead.
int runInfo(Arguments arguments) {
    QStringList inputs;
    QString output;
    BatchOptions batch;
    bool csv = false;
    const auto take = [&](std::string_view name, const char* value) -> std::optional<QString> {
        // Batch options are tried first and fill `batch`; only the names left over reach the tests
        // below.
        if (isBatchOption(name)) {
            return takeBatchOption(name, value, batch);
        }
        if (name == "--csv") {
            csv = true;
        } else if (name == "-o" || name == "--output") {
            output = QFile::decodeName(value);
        } else {
            return unknownOption(name);
        }
        return std::nullopt;
    };
    if (const auto wrong = walkOptions(arguments, inputs, {"--csv", "--batch", "--resume"}, take)) {
        return usage(*wrong);
    }
    if (inputs.isEmpty()) {
        return usage(QStringLiteral("FILE is required"));
    }
    if (csv) {
        // An empty output means that none was named, so there is no extension to check.
        if (!output.isEmpty() && !hasExtension(output, u"csv") && !hasExtension(output, u"txt")) {
            return usage(QStringLiteral("the output must end in .csv or .txt"));
        }
        return runInfoTable(inputs, output, batch);
    }
    if (isBatch(inputs, batch) || !output.isEmpty()) {
        return usage(QStringLiteral("several recordings, and an output file, go with --csv"));
    }
    // The list was checked above for being empty, so front() is valid. The reference holds because
    // `inputs` is not changed after this.
    const QString& path = inputs.front();
    if (!hasExtension(path, u"wav")) {
        std::fputs("The file must use the .wav extension.\n", stderr);
        return 1;
    }
    const auto metadata = readWavMetadata(path);
    if (!metadata) {
        std::fprintf(stderr, "%s\n", path::textNamingPath(path, metadata.error()).toLocal8Bit().constData());
        return 1;
    }
    // The ordered type keeps keys as they are inserted, so the order of these assignments is the
    // order of the output. Plain nlohmann::json would sort them by name.
    nlohmann::ordered_json json;
    json["audioFormat"] = metadata->audioFormat;
    json["channels"] = metadata->channels;
    json["sampleRate"] = metadata->sampleRate;
    json["byteRate"] = metadata->byteRate;
    json["blockAlign"] = metadata->blockAlign;
    json["bitsPerSample"] = metadata->bitsPerSample;
    json["dataOffset"] = metadata->dataOffset;
    json["dataSize"] = metadata->dataSize;
    json["sampleCount"] = metadata->sampleCount;
    json["duration"] = metadata->duration;
    // Read before anything is printed, so a failure here leaves standard output empty and not
    // holding half an object.
    const auto chunks = readWavChunks(path);
    if (!chunks) {
        std::fprintf(stderr, "%s\n", path::textNamingPath(path, chunks.error()).toLocal8Bit().constData());
        return 1;
    }
    json["container"] = containerName(chunks->container).toStdString();
    // Set explicitly so that a file without such chunks shows an empty array. Without this line
    // the key would be missing.
    json["metadataChunks"] = nlohmann::ordered_json::array();
    for (const WavChunk& chunk : chunks->chunks) {
        // Each inner pair begins with a string, which makes the library build an object from the
        // braces. Going through Latin-1 turns any byte of the id into a valid character; dump()
        // throws on text that is not valid UTF-8.
        json["metadataChunks"].push_back({{"id", QString::fromLatin1(chunk.id).toStdString()},
                                          {"size", chunk.size},
                                          {"afterData", chunk.afterData}});
    }
    const RecordingMetadataPtr recording = recordingMetadataFrom(*chunks, *metadata);
    // The key is present either way: null stands for no GUANO block, or for one that is not text.
    if (recording && recording->guano && !recording->guano->notText) {
        json["guano"] = guanoToJson(*recording->guano);
    } else {
        json["guano"] = nullptr;
    }
    // What could not be read is said beside the answer, which stays valid JSON.
    if (const auto size = recording ? recording->unreadGuanoSize() : std::nullopt) {
        // Only a note: the JSON is still printed and the status stays 0.
        std::fprintf(stderr, "kolibra-cli info: the GUANO chunk of %llu bytes is too large to be read\n",
                     static_cast<unsigned long long>(*size));
    } else if (recording && recording->guano && recording->guano->notText) {
        std::fputs("kolibra-cli info: the GUANO chunk is binary data, not text\n", stderr);
    }
    std::printf("%s\n", json.dump(2).c_str());
    return 0;
}

} // namespace kolibra::cli
