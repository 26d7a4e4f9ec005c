/*
 * Draws spectrograms of recordings into picture files, either a single picture or one per
 * recording in a batch. The parsed options decide the branch: the batch hands runFileBatch a
 * function that handles one recording, while the single path takes the format from the output's
 * extension and can show progress. Both draw with drawSpectrogramPicture, which returns the
 * encoded picture in memory, and save it with writeOutputFile. Batch pictures carry the
 * recording's path, size and modification time as text, which a later run with --resume compares
 * to skip finished work.
 */
#include "BatchRun.h"
#include "NumberArguments.h"
#include "OptionWalk.h"
#include "OutputFile.h"
#include "SpectrogramPicture.h"
#include "Subcommands.h"
#include "host/PathRules.h"
#include "shell/SettingsConstants.h"
#include "views/render/SpectrogramPalette.h"
#include "views/spectral/AllocatorTuning.h"
#include "views/spectral/SpectrumTransform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace kolibra::cli {
namespace {

// Limits width and height separately, so the largest picture has 16384 x 16384, about 268 million,
// pixels.
constexpr int kMaximumSide = 16'384;
// Views of at least this many tiles (16 s of audio) show a progress bar.
constexpr std::size_t kProgressTiles = 8;

// What the command line asked for. `output` names a picture file for a single recording but a
// folder for a batch. Options that were not given keep the defaults of SpectrogramLook.
struct Options {
    QStringList inputs;
    QString output;
    SpectrogramLook look;
    BatchOptions batch;
};

const char* const kUsage =
    "usage: kolibra-cli spectrogram FILE -o OUT.png [--width W] [--height H] [--fft N] [--overlap O]\n"
    "         [--window KIND] [--palette KEY] [--threshold DB] [--contrast C] [--start S] [--end S]\n"
    "         [--channel C]\n"
    "       kolibra-cli spectrogram FILE.wav|FOLDER... -o OUTDIR [the same options] [--batch] [--jobs N]\n"
    "         [--resume] [--shard K/N] [--errors FILE]\n"
    "  Several recordings: one PNG picture each in OUTDIR, under the recording's path.\n"
    "  W, H: picture size in pixels (1000 x 500); N: 64 to 8192, a power of two (512);\n"
    "  O: overlap in percent, 0 to 95 (0); KIND: hann, hamming, blackman, parzen, cosine or\n"
    "  rectangular (hann); KEY: a palette key (prism); DB: threshold in dB below 0 (-120);\n"
    "  C: contrast, -50 to 50 (0); S: file seconds (the whole file); channel C counts from 0.\n";

// The options, or a message saying which one is wrong.
std::optional<Options> parseOptions(Arguments arguments, QString& problem) {
    Options options;
    SpectrogramLook& look = options.look;
    const auto take = [&](std::string_view name, const char* value) -> std::optional<QString> {
        // Batch options are matched first and left to their own parser. `value` is null for
        // --batch and --resume, so they must not reach the branches below, which parse it.
        if (isBatchOption(name)) {
            return takeBatchOption(name, value, options.batch);
        }
        if (name == "-o" || name == "--output") {
            options.output = QFile::decodeName(value);
        } else if (name == "--width" || name == "--height") {
            const auto side = parseWhole(value, 1, kMaximumSide);
            if (!side) {
                return invalidValue(name, value);
            }
            (name == "--width" ? look.width : look.height) = *side;
        } else if (name == "--fft") {
            const auto size = parseWhole(value, 64, 8192);
            // The range alone is not enough: 1000 lies between 64 and 8192 but is no power of two,
            // so the list has to refuse it.
            if (!size || !isOneOf(fftSizes, *size)) {
                return invalidValue(name, value);
            }
            look.fftSize = *size;
        } else if (name == "--overlap") {
            const auto overlap = parseNumber(value);
            if (!overlap || *overlap < 0 || *overlap > 95) {
                return invalidValue(name, value);
            }
            look.overlap = *overlap;
        } else if (name == "--window") {
            // Stored before it is checked, which is harmless because a refusal makes parseOptions
            // drop the whole `options`. The palette below works the same way.
            look.windowKind = QString::fromUtf8(value);
            if (!isOneOf(windowKinds, look.windowKind)) {
                return invalidValue(name, value);
            }
        } else if (name == "--palette") {
            look.palette = QString::fromUtf8(value);
            if (!isOneOf(spectrogramPalettes, look.palette)) {
                return invalidValue(name, value);
            }
        } else if (name == "--threshold") {
            const auto threshold = parseNumber(value);
            // Zero itself is refused: the threshold has to lie below 0 dB, as -120 does.
            if (!threshold || *threshold >= 0) {
                return invalidValue(name, value);
            }
            look.threshold = *threshold;
        } else if (name == "--contrast") {
            const auto contrast = parseNumber(value);
            if (!contrast || std::abs(*contrast) > 50) {
                return invalidValue(name, value);
            }
            look.contrast = *contrast;
        } else if (name == "--start" || name == "--end") {
            const auto seconds = parseNumber(value);
            // Each end is checked on its own here. Whether the end lies after the start is decided
            // in drawSpectrogramPicture, which knows the file's duration and supplies an end that
            // was not given.
            if (!seconds || *seconds < 0) {
                return invalidValue(name, value);
            }
            (name == "--start" ? look.start : look.end) = *seconds;
        } else if (name == "--channel") {
            // Only a general bound. drawSpectrogramPicture compares the channel with the file's
            // own count once it has read the header.
            const auto channel = parseWhole(value, 0, 65'535);
            if (!channel) {
                return invalidValue(name, value);
            }
            look.channel = *channel;
        } else {
            return unknownOption(name);
        }
        return std::nullopt;
    };
    // The two names listed take no value. Without them here, "--resume a.wav" would swallow the
    // file name as the option's value.
    if (auto wrong = walkOptions(arguments, options.inputs, {"--batch", "--resume"}, take)) {
        problem = *wrong;
        return std::nullopt;
    }
    if (options.inputs.isEmpty() || options.output.isEmpty()) {
        problem = QStringLiteral("FILE and -o OUT are required");
        return std::nullopt;
    }
    return options;
}

// Redraws one line on standard error, returning to its start with \r. For 10 of 16 tiles, 40 * 10
// / 16 gives 25 hashes, followed by 15 spaces and 62%, as the integer division drops the fraction.
// `total` must not be 0.
void showProgress(std::size_t done, std::size_t total) {
    constexpr int barWidth = 40;
    const int filled = static_cast<int>(barWidth * done / total);
    // The precision cuts the hash string to `filled` characters, so the string must be at least
    // barWidth long. The empty string padded to the remaining width keeps the closing bracket in
    // place.
    std::fprintf(stderr, "\r[%.*s%*s] %3d%% %zu/%zu tiles", filled,
                 "########################################", barWidth - filled, "",
                 static_cast<int>(100 * done / total), done, total);
    if (done == total) {
        std::fputc('\n', stderr);
    }
    std::fflush(stderr);
}

// The writer's name for the output's extension, or nothing when no writer takes it.
QByteArray pictureFormat(const QString& output) {
    // "OUT.PNG" gives "png", in lower case like Qt's own list of formats. A name without a dot
    // gives an empty suffix.
    const qsizetype dot = output.lastIndexOf(u'.');
    const QByteArray suffix = dot < 0 ? QByteArray() : output.mid(dot + 1).toLower().toLatin1();
    return QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

int fail(const QString& message) {
    std::fprintf(stderr, "kolibra-cli spectrogram: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// The text fields by which a resumed batch knows a picture of the same recording, unchanged. Their keys
// have no spaces: QImageReader reads such keys back wrong without decoding the picture.
QList<QPair<QString, QString>> recordingTexts(const RecordingKey& key) {
    // The same list is written into a picture and compared on resume, so a field added here takes
    // part in both. A changed size or modification time makes an older picture count as outdated.
    return {{QStringLiteral("Recording"), key.path},
            {QStringLiteral("RecordingSize"), QString::number(key.size)},
            {QStringLiteral("RecordingModified"), key.modified}};
}

// A missing or unreadable picture returns empty texts. These cannot equal the recording's size,
// which has at least one digit, so the recording is drawn again.
bool showsRecording(const QString& picture, const RecordingKey& key) {
    QImageReader reader(picture, "png");
    for (const auto& [field, value] : recordingTexts(key)) {
        if (reader.text(field) != value) {
            return false;
        }
    }
    return true;
}

// One picture per recording, the recordings' tree mirrored under the output folder.
int runSpectrogramBatch(const Options& options) {
    // A folder that does not exist yet is accepted, because it is made when the first picture is
    // saved. Only an existing file of that name stops the batch.
    if (QFileInfo(options.output).exists() && !QFileInfo(options.output).isDir()) {
        return fail(
            QStringLiteral("%1 is not a folder; a batch writes its pictures into one").arg(options.output));
    }
    const RecordingWork work = [&options](const RecordingKey& key) {
        RecordingOutcome outcome;
        const QString picture = mirroredPicturePath(options.output, key.path);
        // Checked before the drawing, since that is the cost a resumed run wants to avoid.
        if (options.batch.resume && showsRecording(picture, key)) {
            outcome.skipped = true;
            return outcome;
        }
        // One thread per recording: the batch's jobs already keep every core busy.
        const auto drawn =
            drawSpectrogramPicture(key.path, options.look, "png", {1, {}, recordingTexts(key)});
        if (!drawn) {
            outcome.error = drawn.error();
            return outcome;
        }
        // The folder is made only after the drawing succeeded, so a recording that cannot be drawn
        // leaves no empty folder behind.
        const QString folder = QFileInfo(picture).path();
        if (!QDir().mkpath(folder)) {
            outcome.error = cannotWrite(folder, QStringLiteral("the folder cannot be made"));
        } else if (const auto failure = writeOutputFile(picture, drawn->bytes)) {
            outcome.error = *failure;
        }
        // These are the seconds shown, not the recording's full length: --start 5 --end 15 counts
        // 10 for a recording of a minute. The item counts only when its picture was written.
        outcome.audioSeconds = drawn->seconds;
        outcome.items = outcome.error.isEmpty() ? 1 : 0;
        return outcome;
    };
    return runFileBatch({"spectrogram", "pictures", options.inputs, options.output, options.batch}, work);
}

} // namespace

// Renders a file's spectrogram to an image with the window's tile grid, frame computation and renderer.
int runSpectrogram(Arguments arguments) {
    QString problem;
    const auto parsed = parseOptions(arguments, problem);
    if (!parsed) {
        std::fprintf(stderr, "kolibra-cli spectrogram: %s\n%s%s", problem.toLocal8Bit().constData(), kUsage,
                     batchUsage);
        return usageStatus;
    }
    const Options& options = *parsed;
    // Both calls come before the branch, so they take effect ahead of the drawing in a batch as
    // well as for a single picture.
    keepLargeBlocksInHeap();
    SpectrumTransform::planQuickly();
    if (isBatch(options.inputs, options.batch)) {
        return runSpectrogramBatch(options);
    }
    // The format follows the output's extension, which must be one Qt can write.
    const QByteArray format = pictureFormat(options.output);
    if (format.isEmpty()) {
        std::fprintf(stderr, "kolibra-cli spectrogram: the output must end in a picture extension: %s\n%s",
                     QImageWriter::supportedImageFormats().join(", ").constData(), kUsage);
        return usageStatus;
    }
    const QString& file = options.inputs.front();
    // Still needed after the extension check, because a path ending in .png can be a link to the
    // recording.
    if (const auto refused = outputReplacesInput(file, options.output)) {
        return fail(*refused);
    }
    // `threads` stays 0 here, which means one per core, unlike the single thread a batch gives
    // each recording.
    PictureDrawing drawing;
    bool progressShown = false;
    // Views of fewer than 8 tiles stay silent. `progressShown` remembers that a bar was drawn, for
    // the error path below.
    drawing.progress = [&](std::size_t done, std::size_t total) {
        if (total >= kProgressTiles) {
            progressShown = true;
            showProgress(done, total);
        }
    };
    const auto drawn = drawSpectrogramPicture(file, options.look, format, drawing);
    if (!drawn) {
        // A drawing that fails midway leaves the bar's line open, so it is ended before the
        // message.
        if (progressShown) {
            std::fputc('\n', stderr);
        }
        return fail(path::textNamingPath(file, drawn.error()));
    }
    // The picture is fully encoded in memory by now, so a failed drawing or encoding has not
    // touched the output.
    if (const auto failure = writeOutputFile(options.output, drawn->bytes)) {
        return fail(*failure);
    }
    std::printf("%s: %d x %d, %zu tiles, %zu frames\n", options.output.toLocal8Bit().constData(),
                options.look.width, options.look.height, drawn->tiles, drawn->frames);
    return 0;
}

} // namespace kolibra::cli
