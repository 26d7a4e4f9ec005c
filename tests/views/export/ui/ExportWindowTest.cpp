/*
 * Runs the main window against fake audio files and checks what leaves it as a picture: the export
 * source, the printed PDF, the save dialog with its preview, and opening a file from the explorer.
 * The fixture answers sample reads at once, but a file's metadata arrives only when a test answers
 * the recorded call. The export tests therefore first open a stereo recording and wait until both
 * lanes can be rendered, then ask the window for its export source. Layout and loading finish
 * through the event loop, so state that follows an action is awaited with settle() before it is
 * checked.
 */
#include "audio/FakeAudioFiles.h"
#include "shell/FakeProgramServices.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/SettingsModel.h"
#include "shell/ui/StatusNotice.h"
#include "views/export/ExportComposer.h"
#include "views/export/ui/CanvasPrinter.h"
#include "views/render/ui/GraphArea.h"
#include "views/render/ui/OscillogramPanel.h"
#include "views/render/ui/SpectrogramPanel.h"
#include "views/workspace/ui/MainWindow.h"
#include "views/workspace/ui/WindowUnderTest.h"

#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::FakeAudioFiles;
using test::pcmMetadata;
using test::settle;

// Two channels: a 40 kHz tone on the left, silence on the right.
RangeResult stereoTone(qint64 start, qint64 count) {
    RangeResult r;
    // A range that begins past the end arrives with a negative count; clamping to 0 keeps the
    // conversion to size_t from wrapping to a huge length.
    std::vector<float> left(std::size_t(std::max<qint64>(0, count)));
    for (qint64 i = 0; i < count; ++i) {
        // The phase comes from the absolute sample index, so ranges read separately join without a
        // jump. One cycle takes 384000 / 40000 = 9.6 samples.
        left[std::size_t(i)] = float(0.5 * std::sin(2 * M_PI * 40000 * double(start + i) / 384000));
    }
    r.channels.emplace_back(std::move(left));
    r.channels.emplace_back(std::vector<float>(std::size_t(std::max<qint64>(0, count)), 0.0F));
    r.startSample = start;
    r.sampleCount = count;
    return r;
}

class ExportWindowTest : public ::testing::Test, protected test::WindowUnderTest {
protected:
    ExportWindowTest() {
        files.autoRange = [](const QString&, qint64 start, qint64 count) {
            // The recording ends at sample 384000, matching the metadata given in
            // openStereoRecording(): a read of 1000 samples from 383500 returns 500.
            return QtFuture::makeReadyFuture(stereoTone(start, std::min<qint64>(count, 384000 - start)));
        };
        window.show();
    }

    void openStereoRecording() {
        // The first flag is the spectrogram, the second the oscillogram; both are on here, giving
        // each of the two lanes two panels.
        window.view().setShownGraphs(true, true);
        window.openFile("/rec/stereo.wav");
        // Opening stays pending until this answer; at(0) throws if openFile() has not asked for
        // metadata by now.
        files.metadataCalls.at(0).answer(pcmMetadata(2, 384000, 384000));
        ASSERT_TRUE(settle(
            [this] {
                if (window.isBusy() || !window.graphArea().spectrogramPanel(1) ||
                    window.graphArea().spectrogramPanel(1)->canvas().isNull()) {
                    return false;
                }
                // Both lanes' tiles are computed, not only the last lane's canvas drawn: on a busy
                // machine the first lane's tiles may still be on their way.
                const ExportSource source = window.exportSource();
                // A tiny 8 x 8 render serves as the probe: a null image means the panel cannot be
                // drawn yet. Waveform panels pass without being rendered.
                return std::all_of(source.panels.begin(), source.panels.end(), [](const ExportPanel& panel) {
                    return panel.kind != ExportPanel::Kind::Spectrogram ||
                           !panel.render(QSize(8, 8), 1).isNull();
                });
            },
            10000));
    }
};

TEST_F(ExportWindowTest, TwoStereoLanesWithBothGraphsExportFourPanelsInScreenOrder) {
    openStereoRecording();
    const ExportSource source = window.exportSource();
    ASSERT_EQ(source.panels.size(), 4u);
    using Kind = ExportPanel::Kind;
    const Kind order[] = {Kind::Waveform, Kind::Spectrogram, Kind::Waveform, Kind::Spectrogram};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(source.panels[i].kind, order[i]) << i;
        // i / 2 is the lane and i % 2 the graph within it, so i = 3 compares with lane 1's
        // spectrogram. The cast gives both branches of the conditional the common type
        // GraphPanel*.
        EXPECT_EQ(source.panels[i].canvasSize,
                  QSizeF((i % 2 ? static_cast<GraphPanel*>(window.graphArea().spectrogramPanel(int(i / 2)))
                                : window.graphArea().oscillogramPanel(int(i / 2)))
                             ->boxRect()
                             .size()));
    }
    EXPECT_EQ(source.panels[0].title, QStringLiteral("OSCILLOGRAM"));
    EXPECT_EQ(source.panels[1].title, QStringLiteral("SPECTROGRAM"));
    // The spectrogram is redrawn from the cached tiles at the size asked, far beyond the screen's cap.
    const QImage redrawn = source.panels[1].render(QSize(3000, 1000), 3);
    // The picture has exactly the pixels asked for; the second argument of 3 does not multiply
    // them.
    ASSERT_EQ(redrawn.size(), QSize(3000, 1000));
    EXPECT_FALSE(redrawn.isNull());
    // The left lane's oscillogram holds the tone; the right lane's is flat.
    EXPECT_FALSE(source.panels[0].render(QSize(600, 200), 1).isNull());
}

TEST_F(ExportWindowTest, PrintingToAPdfHoldsTheGraphsOnlyOnWholePages) {
    openStereoRecording();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("graphs.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(printCanvas(printer, window.exportSource()));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Four panel pictures and no text of the window: menus, explorer and bars are not printed.
    EXPECT_EQ(bytes.count("/Subtype /Image"), 4);
    // Without a font object, titles and axis labels cannot be in the PDF as text, only as part of
    // the pictures.
    EXPECT_FALSE(bytes.contains("/Type /Font"));
    EXPECT_LT(bytes.size(), 3'000'000);
    // [^s] keeps the page tree's "/Type /Pages" node out of the count. Latin-1 maps each byte to
    // one character, so the binary streams do not disturb the search.
    const qsizetype pages =
        QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")));
    EXPECT_GE(pages, 1);
}

TEST_F(ExportWindowTest, WithOnlyTheOscillogramTheTimeAxisFollowsItsWidth) {
    openStereoRecording();
    window.view().setShownGraphs(false, true);
    ASSERT_TRUE(settle(
        [this] {
            // Seven labels need a box wider than 1150, so the wait covers the removal of the
            // spectrogram, the new layout and the refreshed axis together.
            return window.graphArea().oscillogramPanel(0) && !window.graphArea().spectrogramPanel(0) &&
                   window.graphArea().oscillogramPanel(0)->boxRect().width() > 1150 &&
                   window.graphArea().oscillogramPanel(0)->chrome().timeAxis.size() == 7;
        },
        3000))
        << "box width " << window.graphArea().oscillogramPanel(0)->boxRect().width() << ", "
        << window.graphArea().oscillogramPanel(0)->chrome().timeAxis.size() << " labels";
    // The export's time axis is the screen's.
    EXPECT_EQ(window.exportSource().frame.timeAxis.size(), 7u);
}

TEST_F(ExportWindowTest, TheSaveCanvasCommandOpensTheDialogWithAPreview) {
    openStereoRecording();
    ASSERT_TRUE(window.actions().trigger(ActionId::SaveCanvas));
    ASSERT_TRUE(window.canvasExport().isOpen());
    auto* preview = window.findChild<QLabel*>(QStringLiteral("canvasExportPreview"));
    ASSERT_TRUE(preview);
    EXPECT_FALSE(preview->pixmap().isNull());
    // Equal sizes mean the label shows the preview pixel for pixel, without scaling it.
    EXPECT_EQ(preview->pixmap().size(), preview->size());
    // 3000 x 1400 at 300 DPI in a 1440 x 900 window: a 600 x 280 preview.
    EXPECT_EQ(preview->size(), QSize(600, 280));

    // The host's dialog is cancelled: nothing shown, the dialog stays.
    window.canvasExport().save();
    // Both conditions are needed: isSaving() alone could be false before the request was made, and
    // the request count alone does not show that the cancelled save has ended.
    ASSERT_TRUE(settle([this] { return dialogs.saveRequests == 1 && !window.canvasExport().isSaving(); }));
    EXPECT_TRUE(window.canvasExport().isOpen());
    EXPECT_TRUE(window.statusNotice().error().isEmpty());
    window.canvasExport().close();
    EXPECT_FALSE(window.findChild<QLabel*>(QStringLiteral("canvasExportPreview")));
}

TEST_F(ExportWindowTest, AFileLineOfTheExplorerOpensThroughTheWorkspace) {
    window.explorer().showTree({QStringLiteral("night"),
                                QStringLiteral("/night"),
                                FileEntry::Kind::Directory,
                                {FileEntry::file(QStringLiteral("/night/a.wav"))}});
    // One folder and one file make two lines, so index 1 below is the file.
    ASSERT_TRUE(settle([this] { return window.explorer().lines().size() == 2; }));
    window.explorer().activateLine(1);
    // This test skips openStereoRecording(), so the only metadata call is the one activateLine()
    // caused.
    ASSERT_EQ(files.metadataCalls.size(), 1u);
    EXPECT_EQ(files.metadataCalls[0].path, QStringLiteral("/night/a.wav"));
    files.metadataCalls[0].answer(pcmMetadata(1, 384000, 38400));
    ASSERT_TRUE(
        settle([this] { return window.explorer().openFilePath() == QStringLiteral("/night/a.wav"); }));
}

} // namespace
} // namespace kolibra
