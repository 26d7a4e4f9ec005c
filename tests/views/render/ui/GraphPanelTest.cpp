/*
 * Checks how graph panels cache and paint their canvas, and how a graph area arranges panels in
 * lanes. Calling grab() on a panel makes it paint, which renders the canvas if needed and copies
 * it into the box; the tests then look at the canvas size, a render count or single pixels. The
 * area tests read widget geometry instead, so they depend on the widgets being shown and laid out
 * first.
 */
#include "views/render/ui/GraphPanel.h"

#include "views/render/ui/GraphArea.h"
#include "views/render/ui/OscillogramPanel.h"
#include "views/render/ui/SpectrogramPanel.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// A panel whose canvas is one flat colour, counting its renders.
class CountingPanel : public GraphPanel {
public:
    explicit CountingPanel(double cap) : GraphPanel(cap) {
        setRenderFunction(
            [this](QImage& canvas) {
                ++renders;
                canvas.fill(qRgb(200, 10, 10));
                return true;
            },
            std::make_shared<int>(0));
    }
    void resetRenderer() {
        // A render function that returns false reports that there is nothing to draw, and the
        // panel then shows its background instead of a canvas.
        setRenderFunction([](QImage&) { return false; }, std::make_shared<int>(0));
    }
    int renders = 0;
};

// Resizes the panel so that its box gets the given size.
void sizeBox(GraphPanel& panel, QSize box) {
    // The box is what remains of the panel after the labels, axis, header and 2 more pixels each
    // way, so these are added back. A change in the panel's margins has to be repeated here.
    panel.resize(box.width() + GraphPanel::kLabelOverhang + GraphPanel::kAxisColumnWidth +
                     GraphPanel::kAxisGap + 2,
                 box.height() + GraphPanel::kHeaderHeight + GraphPanel::kTimeAxisHeight + 2);
    // A failed ASSERT leaves only this helper; the calling test carries on with the wrong size.
    ASSERT_EQ(panel.boxRect().size(), box);
}

TEST(GraphPanel, SpectrogramCanvasIsCappedAndOscillogramCanvasIsNot) {
    SpectrogramPanel spectrogram;
    sizeBox(spectrogram, {2000, 1000});
    auto frames = std::make_shared<SpectrogramFrames>();
    frames->fftSize = 8;
    frames->frames.assign(4, 0.0F);
    LaneSpectrogram lane;
    lane.tiles = {{0, 1000, frames}};
    lane.viewDuration = 1;
    spectrogram.setPicture(makeSpectrogramPicture(lane, 0, 500, 1000, AppliedSettings{}));
    (void)spectrogram.grab();
    // Both sides shrink by the same factor: 2000 x 1000 is two million pixels, and a factor of
    // about 0.707 gives 1414 x 707, just under one million, still 2:1.
    EXPECT_EQ(spectrogram.canvas().size(), QSize(1414, 707));

    OscillogramPanel oscillogram;
    sizeBox(oscillogram, {2000, 1000});
    const OscillogramSource source{SampleArray(std::vector<float>(100, 0.25F)), 0, 100, 0, 1, 0};
    oscillogram.setPicture(makeOscillogramPicture(source, AppliedSettings{}, false));
    (void)oscillogram.grab();
    EXPECT_EQ(oscillogram.canvas().size(), QSize(2000, 1000));
}

TEST(GraphPanel, CanvasIsRenderedOnlyWhenItsInputOrSizeChanges) {
    CountingPanel panel(0);
    sizeBox(panel, {300, 200});
    const QImage first = panel.grab().toImage();
    (void)panel.grab();
    // The second grab must reuse the canvas of the first.
    EXPECT_EQ(panel.renders, 1);
    // The blit fills the box with the canvas.
    const QPoint centre = panel.boxRect().center();
    // Widget coordinates serve as image coordinates here, which holds at a device pixel ratio of
    // 1.
    EXPECT_EQ(first.pixel(centre), qRgb(200, 10, 10));

    // One pixel of extra width is enough to make the old canvas unusable.
    sizeBox(panel, {301, 200});
    (void)panel.grab();
    EXPECT_EQ(panel.renders, 2);

    // Nothing to draw: the box shows the theme background.
    panel.resetRenderer();
    GraphPanelChrome dark;
    dark.darkTheme = true;
    panel.setChrome(dark);
    EXPECT_EQ(panel.grab().toImage().pixel(centre), qRgb(0x11, 0x18, 0x24));
}

TEST(GraphPanel, GridLinesAreDrawnOverTheCanvas) {
    CountingPanel panel(0);
    sizeBox(panel, {400, 200});
    GraphPanelChrome chrome;
    // Grid positions are percentages of the box width: 50 in a box 400 pixels wide falls 200
    // pixels from its left edge.
    chrome.verticalGrid = {0, 50, 100};
    chrome.gridColor = QColor(0, 0, 255);
    chrome.gridOpacity = 1;
    panel.setChrome(chrome);
    const QImage image = panel.grab().toImage();
    const QRect box = panel.boxRect();
    const QPoint onLine(box.left() + 200, box.top() + 100);
    EXPECT_NE(image.pixel(onLine), qRgb(200, 10, 10));
    EXPECT_EQ(image.pixel(onLine + QPoint(5, 0)), qRgb(200, 10, 10));
}

TEST(GraphArea, LanesPairsAndBlankGraph) {
    GraphArea area;
    area.resize(800, 900);
    area.setLanes(2, true, true);
    // isVisible() is false for a child of a hidden widget, so the blank panel checks below need
    // the area shown.
    area.show();
    ASSERT_NE(area.spectrogramPanel(1), nullptr);
    ASSERT_NE(area.oscillogramPanel(1), nullptr);
    EXPECT_EQ(area.spectrogramPanel(2), nullptr);
    // The oscillogram sits above the spectrogram and is about half as high.
    const auto* oscillogram = area.oscillogramPanel(0);
    const auto* spectrogram = area.spectrogramPanel(0);
    EXPECT_LT(oscillogram->y(), spectrogram->y());
    EXPECT_NEAR(double(spectrogram->height()) / oscillogram->height(), 2.0, 0.1);
    // Lanes are equally high and 8 pixels apart.
    const QWidget* lane0 = area.spectrogramPanel(0)->parentWidget();
    const QWidget* lane1 = area.spectrogramPanel(1)->parentWidget();
    EXPECT_EQ(lane1->y() - (lane0->y() + lane0->height()), GraphArea::kLaneSpacing);
    EXPECT_NEAR(lane0->height(), lane1->height(), 1);

    // The flags are oscillogram first, then spectrogram. Panels are looked up again after each
    // change of lanes, because earlier ones may be gone.
    area.setLanes(1, false, true);
    EXPECT_EQ(area.oscillogramPanel(0), nullptr);
    EXPECT_NE(area.spectrogramPanel(0), nullptr);

    area.showBlank(GraphPanelChrome{}, "Blank WAV file · paste an audio sequence");
    EXPECT_TRUE(area.isBlank());
    EXPECT_EQ(area.spectrogramPanel(0), nullptr);
    EXPECT_TRUE(area.blankPanel()->isVisible());
    // Setting lanes again is what ends the blank state; no separate call is needed.
    area.setLanes(1, false, true);
    EXPECT_FALSE(area.blankPanel()->isVisible());
}

TEST(GraphArea, ManyLanesKeepAReadableHeightAndScroll) {
    QScrollArea scroller;
    scroller.setWidgetResizable(true);
    auto* area = new GraphArea;
    // The scroll area takes ownership of the widget, so the test must not delete it.
    scroller.setWidget(area);
    scroller.resize(800, 600);
    scroller.show();
    area->setLanes(16, true, true);
    // Layout requests are posted as events; without handling them the heights read below could be
    // stale.
    QCoreApplication::processEvents();
    for (int lane = 0; lane < 16; ++lane) {
        EXPECT_GE(area->spectrogramPanel(lane)->height(), GraphArea::kMinimumSpectrogramHeight) << lane;
        EXPECT_GE(area->oscillogramPanel(lane)->height(), GraphArea::kMinimumOscillogramHeight) << lane;
    }
    EXPECT_GT(scroller.verticalScrollBar()->maximum(), 0);

    // Few lanes still share the whole height, without scrolling.
    area->setLanes(1, true, true);
    QCoreApplication::processEvents();
    // The minimum height asked for by 16 lanes must be given up again, or the scroll bar would
    // keep its range.
    EXPECT_EQ(scroller.verticalScrollBar()->maximum(), 0);
    EXPECT_GT(area->spectrogramPanel(0)->height(), 300);
}

} // namespace
} // namespace kolibra
