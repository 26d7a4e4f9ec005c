#include "ChannelReading.h"
#include "NumberArguments.h"
#include "OptionWalk.h"
#include "Subcommands.h"
#include "host/ProgramFiles.h"
#include "host/SampleRangeReader.h"
#include "host/WavHeaderReader.h"
#include "shell/Translator.h"
#include "views/export/CanvasExportSettings.h"
#include "views/export/ExportComposer.h"
#include "views/export/ExportEncoding.h"
#include "views/export/ExportPanels.h"
#include "views/spectral/AllocatorTuning.h"
#include "views/spectral/SpectrogramComputation.h"
#include "views/spectral/SpectrumTransform.h"
#include "views/tiles/SpectrogramTiling.h"

#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace kolibra::cli {
namespace {

constexpr int kMaximumSide = 16'384;
// The graph boxes of a main window whose panels the export is laid out from: as wide as a box of the
// window at its opening size, the oscillogram half as high as the spectrogram.
constexpr double kScreenBoxWidth = 1000;
constexpr double kOscillogramHeight = 150;
constexpr double kSpectrogramHeight = 300;

struct Options {
    QString file;
    QString output;
    int width = CanvasExportSettings::openingSize.width();
    int height = CanvasExportSettings::openingSize.height();
    bool spectrogram = true;
    bool oscillogram = true;
    bool left = true;
    bool right = true;
    std::optional<double> start;
    std::optional<double> end;
    bool showTitle = true;
};

const char* const kUsage =
    "usage: kolibra-cli export FILE.wav -o OUT.png|OUT.jpg|OUT.svg [--width W] [--height H]\n"
    "         [--graphs spectrogram|oscillogram|both] [--channels left|right|both] [--start S] [--end S]\n"
    "         [--no-title]\n"
    "  The picture the main window's Save canvas writes for these graphs: W x H pixels (3000 x 1400),\n"
    "  both graphs of both channels by default; S: file seconds (the whole file). The format follows\n"
    "  the output's extension.\n";

std::optional<Options> parseOptions(Arguments arguments, QString& problem) {
    Options options;
    const auto take = [&](std::string_view name, const char* value) -> std::optional<QString> {
        if (name == "--no-title") {
            options.showTitle = false;
            return std::nullopt;
        }
        if (name == "-o" || name == "--output") {
            options.output = QFile::decodeName(value);
        } else if (name == "--width" || name == "--height") {
            const auto side = parseWhole(value, 1, kMaximumSide);
            if (!side) {
                return invalidValue(name, value);
            }
            (name == "--width" ? options.width : options.height) = *side;
        } else if (name == "--graphs" || name == "--channels") {
            const std::string_view choice = value;
            const bool first = choice == "both" || choice == (name == "--graphs" ? "spectrogram" : "left");
            const bool second = choice == "both" || choice == (name == "--graphs" ? "oscillogram" : "right");
            if (!first && !second) {
                return invalidValue(name, value);
            }
            (name == "--graphs" ? options.spectrogram : options.left) = first;
            (name == "--graphs" ? options.oscillogram : options.right) = second;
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
    if (auto wrong = walkOptions(arguments, options.file, {"--no-title"}, take)) {
        problem = *wrong;
        return std::nullopt;
    }
    if (options.file.isEmpty() || options.output.isEmpty()) {
        problem = QStringLiteral("FILE and -o OUT are required");
        return std::nullopt;
    }
    return options;
}

int fail(const QString& message) {
    std::fprintf(stderr, "kolibra-cli export: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// The tiles the window would hold for this view, computed on every core from the file.
Result<LaneSpectrogram> spectrogramTiles(const QString& path, int channel, qint64 total, double sampleRate,
                                         double viewStart, double viewDuration,
                                         const SpectralSettings& spectral) {
    const qint64 first = std::clamp<qint64>(qint64(std::floor(viewStart * sampleRate)), 0, total);
    const qint64 last =
        std::clamp<qint64>(qint64(std::ceil((viewStart + viewDuration) * sampleRate)), first, total);
    const std::vector<TileSpan> spans =
        tileGrid(first, last, total, tileSamples(sampleRate, spectral.fftSize));
    const double overlap =
        effectiveOverlap(spectral.overlap, kScreenBoxWidth, sampleRate, viewDuration, spectral.fftSize);
    LaneSpectrogram lane;
    lane.viewStart = viewStart;
    lane.viewDuration = viewDuration;
    lane.tiles.resize(spans.size());
    std::atomic<std::size_t> next = 0;
    std::mutex failureLock;
    QString failure;
    const auto work = [&] {
        SampleRangeReader reader;
        for (std::size_t index = next++; index < spans.size(); index = next++) {
            const TileSpan span = spans[index];
            // The tile and one FFT length on each side, as the window's progressive source cuts it.
            const qint64 from = std::max<qint64>(0, span.startSample - spectral.fftSize);
            const qint64 to = std::min(total, span.endSample + spectral.fftSize);
            const auto samples =
                readChannel(reader, path, channel, std::uint64_t(from), std::uint64_t(to - from));
            if (!samples.ok()) {
                const std::lock_guard lock(failureLock);
                failure = samples.error();
                return;
            }
            const SpectrogramRequest request =
                cutSpectrogramSegment(*samples, from, span.startSample, span.endSample, spectral.fftSize,
                                      overlap, spectral.windowKind);
            lane.tiles[index] = {
                span.startSample, span.endSample,
                std::make_shared<const SpectrogramFrames>(computeSpectrogramFrames(request))};
        }
    };
    std::vector<std::thread> threads;
    const auto count = std::clamp<std::size_t>(std::size_t(QThread::idealThreadCount()), 1,
                                               std::max<std::size_t>(1, spans.size()));
    for (std::size_t i = 0; i < count; ++i) {
        threads.emplace_back(work);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (!failure.isEmpty()) {
        return Failure{failure};
    }
    return lane;
}

} // namespace

// Composes the shown-graphs picture of a file with the export's own panels, layout and encoders.
int runExport(Arguments arguments) {
    for (const char* argument : arguments) {
        if (std::string_view(argument) == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    QString problem;
    const auto parsed = parseOptions(arguments, problem);
    if (!parsed) {
        std::fprintf(stderr, "kolibra-cli export: %s\n%s", problem.toLocal8Bit().constData(), kUsage);
        return usageStatus;
    }
    const Options& options = *parsed;
    const QString format = options.output.section(u'.', -1).toLower();
    if (options.output.lastIndexOf(u'.') < 0 || !isExportFormat(format)) {
        std::fprintf(stderr, "kolibra-cli export: the output must end in .png, .jpg or .svg\n%s", kUsage);
        return usageStatus;
    }
    // Titles, tags and axes are text: drawing it needs a GUI application, never a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int argc = 1;
    char name[] = "kolibra-cli";
    char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);
    keepLargeBlocksInHeap();
    SpectrumTransform::planQuickly();
    const auto metadata = readWavMetadata(options.file);
    if (!metadata) {
        return fail(metadata.error());
    }
    const double sampleRate = metadata->sampleRate;
    const auto total = qint64(metadata->sampleCount);
    const double viewStart = options.start.value_or(0);
    const double viewEnd = std::min(metadata->duration, options.end.value_or(metadata->duration));
    if (!(viewEnd > viewStart) || sampleRate <= 0) {
        return fail(QStringLiteral("nothing to draw between %1 s and %2 s").arg(viewStart).arg(viewEnd));
    }
    std::vector<int> channels;
    if (options.left) {
        channels.push_back(0);
    }
    if (options.right && metadata->channels > 1) {
        channels.push_back(1);
    } else if (options.right && !options.left) {
        return fail(QStringLiteral("the file has no right channel"));
    }

    const AppliedSettings settings;
    const double viewDuration = viewEnd - viewStart;
    GraphChromeView view;
    view.viewStart = viewStart;
    view.viewDuration = viewDuration;
    view.visibleEnd = viewEnd;
    view.frequencyMax = sampleRate / 2;
    view.spectrogramBox = {kScreenBoxWidth, options.spectrogram ? kSpectrogramHeight : kOscillogramHeight};
    const bool both = options.spectrogram && options.oscillogram;
    const QString oscillogramTitle = translate(Language::En, u"workspace.oscillogramTitle");
    const QString spectrogramTitle = translate(Language::En, u"workspace.spectrogramTitle");

    // Lanes in channel order, the oscillogram above the spectrogram, as the window stacks them.
    std::vector<ExportPanel> panels;
    const qint64 first = std::clamp<qint64>(qint64(std::floor(viewStart * sampleRate)), 0, total);
    const qint64 last = std::clamp<qint64>(qint64(std::ceil(viewEnd * sampleRate)), first, total);
    SampleRangeReader reader;
    for (std::size_t lane = 0; lane < channels.size(); ++lane) {
        if (options.oscillogram) {
            auto samples = readChannel(reader, options.file, channels[lane], std::uint64_t(first),
                                       std::uint64_t(last - first));
            if (!samples.ok()) {
                return fail(samples.error());
            }
            panels.push_back(oscillogramExportPanel(
                oscillogramTitle, {kScreenBoxWidth, both ? kOscillogramHeight : kSpectrogramHeight},
                {*samples, first, sampleRate, viewStart, viewDuration, int(lane)}, settings, false, view));
        }
        if (options.spectrogram) {
            auto tiles = spectrogramTiles(options.file, channels[lane], total, sampleRate, viewStart,
                                          viewDuration, settings.spectral);
            if (!tiles.ok()) {
                return fail(tiles.error());
            }
            panels.push_back(spectrogramExportPanel(spectrogramTitle, {kScreenBoxWidth, kSpectrogramHeight},
                                                    std::move(*tiles), sampleRate, settings, view));
        }
    }
    const QImage picture = composeCanvasExport(panels, exportFrame(settings, view),
                                               {options.width, options.height}, options.showTitle);
    const Result<QByteArray> bytes = encodeCanvasExport(picture, format);
    if (!bytes.ok()) {
        return fail(bytes.error());
    }
    if (const auto written = writeBytesToFile(options.output, *bytes); !written.ok()) {
        return fail(QStringLiteral("cannot write %1: %2").arg(options.output, written.error()));
    }
    std::printf("%s: %d x %d, %zu panels\n", options.output.toLocal8Bit().constData(), options.width,
                options.height, panels.size());
    return 0;
}

} // namespace kolibra::cli
