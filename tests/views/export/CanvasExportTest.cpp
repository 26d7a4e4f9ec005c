/*
 * These tests check the canvas export in stages: the size settings and preview box, the layout
 * arithmetic, the composed pixels, the encoded bytes, the panels and print pages, and finally the
 * CanvasExport object that joins them to a save. Panels made by solidPanel carry one flat colour,
 * so a single pixel tells which plot was drawn where. Expected sizes are worked out by hand from a
 * shared geometry in layout units: each panel adds 36 above and 28 below its plot, and the width
 * adds 82 on the left and 10 on the right. The dialog tests replace the host's saver with
 * FakeSaver, settle its answer by hand and then run the event loop until the exporter has reacted.
 */
#include "views/export/CanvasExport.h"

#include "views/export/CanvasExportSettings.h"
#include "views/export/CanvasFileSaver.h"
#include "views/export/ExportComposer.h"
#include "views/export/ExportEncoding.h"
#include "views/export/ExportLayout.h"
#include "views/export/ExportPanels.h"
#include "views/export/PrintPlan.h"

#include <QBuffer>
#include <QImageReader>
#include <QPromise>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// A panel whose redraw fills its plot with one colour and remembers the size it was asked for.
ExportPanel solidPanel(ExportPanel::Kind kind, QSizeF canvas, QColor colour,
                       std::vector<QSize>* asked = nullptr) {
    ExportPanel panel;
    panel.kind = kind;
    panel.title =
        kind == ExportPanel::Kind::Waveform ? QStringLiteral("OSCILLOGRAM") : QStringLiteral("SPECTROGRAM");
    panel.canvasSize = canvas;
    panel.tags = {QStringLiteral("FFT 512"), QStringLiteral("hann"), QStringLiteral("0 %")};
    // Only spectrogram panels get an amplitude scale, here from 0 down to -120 dB; the ramp test
    // reads its colours from it.
    if (kind == ExportPanel::Kind::Spectrogram) {
        panel.amplitudeScale = ExportPanel::AmplitudeScale{QStringLiteral("prism"), 0, -120};
    }
    // The colour is captured by value, but asked is a bare pointer, so the vector must outlive
    // every call of render. Panels may share one vector, which then holds the sizes in the order
    // of the redraws.
    panel.render = [colour, asked](QSize pixels, double) {
        if (asked) {
            asked->push_back(pixels);
        }
        QImage image(pixels, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    };
    return panel;
}

// Three ticks, each a position as a fraction of the visible time and its label, over a span of one
// second. The plots are solid, so the labels need not match their content.
ExportFrame plainFrame() {
    ExportFrame frame;
    frame.timeAxis = {{0, QStringLiteral("00:00.000")},
                      {0.5, QStringLiteral("00:00.500")},
                      {1, QStringLiteral("00:01.000")}};
    return frame;
}

TEST(CanvasExportSettingsTest, ResolutionScalesTheSizeBothWays) {
    CanvasExportSettings settings;
    // The size follows the ratio of the resolutions. From 3000 x 1400 at 300 DPI, 72 / 300 = 0.24
    // gives 720 x 336, and going back restores the first size because nothing was lost to
    // rounding.
    settings = withResolution(settings, 72);
    EXPECT_EQ(QSize(settings.width, settings.height), QSize(720, 336));
    settings = withResolution(settings, 300);
    EXPECT_EQ(QSize(settings.width, settings.height), QSize(3000, 1400));
    // One pixel at 300 DPI would be 0.24 pixels at 72 DPI, which only the lower limit keeps from
    // becoming zero.
    settings.width = 1;
    settings.height = 1;
    settings = withResolution(settings, 72);
    EXPECT_EQ(QSize(settings.width, settings.height), QSize(1, 1)); // never below one pixel
    EXPECT_EQ(exportSide(0), 1);
    EXPECT_EQ(exportSide(-40), 1);
}

TEST(CanvasExportSettingsTest, OpeningResetsTheSizeAndKeepsTheOtherChoices) {
    CanvasExportSettings settings{QStringLiteral("svg"), 600, 12, 34, false};
    const CanvasExportSettings opened = openedCanvasExport(settings);
    // The extra parentheses are needed: the preprocessor does not group by braces and would split
    // the initializer at its commas into several macro arguments.
    EXPECT_EQ(opened, (CanvasExportSettings{QStringLiteral("svg"), 600, 3000, 1400, false}));
}

TEST(CanvasExportSettingsTest, PreviewBoxKeepsProportionsWithinTheWindowLimit) {
    // The box first fits the output's proportions, then the floors of 180 x 100 apply, and these
    // may break the proportions. 1400 x 3000 at 320 high would be 149 wide and is raised to 180;
    // 10000 x 10 at 600 wide would be under 1 high and is raised to 100.
    const struct {
        QSize output;
        QSize window;
        QSize box;
    } cases[] = {
        {{3000, 1400}, {1440, 900}, {600, 280}}, // width-bound
        {{1400, 3000}, {1440, 900}, {180, 320}}, // height-bound, at least 180 wide
        {{3000, 1400}, {980, 640}, {471, 220}},  // small window: 220 high at most
        {{10000, 10}, {1440, 900}, {600, 100}},  // at least 100 high
        {{3000, 1400}, {200, 300}, {180, 100}},  // limit floors of 180 x 100
    };
    for (const auto& c : cases) {
        EXPECT_EQ(previewBoxSize(c.output, c.window), c.box) << c.output.width() << "x" << c.output.height();
    }
}

TEST(ExportLayoutTest, NaturalSizeAddsTheMarginsAndBands) {
    // Without panels there is no size at all, an empty optional rather than 0 x 0, so callers have
    // to test it before dereferencing.
    EXPECT_FALSE(naturalExportSize({}));
    const std::vector<ExportPanel> panels = {
        solidPanel(ExportPanel::Kind::Waveform, {1000, 150}, Qt::red),
        solidPanel(ExportPanel::Kind::Spectrogram, {1200.4, 300}, Qt::blue)};
    // The widest canvas decides the width: 1200.4 + 92 rounds to 1292. The heights add up: 150 +
    // 300 + 2 x 64 = 578.
    EXPECT_EQ(naturalExportSize(panels), QSize(1292, 578));
    // A canvas not laid out yet counts as one pixel.
    EXPECT_EQ(naturalExportSize({solidPanel(ExportPanel::Kind::Waveform, {0, 0}, Qt::red)}), QSize(93, 65));
}

TEST(ExportLayoutTest, BandsKeepTheirUnitsAndPlotsShareTheRest) {
    const std::vector<ExportPanel> panels = {
        solidPanel(ExportPanel::Kind::Waveform, {1000, 150}, Qt::red),
        solidPanel(ExportPanel::Kind::Spectrogram, {1000, 300}, Qt::blue)};
    const QSize natural = *naturalExportSize(panels); // 1092 x 578
    const struct {
        QSize output;
        double scale;
        std::vector<double> plots;
    } cases[] = {
        {{1092, 578}, 1, {150, 300}},        // the screen's own proportions
        {{2184, 1156}, 2, {150, 300}},       // twice the size, same layout
        {{1092, 2000}, 1, {624, 1248}},      // taller: the plots take it, 1 : 2
        {{2184, 600}, 2, {57.333, 114.667}}, // wider in proportion: plots lose height
        {{3000, 100}, 100.0 / 130, {1, 1}},  // very low: the height sets the scale
    };
    for (const auto& c : cases) {
        // The scale is normally output width / natural width, and the plots share the height left
        // after 128 units of bands. For 2184 x 600 the scale is 2, so 600 / 2 - 128 = 172 units
        // split 1 : 2 into 57.333 and 114.667. At 3000 x 100 that remainder would be negative, so
        // each plot gets 1 unit and the scale becomes 100 / (128 + 2).
        const ExportLayout layout = layOutExport(panels, natural, c.output);
        EXPECT_NEAR(layout.scale, c.scale, 1e-9);
        ASSERT_EQ(layout.plotHeights.size(), 2u);
        EXPECT_NEAR(layout.plotHeights[0], c.plots[0], 1e-3) << c.output.width() << "x" << c.output.height();
        EXPECT_NEAR(layout.plotHeights[1], c.plots[1], 1e-3);
        // The side margins stay at 92 units in every case, so the plot width takes up the whole
        // difference. When the height sets the scale, the plot grows wide: 3000 / (100 / 130) - 92
        // = 3808 units.
        EXPECT_NEAR(layout.plotWidth, c.output.width() / layout.scale - 92, 1e-9);
    }
}

TEST(ExportComposerTest, FourPanelsOfTwoStereoLanesComeInScreenOrder) {
    // Oscillogram left, spectrogram left, oscillogram right, spectrogram right.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::magenta};
    std::vector<ExportPanel> panels;
    for (int i = 0; i < 4; ++i) {
        panels.push_back(solidPanel(i % 2 ? ExportPanel::Kind::Spectrogram : ExportPanel::Kind::Waveform,
                                    {1000, i % 2 ? 200.0 : 100.0}, colours[i]));
    }
    // The output equals the natural size, 1000 + 92 by 600 + 4 x 64, so the scale is 1 and layout
    // units can be read as pixels below.
    const QImage image = composeCanvasExport(panels, plainFrame(), {1092, 856}, true);
    ASSERT_EQ(image.size(), QSize(1092, 856));
    double top = 0;
    for (int i = 0; i < 4; ++i) {
        const double plot = i % 2 ? 200 : 100;
        // The middle of each plot: 82 is the left margin and 36 the header. Panel 0 is probed at y
        // = 36 + 50 = 86; panel 1 starts at 164 and is probed at 164 + 36 + 100 = 300.
        const QPoint middle(82 + 500, int(top + 36 + plot / 2));
        EXPECT_EQ(image.pixelColor(middle), colours[i]) << "panel " << i;
        top += 36 + plot + 28;
    }
    // The walk must end at the image's bottom edge; otherwise the offsets used for the probes
    // would not describe the whole layout.
    EXPECT_NEAR(top, 856, 1e-9);
}

TEST(ExportComposerTest, PlotsAreRedrawnAtTheirOutputPixelSize) {
    // Both panels write into this one vector, so its order also proves that the oscillogram is
    // redrawn first, and its length that each plot is redrawn exactly once.
    std::vector<QSize> asked;
    const std::vector<ExportPanel> panels = {
        solidPanel(ExportPanel::Kind::Waveform, {1000, 150}, Qt::red, &asked),
        solidPanel(ExportPanel::Kind::Spectrogram, {1000, 300}, Qt::blue, &asked)};
    composeCanvasExport(panels, plainFrame(), {6000, 2800}, true);
    // k = 6000 / 1092; plot width (1092 - 92) x k; heights share 2800 / k - 128 as 1 : 2.
    const double k = 6000.0 / 1092;
    const double total = 2800 / k - 128;
    ASSERT_EQ(asked.size(), 2u);
    // With these numbers the plots are 5495 x 699 and 5495 x 1398 pixels: total is 509.6 - 128 =
    // 381.6 units, of which a third goes to the first plot.
    EXPECT_EQ(asked[0], QSize(int(std::lround(1000 * k)), int(std::lround(total / 3 * k))));
    EXPECT_EQ(asked[1], QSize(int(std::lround(1000 * k)), int(std::lround((total - total / 3) * k))));
}

TEST(ExportComposerTest, TheScreenCanvasStandsInWhenTheRedrawGivesNothing) {
    ExportPanel panel = solidPanel(ExportPanel::Kind::Spectrogram, {100, 50}, Qt::red);
    // A null image is how a redraw reports that it has nothing to draw; the composer then has to
    // fall back to screenCanvas.
    panel.render = [](QSize, double) { return QImage(); };
    panel.screenCanvas = QImage(100, 50, QImage::Format_RGB32);
    panel.screenCanvas.fill(Qt::darkCyan);
    // 192 x 114 is the natural size of a 100 x 50 canvas, 100 + 92 by 50 + 64, so the scale is 1
    // and the probe hits the middle of the plot.
    const QImage image = composeCanvasExport({panel}, plainFrame(), {192, 114}, true);
    EXPECT_EQ(image.pixelColor(82 + 50, 36 + 25), QColor(Qt::darkCyan));
}

TEST(ExportComposerTest, WithoutTitlesTheHeaderKeepsItsHeightAndIsEmptyOnTheLeft) {
    const std::vector<ExportPanel> panels = {
        solidPanel(ExportPanel::Kind::Spectrogram, {1000, 300}, Qt::blue)};
    // Counts the pixels that are not white in the header's 36 rows, looking only at the first 200
    // columns so that whatever stands further right does not count.
    const auto headerLeftInk = [](const QImage& image) {
        int ink = 0;
        for (int y = 0; y < 36; ++y) {
            for (int x = 0; x < 200; ++x) {
                ink += image.pixelColor(x, y) != QColor(Qt::white);
            }
        }
        return ink;
    };
    const QImage titled = composeCanvasExport(panels, plainFrame(), {1092, 364}, true);
    const QImage untitled = composeCanvasExport(panels, plainFrame(), {1092, 364}, false);
    EXPECT_GT(headerLeftInk(titled), 0);
    EXPECT_EQ(headerLeftInk(untitled), 0);
    // The plot starts 36 units down either way.
    EXPECT_EQ(untitled.pixelColor(500, 37), QColor(Qt::blue));
    // Rows 34 and 37 lie on either side of the header's edge at 36. Together they show that hiding
    // the titles neither moves the plot up nor lets it spill into the header.
    EXPECT_EQ(untitled.pixelColor(500, 34), QColor(Qt::white));
}

TEST(ExportComposerTest, TheRampShowsTheAmplitudeScaleColours) {
    const std::vector<ExportPanel> panels = {
        solidPanel(ExportPanel::Kind::Spectrogram, {1000, 300}, Qt::blue)};
    const QImage image = composeCanvasExport(panels, plainFrame(), {1092, 364}, false);
    // Prism runs from white at -120 dB to (0, 6, 43) at 0 dB: the ramp's last column holds the dark end,
    // and the 200 columns up to it pass through many colours of the palette.
    int last = -1;
    for (int x = 0; x < 1092; ++x) {
        if (image.pixelColor(x, 13) == QColor(0, 6, 43)) {
            last = x;
        }
    }
    // Besides checking that the ramp was found, this stops the test before the loop below could
    // start at a negative column.
    ASSERT_GT(last, 200);
    QSet<QRgb> colours;
    for (int x = last - 199; x <= last; ++x) {
        colours.insert(image.pixel(x, 13));
    }
    EXPECT_GT(colours.size(), 100);
    EXPECT_GT(image.pixelColor(last - 198, 13).red(), 240); // next to white at the weak end
}

TEST(ExportComposerTest, NothingToComposeWithoutPanels) {
    EXPECT_TRUE(composeCanvasExport({}, plainFrame(), {100, 100}, true).isNull());
}

// Decodes encoded bytes through Qt with the named format. A failed read returns a null image,
// whose size is 0 x 0, so the callers' comparisons fail instead of crashing.
QImage decoded(const QByteArray& bytes, const char* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return reader.read();
}

TEST(ExportEncodingTest, PngAndJpegDecodeToThePictureWithoutAResolution) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    picture.setDotsPerMeterX(11811); // 300 DPI must not leak into the file
    picture.setDotsPerMeterY(11811);
    const Result<QByteArray> png = encodeCanvasExport(picture, QStringLiteral("png"));
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(png->startsWith("\x89PNG"));
    // pHYs is the PNG chunk that stores pixel density; its absence shows that the dots per metre
    // set above were dropped.
    EXPECT_FALSE(png->contains("pHYs"));
    // PNG is lossless, so the exact colour must come back. JPEG is not, which is why only its size
    // is compared further down.
    EXPECT_EQ(decoded(*png, "png").pixelColor(5, 5), QColor(10, 200, 30));
    const Result<QByteArray> jpg = encodeCanvasExport(picture, QStringLiteral("jpg"));
    ASSERT_TRUE(jpg.ok());
    EXPECT_TRUE(jpg->startsWith("\xFF\xD8\xFF\xE0"));
    // The explicit length is required because the expected bytes contain zeros; without it
    // QByteArray would stop at the first one. Bytes 6 to 10 hold the JFIF identifier, byte 13 the
    // density unit and bytes 14 to 17 the two densities.
    EXPECT_EQ(jpg->mid(6, 5), QByteArray("JFIF\0", 5));
    EXPECT_EQ(jpg->mid(13, 5), QByteArray("\0\0\1\0\1", 5)); // no unit: an aspect ratio of 1:1 only
    EXPECT_EQ(decoded(*jpg, "jpeg").size(), QSize(40, 20));
    // The format key is exactly "jpg"; the longer spelling, which Qt's reader accepts, is refused
    // here.
    EXPECT_FALSE(encodeCanvasExport(picture, QStringLiteral("jpeg")).ok());
}

TEST(ExportEncodingTest, SvgWrapsExactlyOneEmbeddedPng) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const Result<QByteArray> svg = encodeCanvasExport(picture, QStringLiteral("svg"));
    ASSERT_TRUE(svg.ok());
    const QString text = QString::fromUtf8(*svg);
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\" "
                                       "viewBox=\"0 0 40 20\">")));
    EXPECT_EQ(text.count(QStringLiteral("<image ")), 1);
    EXPECT_EQ(text.count(QStringLiteral("data:image/png;base64,")), 1);
    // This takes the first comma in the text as the end of the data URI's prefix, and the next
    // quote as the end of the payload. An attribute with a comma placed before the image would
    // break the extraction, not the SVG.
    const qsizetype start = text.indexOf(u',') + 1;
    const QByteArray base64 = text.mid(start, text.indexOf(u'"', start) - start).toLatin1();
    EXPECT_EQ(decoded(QByteArray::fromBase64(base64), "png").size(), QSize(40, 20));
}

TEST(ExportPanelsTest, ExportTagsLeaveOutTheChannelAndRedrawNothingWithoutTiles) {
    AppliedSettings settings;
    GraphChromeView view;
    view.viewDuration = 1;
    view.visibleEnd = 1;
    view.frequencyMax = 192000;
    const ExportPanel panel = spectrogramExportPanel(QStringLiteral("SPECTROGRAM"), {1000, 300},
                                                     LaneSpectrogram{}, 384000, settings, view);
    // The check has to be fatal, since front() on an empty list is undefined.
    ASSERT_FALSE(panel.tags.empty());
    EXPECT_EQ(panel.tags.front(), QStringLiteral("FFT ") + QString::number(settings.spectral.fftSize));
    for (const QString& tag : panel.tags) {
        EXPECT_NE(tag, QStringLiteral("Gauche"));
    }
    EXPECT_FALSE(panel.frequencyTicks.empty());
    // With no tiles or samples behind the panel, render returns a null image, the same signal that
    // makes the composer use the screen canvas.
    EXPECT_TRUE(panel.render(QSize(100, 50), 1).isNull());

    const ExportPanel waveform = oscillogramExportPanel(QStringLiteral("OSCILLOGRAM"), {1000, 150},
                                                        OscillogramSource{}, settings, false, view);
    EXPECT_TRUE(waveform.render(QSize(100, 50), 1).isNull());
}

TEST(ExportPanelsTest, TheFrameUsesTheScreensTimeFractions) {
    AppliedSettings settings;
    GraphChromeView view;
    view.viewDuration = 6;
    view.spectrogramBox = {1360, 300};
    // The duration stays at 6 seconds and only the box width changes, so the differing tick counts
    // show that the labels follow the width on screen, not the size of the export.
    EXPECT_EQ(exportFrame(settings, view).timeAxis.size(), 7u);
    view.spectrogramBox = {1000, 300};
    EXPECT_EQ(exportFrame(settings, view).timeAxis.size(), 5u);
}

TEST(PrintPlanTest, PanelsAreNeverSplitAcrossPages) {
    const struct {
        std::vector<double> heights;
        double page;
        std::vector<PrintPlacement> plan;
    } cases[] = {
        {{300, 300, 300}, 900, {{0, 0, 300}, {0, 310, 300}, {1, 0, 300}}},
        {{1200, 100}, 1000, {{0, 0, 1000}, {1, 0, 100}}}, // taller than a page: shrunk to it
        {{495, 495}, 1000, {{0, 0, 495}, {0, 505, 495}}}, // exactly fills the page
        {{}, 1000, {}},
    };
    for (const auto& c : cases) {
        // The gap of 10 counts only between panels on the same page. Three panels of 300 on a page
        // of 900 put the second at 310; the third would end at 620 + 300 = 920 and moves to the
        // next page. Two of 495 end at 495 + 10 + 495 = 1000 and still fit.
        const std::vector<PrintPlacement> plan = planPrintPages(c.heights, c.page, 10);
        ASSERT_EQ(plan.size(), c.plan.size());
        for (std::size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].page, c.plan[i].page) << i;
            EXPECT_EQ(plan[i].top, c.plan[i].top) << i;
            EXPECT_EQ(plan[i].height, c.plan[i].height) << i;
        }
    }
}

// A host save dialog whose answers the test settles by hand.
struct FakeSaver : CanvasFileSaver {
    struct Call {
        QString format;
        QByteArray bytes;
        // QPromise can only be moved, so the shared pointer keeps Call copyable, as the braced
        // push_back needs.
        std::shared_ptr<QPromise<Result<QString>>> answer;
    };
    std::vector<Call> calls;

    QFuture<Result<QString>> saveCanvasFile(const QString& format, const QByteArray& bytes,
                                            const std::optional<QString>&) override {
        calls.push_back({format, bytes, std::make_shared<QPromise<Result<QString>>>()});
        // The promise is started but left unfinished, so the exporter stays in its saving state
        // until the test calls answer().
        calls.back().answer->start();
        return calls.back().answer->future();
    }
    // Settles one recorded save, as a success with a path or as a Failure. The call must already
    // have been recorded, since the index is not checked, and each may be answered only once.
    void answer(std::size_t call, Result<QString> result) {
        calls[call].answer->addResult(std::move(result));
        calls[call].answer->finish();
    }
};

struct CanvasExportFixture : ::testing::Test {
    FakeSaver saver;
    bool graphsShown = true;
    // Declared last, so it is built after the saver and the flag it uses and destroyed before
    // them. The source function reads graphsShown when it is called, so a test can still change
    // the flag after construction.
    CanvasExport exporter{
        saver, [this] {
            ExportSource source;
            if (graphsShown) {
                source.panels = {solidPanel(ExportPanel::Kind::Spectrogram, {1000, 300}, Qt::blue)};
            }
            source.frame = plainFrame();
            return source;
        }};

    // The size is set after open(), because opening resets it to 3000 x 1400, as the
    // openedCanvasExport test shows.
    void SetUp() override {
        exporter.open();
        exporter.setWidth(300);
        exporter.setHeight(100);
    }
};

TEST_F(CanvasExportFixture, ASavedFileClosesTheDialog) {
    exporter.setFormat(QStringLiteral("jpg"));
    exporter.save();
    ASSERT_EQ(saver.calls.size(), 1u);
    EXPECT_EQ(saver.calls[0].format, QStringLiteral("jpg"));
    EXPECT_EQ(decoded(saver.calls[0].bytes, "jpeg").size(), QSize(300, 100));
    saver.answer(0, QStringLiteral("/out/Kolibra_canva.jpg"));
    // The answer reaches the exporter through the event loop, so the state has to be awaited
    // rather than read straight after answer().
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exporter.isOpen(); }));
}

TEST_F(CanvasExportFixture, ACancelledSaveDialogShowsNothingAndKeepsTheDialog) {
    QSignalSpy errors(&exporter, &CanvasExport::errorShown);
    exporter.save();
    saver.answer(0, Failure{QStringLiteral("dialog-cancelled")});
    // Waiting for the saving state to end matters here: checking the error count earlier would
    // pass simply because the answer had not been handled yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !exporter.isSaving(); }));
    EXPECT_TRUE(exporter.isOpen());
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(CanvasExportFixture, AFailedSaveIsReportedAndKeepsTheChoices) {
    QSignalSpy errors(&exporter, &CanvasExport::errorShown);
    exporter.setFormat(QStringLiteral("svg"));
    exporter.save();
    saver.answer(0, Failure{QStringLiteral("The file must use the .svg extension.")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() == 1; }));
    // The signal's first argument is a message key, not the text of the failure.
    EXPECT_EQ(errors[0][0].toString(), QStringLiteral("error.saveCanvas"));
    EXPECT_TRUE(exporter.isOpen());
    EXPECT_EQ(exporter.settings().format, QStringLiteral("svg"));
    EXPECT_EQ(exporter.settings().width, 300);
}

TEST_F(CanvasExportFixture, NothingIsSavedWithoutAShownGraph) {
    // With the flag off the source has a frame but no panels, so there is no picture to encode;
    // the saver must not be called and the dialog stays open.
    graphsShown = false;
    exporter.save();
    EXPECT_TRUE(saver.calls.empty());
    EXPECT_TRUE(exporter.isOpen());
}

TEST_F(CanvasExportFixture, UnknownFormatsAndResolutionsAreRefused) {
    exporter.setFormat(QStringLiteral("jpeg"));
    exporter.setResolution(200);
    EXPECT_EQ(exporter.settings().format, QStringLiteral("png"));
    EXPECT_EQ(exporter.settings().dpi, 300);
    exporter.setResolution(600);
    // 300 x 100 at 300 DPI doubles to 600 x 200 at 600 DPI. This also shows that the refused 200
    // DPI left the size alone, not just the resolution.
    EXPECT_EQ(QSize(exporter.settings().width, exporter.settings().height), QSize(600, 200));
}

} // namespace
} // namespace kolibra
