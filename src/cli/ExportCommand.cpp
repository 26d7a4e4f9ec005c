/*
 * Draws a stretch of a recording as the picture of the window's canvas export and writes it in the
 * format the output name asks for. runExport parses the options, reads the header, settles the
 * stretch and the channels, and builds one panel per graph and channel. A panel carries a render
 * closure, so samples are read later, while composeCanvasExport draws. The closures can return
 * only an image, so they report read errors through one shared string, which runExport checks
 * before it encodes anything.
 */
#include "ChannelReading.h"
#include "NumberArguments.h"
#include "OptionWalk.h"
#include "OutputFile.h"
#include "Subcommands.h"
#include "TileDrawing.h"
#include "host/PathRules.h"
#include "host/SampleRangeReader.h"
#include "host/WavHeaderReader.h"
#include "shell/Translator.h"
#include "views/export/CanvasExportSettings.h"
#include "views/export/ExportComposer.h"
#include "views/export/ExportEncoding.h"
#include "views/export/ExportPanels.h"
#include "views/render/GraphPictures.h"
#include "views/render/OscillogramRenderer.h"
#include "views/spectral/AllocatorTuning.h"
#include "views/spectral/SpectrumTransform.h"
#include "views/tiles/SpectrogramTiling.h"

#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace kolibra::cli {
namespace {

// Limits the width and the height separately. An RGB32 image of the largest size takes 16,384 x
// 16,384 x 4 bytes, which is 1 GiB.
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
    // File seconds. Unset, the start becomes 0 and the end becomes the file's length, which is
    // known only after the header is read.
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

// Answers nothing and fills `problem` when the command line is wrong. The order of start and end
// is left to runExport, which also knows the file's length.
std::optional<Options> parseOptions(Arguments arguments, QString& problem) {
    Options options;
    const auto take = [&](std::string_view name, const char* value) -> std::optional<QString> {
        // A flag without a value, so it is handled before the branches that read `value`.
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
            // Both options share this logic. "--graphs oscillogram" gives first = false and second
            // = true, which switches the spectrogram off; "both" sets the two; a word matching
            // neither is refused, so at least one graph and one channel stay on.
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
    // The second argument is a single string here, not a list as for the calls command, because an
    // export draws one file.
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

// The shown part of the file and how the window would look at it.
struct ExportView {
    QString file;
    qint64 total = 0;
    double sampleRate = 0;
    double viewStart = 0;
    double viewDuration = 0;
    AppliedSettings settings;
};

// The samples [first, last) of the view, within the file.
std::pair<qint64, qint64> shownSamples(const ExportView& view) {
    // The start is rounded down and the end up, so samples partly inside the view are kept: at
    // 1000 Hz, a view from 0.0105 s lasting 0.01 s gives [10, 21). The end is clamped to no less
    // than the start, so the range can be empty but never reversed.
    const qint64 first =
        std::clamp<qint64>(qint64(std::floor(view.viewStart * view.sampleRate)), 0, view.total);
    const qint64 last = std::clamp<qint64>(
        qint64(std::ceil((view.viewStart + view.viewDuration) * view.sampleRate)), first, view.total);
    return {first, last};
}

// A lane's spectrogram drawn at the export's size as its tiles are computed: the tiles the window
// would hold for this view, never all held at once.
ExportPanel::Render spectrogramRender(const ExportView& view, int channel,
                                      const std::shared_ptr<QString>& failure) {
    const SpectralSettings& spectral = view.settings.spectral;
    const auto [first, last] = shownSamples(view);
    // Only the spans are worked out now; the tiles themselves are computed when the closure below
    // runs.
    std::vector<TileSpan> spans =
        tileGrid(first, last, view.total, tileSamples(view.sampleRate, spectral.fftSize));
    // The overlap follows the width of the screen box, not the width of the export, so --width
    // changes the size of the picture but not the spectra it is drawn from.
    const TileSource source{view.file,
                            channel,
                            view.total,
                            spectral.fftSize,
                            effectiveOverlap(spectral.overlap, kScreenBoxWidth, view.sampleRate,
                                             view.viewDuration, spectral.fftSize),
                            spectral.windowKind};
    SpectrogramRenderInput input;
    input.viewStart = view.viewStart;
    input.viewDuration = view.viewDuration;
    input.frequencyMin = 0;
    // Half the sample rate is the highest frequency the samples can hold, so the lane shows the
    // full range from 0 Hz.
    input.frequencyMax = view.sampleRate / 2;
    input.sampleRate = view.sampleRate;
    input.palette = view.settings.spectrogramPalette;
    input.contrast = view.settings.spectrogramContrast;
    input.threshold = spectral.threshold;
    // Runs after this function has returned, so it owns copies of the source, the spans and the
    // input, and shares only the failure text.
    return [source, spans = std::move(spans), input, failure](QSize pixels, double) {
        // A text already in `failure` means that an earlier panel could not be read. Leaving at
        // once saves the work on a picture that will not be written and keeps the first error.
        if (spans.empty() || !canRenderSpectrogram(input) || !failure->isEmpty()) {
            return QImage();
        }
        QImage image(pixels, QImage::Format_RGB32);
        if (const auto drawn = drawSpectrogramTiles(image, input, source, spans); !drawn.ok()) {
            *failure = drawn.error();
            return QImage();
        }
        return image;
    };
}

// A lane's oscillogram drawn at the export's size, read a piece at a time into per-column extremes. The
// export's settings never join samples (oscillogramLines is off), so the view is always drawn as bars.
ExportPanel::Render oscillogramRender(const ExportView& view, int channel, int lanePosition,
                                      const std::shared_ptr<QString>& failure) {
    const auto [first, last] = shownSamples(view);
    // The view is copied into the closure, which runs later, during the composition.
    return [view, channel, lanePosition, failure, first, last](QSize pixels, double scale) {
        if (last == first || !failure->isEmpty()) {
            return QImage();
        }
        OscillogramSource source;
        source.windowStartSample = first;
        source.sampleRate = view.sampleRate;
        source.viewStart = view.viewStart;
        source.viewDuration = view.viewDuration;
        source.lanePosition = lanePosition;
        // Built without samples, just to obtain the drawing input for these settings and this
        // scale. The loop then points that input at one piece after another.
        OscillogramInput look = makeOscillogramPicture(source, view.settings, false, scale)->input;
        QImage image(pixels, QImage::Format_RGB32);
        SampleRangeReader reader;
        // Holds extremes per pixel column, so its size depends on the picture's width and not on
        // the length of the recording.
        OscillogramColumns columns = OscillogramColumns::empty(pixels.width());
        // The loop advances by the samples actually received, not by those asked for, so a short
        // answer leaves no gap between pieces.
        for (qint64 piece = first; piece < last;) {
            const auto count =
                std::min<std::uint64_t>(SampleRangeReader::maxSampleCount, std::uint64_t(last - piece));
            auto samples = readChannel(reader, view.file, channel, std::uint64_t(piece), count);
            if (!samples.ok()) {
                *failure = samples.error();
                return QImage();
            }
            if (samples->isEmpty()) {
                break; // a file shorter than its header says
            }
            look.samples = samples->span();
            // Tells where this piece lies in the file. Left at the view's first sample, each piece
            // would be drawn over the start of the picture.
            look.windowStartSample = piece;
            addOscillogramColumns(columns, look);
            piece += samples->size();
        }
        // The last piece's array ended with the loop body, so the span would point at freed
        // memory. The columns already hold what the drawing needs.
        look.samples = {};
        return renderOscillogramColumns(image, look, columns) ? image : QImage();
    };
}

} // namespace

// Composes the shown-graphs picture of a file with the export's own panels, layout and encoders.
int runExport(Arguments arguments) {
    // Looked for ahead of the parsing, which would otherwise demand FILE and -o. It therefore
    // works at any position, and the text goes to standard output with status 0.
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
    // The test for a dot is needed because section() returns the whole text when there is none: a
    // file named just "png" would pass as a format. "out.PNG" gives "png".
    if (options.output.lastIndexOf(u'.') < 0 || !isExportFormat(format)) {
        std::fprintf(stderr, "kolibra-cli export: the output must end in .png, .jpg or .svg\n%s", kUsage);
        return usageStatus;
    }
    if (const auto refused = outputReplacesInput(options.file, options.output)) {
        return fail(*refused);
    }
    // Titles, tags and axes are text: drawing it needs a GUI application, never a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        // Must be set before the application object is built, since Qt chooses its platform plugin
        // in that constructor. A value already in the environment is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt keeps references to argc and argv, so these variables have to live as long as the
    // application object.
    int argc = 1;
    char name[] = "kolibra-cli";
    char* argv[] = {name, nullptr};
    const QGuiApplication application(argc, argv);
    keepLargeBlocksInHeap();
    SpectrumTransform::planQuickly();
    const auto metadata = readWavMetadata(options.file);
    if (!metadata) {
        return fail(path::textNamingPath(options.file, metadata.error()));
    }
    const double sampleRate = metadata->sampleRate;
    const auto total = qint64(metadata->sampleCount);
    const double viewStart = options.start.value_or(0);
    const double viewEnd = std::min(metadata->duration, options.end.value_or(metadata->duration));
    // The end is cut to the file's length first: in a file of 10 s, --end 99 draws up to 10 s,
    // while --start 12 leaves nothing and fails here. Written as a negated comparison, the test
    // also catches a NaN.
    if (!(viewEnd > viewStart) || sampleRate <= 0) {
        return fail(QStringLiteral("nothing to draw between %1 s and %2 s").arg(viewStart).arg(viewEnd));
    }
    std::vector<int> channels;
    if (options.left) {
        channels.push_back(0);
    }
    // With one channel, the default of both quietly draws the left alone; only an explicit "right"
    // is an error. Channels after the second are not drawn.
    if (options.right && metadata->channels > 1) {
        channels.push_back(1);
    } else if (options.right && !options.left) {
        return fail(QStringLiteral("the file has no right channel"));
    }

    // The default settings, so the picture depends on the file and the command line and not on
    // what a user has set in the window.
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

    // Lanes in channel order, the oscillogram above the spectrogram, as the window stacks them. Each
    // panel reads the file while the composition draws it, so memory stays bounded on long files.
    const ExportView shown{options.file, total, sampleRate, viewStart, viewDuration, settings};
    // One text shared by all panels. It is empty until a read fails, and the panels drawn after
    // that stop before reading.
    const auto failure = std::make_shared<QString>();
    std::vector<ExportPanel> panels;
    // A stereo file with both graphs gives four panels, two for each channel. The lane is the
    // position in the picture, not the channel number: with --channels right, lane 0 shows channel
    // 1.
    for (std::size_t lane = 0; lane < channels.size(); ++lane) {
        if (options.oscillogram) {
            // An oscillogram on its own takes the spectrogram's height of 300; next to a
            // spectrogram it gets 150.
            panels.push_back(oscillogramExportPanel(
                oscillogramTitle, {kScreenBoxWidth, both ? kOscillogramHeight : kSpectrogramHeight},
                oscillogramRender(shown, channels[lane], int(lane), failure), settings, false, view));
        }
        if (options.spectrogram) {
            panels.push_back(spectrogramExportPanel(spectrogramTitle, {kScreenBoxWidth, kSpectrogramHeight},
                                                    spectrogramRender(shown, channels[lane], failure),
                                                    settings, view));
        }
    }
    // The render closures run inside this call, so the file is read here and `failure` says
    // nothing before it returns.
    const QImage picture = composeCanvasExport(panels, exportFrame(settings, view),
                                               {options.width, options.height}, options.showTitle);
    // Checked before encoding, so a picture with an empty panel is never written as if it were
    // complete.
    if (!failure->isEmpty()) {
        return fail(path::textNamingPath(options.file, *failure));
    }
    // The whole picture is encoded in memory before the output is touched, so a failed encoding
    // leaves an existing file as it was.
    const Result<QByteArray> bytes = encodeCanvasExport(picture, format);
    if (!bytes.ok()) {
        return fail(cannotWrite(options.output, bytes.error()));
    }
    if (const auto written = writeOutputFile(options.output, *bytes)) {
        return fail(*written);
    }
    std::printf("%s: %d x %d, %zu panels\n", options.output.toLocal8Bit().constData(), options.width,
                options.height, panels.size());
    return 0;
}

} // namespace kolibra::cli
