#include "NumberArguments.h"
#include "OptionWalk.h"
#include "OutputFile.h"
#include "Subcommands.h"
#include "TileDrawing.h"
#include "host/PathRules.h"
#include "host/WavHeaderReader.h"
#include "shell/SettingsConstants.h"
#include "views/render/SpectrogramPalette.h"
#include "views/render/SpectrogramRenderer.h"
#include "views/spectral/AllocatorTuning.h"
#include "views/spectral/SpectrumTransform.h"
#include "views/tiles/SpectrogramTiling.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace kolibra::cli {
namespace {

constexpr int kMaximumSide = 16'384;
// Views of at least this many tiles (16 s of audio) show a progress bar.
constexpr std::size_t kProgressTiles = 8;

struct Options {
    QString file;
    QString output;
    int width = 1000;
    int height = 500;
    int fftSize = 512;
    double overlap = 0;
    QString windowKind = QStringLiteral("hann");
    QString palette = QStringLiteral("prism");
    double threshold = -120;
    double contrast = 0;
    std::optional<double> start;
    std::optional<double> end;
    int channel = 0;
};

const char* const kUsage =
    "usage: kolibra-cli spectrogram FILE -o OUT.png [--width W] [--height H] [--fft N] [--overlap O]\n"
    "         [--window KIND] [--palette KEY] [--threshold DB] [--contrast C] [--start S] [--end S]\n"
    "         [--channel C]\n"
    "  W, H: picture size in pixels (1000 x 500); N: 64 to 8192, a power of two (512);\n"
    "  O: overlap in percent, 0 to 95 (0); KIND: hann, hamming, blackman, parzen, cosine or\n"
    "  rectangular (hann); KEY: a palette key (prism); DB: threshold in dB below 0 (-120);\n"
    "  C: contrast, -50 to 50 (0); S: file seconds (the whole file); channel C counts from 0.\n";

// The options, or a message saying which one is wrong.
std::optional<Options> parseOptions(Arguments arguments, QString& problem) {
    Options options;
    const auto take = [&](std::string_view name, const char* value) -> std::optional<QString> {
        if (name == "-o" || name == "--output") {
            options.output = QFile::decodeName(value);
        } else if (name == "--width" || name == "--height") {
            const auto side = parseWhole(value, 1, kMaximumSide);
            if (!side) {
                return invalidValue(name, value);
            }
            (name == "--width" ? options.width : options.height) = *side;
        } else if (name == "--fft") {
            const auto size = parseWhole(value, 64, 8192);
            if (!size || !isOneOf(fftSizes, *size)) {
                return invalidValue(name, value);
            }
            options.fftSize = *size;
        } else if (name == "--overlap") {
            const auto overlap = parseNumber(value);
            if (!overlap || *overlap < 0 || *overlap > 95) {
                return invalidValue(name, value);
            }
            options.overlap = *overlap;
        } else if (name == "--window") {
            options.windowKind = QString::fromUtf8(value);
            if (!isOneOf(windowKinds, options.windowKind)) {
                return invalidValue(name, value);
            }
        } else if (name == "--palette") {
            options.palette = QString::fromUtf8(value);
            if (!isOneOf(spectrogramPalettes, options.palette)) {
                return invalidValue(name, value);
            }
        } else if (name == "--threshold") {
            const auto threshold = parseNumber(value);
            if (!threshold || *threshold >= 0) {
                return invalidValue(name, value);
            }
            options.threshold = *threshold;
        } else if (name == "--contrast") {
            const auto contrast = parseNumber(value);
            if (!contrast || std::abs(*contrast) > 50) {
                return invalidValue(name, value);
            }
            options.contrast = *contrast;
        } else if (name == "--start" || name == "--end") {
            const auto seconds = parseNumber(value);
            if (!seconds || *seconds < 0) {
                return invalidValue(name, value);
            }
            (name == "--start" ? options.start : options.end) = *seconds;
        } else if (name == "--channel") {
            const auto channel = parseWhole(value, 0, 65'535);
            if (!channel) {
                return invalidValue(name, value);
            }
            options.channel = *channel;
        } else {
            return unknownOption(name);
        }
        return std::nullopt;
    };
    if (auto wrong = walkOptions(arguments, options.file, {}, take)) {
        problem = *wrong;
        return std::nullopt;
    }
    if (options.file.isEmpty() || options.output.isEmpty()) {
        problem = QStringLiteral("FILE and -o OUT are required");
        return std::nullopt;
    }
    return options;
}

void showProgress(std::size_t done, std::size_t total) {
    constexpr int barWidth = 40;
    const int filled = static_cast<int>(barWidth * done / total);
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
    const qsizetype dot = output.lastIndexOf(u'.');
    const QByteArray suffix = dot < 0 ? QByteArray() : output.mid(dot + 1).toLower().toLatin1();
    return QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray();
}

int fail(const QString& message) {
    std::fprintf(stderr, "kolibra-cli spectrogram: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

// Renders a file's spectrogram to an image with the window's tile grid, frame computation and renderer.
int runSpectrogram(Arguments arguments) {
    QString problem;
    const auto parsed = parseOptions(arguments, problem);
    if (!parsed) {
        std::fprintf(stderr, "kolibra-cli spectrogram: %s\n%s", problem.toLocal8Bit().constData(), kUsage);
        return usageStatus;
    }
    const Options& options = *parsed;
    // The format follows the output's extension, which must be one Qt can write.
    const QByteArray format = pictureFormat(options.output);
    if (format.isEmpty()) {
        std::fprintf(stderr, "kolibra-cli spectrogram: the output must end in a picture extension: %s\n%s",
                     QImageWriter::supportedImageFormats().join(", ").constData(), kUsage);
        return usageStatus;
    }
    if (const auto refused = outputReplacesInput(options.file, options.output)) {
        return fail(*refused);
    }
    keepLargeBlocksInHeap();
    SpectrumTransform::planQuickly();
    const auto metadata = readWavMetadata(options.file);
    if (!metadata) {
        return fail(path::textNamingPath(options.file, metadata.error()));
    }
    if (options.channel >= metadata->channels) {
        return fail(
            QStringLiteral("the file has %1 channel(s); channels count from 0").arg(metadata->channels));
    }
    const double sampleRate = metadata->sampleRate;
    const auto total = static_cast<qint64>(metadata->sampleCount);
    const double viewStart = options.start.value_or(0);
    const double viewEnd = std::min(metadata->duration, options.end.value_or(metadata->duration));
    if (!(viewEnd > viewStart)) {
        return fail(QStringLiteral("nothing to draw between %1 s and %2 s").arg(viewStart).arg(viewEnd));
    }

    // The grid the window lays over the same view, with its padding tiles; the picture is as wide as
    // the window's box would be.
    const double viewDuration = viewEnd - viewStart;
    const double overlap =
        effectiveOverlap(options.overlap, options.width, sampleRate, viewDuration, options.fftSize);
    const auto first = static_cast<qint64>(std::floor(viewStart * sampleRate));
    const auto last = static_cast<qint64>(std::ceil(viewEnd * sampleRate));
    const qint64 visibleStart = std::clamp<qint64>(first, 0, total);
    const qint64 visibleEnd = std::max(visibleStart, std::min(total, last));
    const std::vector<TileSpan> spans =
        tileGrid(visibleStart, visibleEnd, total, tileSamples(sampleRate, options.fftSize));

    SpectrogramRenderInput input;
    input.viewStart = viewStart;
    input.viewDuration = viewDuration;
    input.frequencyMin = 0;
    input.frequencyMax = sampleRate / 2;
    input.sampleRate = sampleRate;
    input.palette = options.palette;
    input.contrast = options.contrast;
    input.threshold = options.threshold;

    // Drawn as colour-table indices: the same picture in a third of the bytes to compress.
    QImage image =
        indexedSpectrogramCanvas(QSize(options.width, options.height), options.palette, options.contrast);
    const bool progress = spans.size() >= kProgressTiles;
    const TileSource source{options.file,    options.channel, total,
                            options.fftSize, overlap,         options.windowKind};
    const auto frameCount = drawSpectrogramTiles(image, input, source, spans, [&](std::size_t done) {
        if (progress) {
            showProgress(done, spans.size());
        }
    });
    if (!frameCount.ok()) {
        if (progress) {
            std::fputc('\n', stderr);
        }
        return fail(path::textNamingPath(options.file, frameCount.error()));
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // zlib's fastest level (11 on Qt's scale of 0 to 100): at the default level a noisy spectrogram
    // takes longer to squeeze than to compute, for a file only a few percent smaller.
    writer.setCompression(11);
    if (!writer.write(image)) {
        return fail(cannotWrite(options.output, writer.errorString()));
    }
    if (const auto failure = writeOutputFile(options.output, bytes)) {
        return fail(*failure);
    }
    std::printf("%s: %d x %d, %zu tiles, %zu frames\n", options.output.toLocal8Bit().constData(),
                options.width, options.height, spans.size(), *frameCount);
    return 0;
}

} // namespace kolibra::cli
