#include "CallsWindowUnderTest.h"
#include "ExampleRecording.h"
#include "calls/CallTable.h"
#include "calls/ui/CallsPanel.h"
#include "calls/workspace/CallGeometry.h"
#include "calls/workspace/CallListModel.h"
#include "shell/ui/StatusNotice.h"
#include "views/render/ui/GraphArea.h"
#include "views/render/ui/SpectrogramPanel.h"

#include <QTableView>

namespace kolibra {
namespace {

using test::settle;

class CallsWindowTest : public test::CallsWindowUnderTest {};

// The generator's calls that the detector can tell apart: two calls of different bats closer than the
// merge gap (or overlapping) are one call to a detector, as they are to the ear.
std::vector<examples::PlacedCall> separableCalls(double mergeGap) {
    std::vector<examples::PlacedCall> calls;
    for (const examples::PlacedCall& call : examples::synthesiseExample().calls) {
        if (!calls.empty() && call.onset - (calls.back().onset + calls.back().length) < mergeGap) {
            const double end = std::max(calls.back().onset + calls.back().length, call.onset + call.length);
            calls.back().length = end - calls.back().onset;
        } else {
            calls.push_back(call);
        }
    }
    return calls;
}

TEST_F(CallsWindowTest, DetectCallsBoxesEveryCallTheGeneratorPlaced) {
    openExample();
    detect();
    const std::vector<examples::PlacedCall> placed =
        separableCalls(calls->controller().settings().applied().parameters.mergeGapMs / 1000);
    ASSERT_EQ(found().size(), placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // The envelope fades in and out: the detected span lies within the placed one, give or take.
        EXPECT_GT(found()[i].start, placed[i].onset - 0.0005) << i;
        EXPECT_LT(found()[i].end, placed[i].onset + placed[i].length + 0.0005) << i;
        EXPECT_GT(found()[i].duration(), 0.4 * placed[i].length) << i;
    }

    // The whole recording is in view: one box per call over the spectrogram of the lane.
    const std::vector<CallBox> boxes =
        visibleCallBoxes(found(), 1.0, window.view().viewport(), found().front().channel);
    EXPECT_EQ(boxes.size(), placed.size());
    SpectrogramPanel* panel = window.graphArea().spectrogramPanel(0);
    const QImage shot = panel->grab().toImage();
    const QRect box = panel->boxRect();
    int outlined = 0;
    for (const CallBox& call : boxes) {
        // The outline's colour where the box's left edge crosses its middle.
        const QPoint edge(box.left() + int(std::lround(call.fraction.left() * box.width())),
                          box.top() + int(call.fraction.center().y() * box.height()));
        bool seen = false;
        for (int dx = -2; dx <= 2 && !seen; ++dx) {
            const QColor c = shot.pixelColor((edge + QPoint(dx, 0)) * shot.devicePixelRatio());
            // Magenta, blended with its halo: no colour of the default palette looks like it.
            seen = c.red() > 150 && c.blue() > 90 && c.green() < c.red() - 60 && c.green() < c.blue();
        }
        outlined += seen;
    }
    EXPECT_EQ(outlined, int(boxes.size()));

    // "Show call boxes" takes them away and brings them back.
    ASSERT_TRUE(window.actions().trigger(ActionId::ShowCallBoxes));
    EXPECT_FALSE(window.actions().isHighlighted(ActionId::ShowCallBoxes));
    const QImage hidden = panel->grab().toImage();
    EXPECT_NE(hidden, shot);
    ASSERT_TRUE(window.actions().trigger(ActionId::ShowCallBoxes));
    EXPECT_EQ(panel->grab().toImage(), shot);
}

TEST_F(CallsWindowTest, TheCallsListsRowsSelectTheirCalls) {
    openExample();
    EXPECT_FALSE(calls->panel().isVisible());
    detect();
    ASSERT_TRUE(calls->panel().isVisible());
    QTableView& table = calls->panel().table();
    ASSERT_EQ(table.model()->rowCount(), int(found().size()));
    EXPECT_EQ(table.model()->headerData(0, Qt::Horizontal).toString(), callTableHeaders(Language::En)[1]);

    // Zoomed in at the start, a row far on selects its call and brings it into view.
    window.view().dispatch(viewport_action::SetTime{0.0, 0.2});
    const int row = int(found().size()) - 2;
    table.scrollTo(table.model()->index(row, 1));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      table.visualRect(table.model()->index(row, 1)).center());
    const auto& selection = window.view().selection().temporalSelection;
    ASSERT_TRUE(selection);
    EXPECT_EQ(*selection, callSelection(found()[std::size_t(row)], 1.0));
    const Viewport& v = window.view().viewport();
    EXPECT_LE(v.start, selection->start);
    EXPECT_GE(v.start + v.duration, selection->end);
    EXPECT_DOUBLE_EQ(v.duration, 0.2);
    EXPECT_EQ(calls->controller().selectedCall(), row);

    // A selection made otherwise leaves no row chosen; the call's own range chooses its row again.
    window.workspace().selectRange({0.5, 0.6, 0});
    EXPECT_FALSE(table.selectionModel()->hasSelection());
    const TemporalSelection first = callSelection(found().front(), 1.0);
    window.workspace().selectRange({first.start, first.end, first.channel});
    EXPECT_TRUE(table.selectionModel()->isRowSelected(0));

    // The list's own close button hides it; the Graphs menu's entry brings it back.
    EXPECT_TRUE(window.actions().isHighlighted(ActionId::ShowCallsList));
    QTest::mouseClick(calls->panel().findChild<QPushButton*>(QStringLiteral("callsClose")), Qt::LeftButton);
    EXPECT_FALSE(calls->panel().isVisible());
    ASSERT_TRUE(window.actions().trigger(ActionId::ShowCallsList));
    EXPECT_TRUE(calls->panel().isVisible());
}

TEST_F(CallsWindowTest, NextAndPreviousCallKeysStepThroughTheCalls) {
    openExample();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Nothing to step through before a detection: the keys are left alone.
    QTest::keyClick(&window, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_FALSE(window.view().selection().temporalSelection);
    detect();
    window.view().dispatch(viewport_action::SetTime{1.0, 0.1});

    // From the view's start: the first call starting there or later, then on call by call.
    const auto firstAfter = [this](double time) {
        return int(
            std::find_if(found().begin(), found().end(), [time](const Call& c) { return c.start >= time; }) -
            found().begin());
    };
    const int first = firstAfter(1.0);
    QTest::keyClick(&window, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(calls->controller().selectedCall(), first);
    QTest::keyClick(&window, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(calls->controller().selectedCall(), first + 1);
    EXPECT_TRUE(calls->panel().table().selectionModel()->isRowSelected(first + 1));
    QTest::keyClick(&window, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(calls->controller().selectedCall(), first - 1);
    // The view follows the call it steps to.
    const Viewport& v = window.view().viewport();
    EXPECT_LE(v.start, found()[std::size_t(first - 1)].start);

    // At either end the key does nothing.
    calls->controller().selectCall(int(found().size()) - 1);
    QTest::keyClick(&window, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(calls->controller().selectedCall(), int(found().size()) - 1);
    calls->controller().selectCall(0);
    QTest::keyClick(&window, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(calls->controller().selectedCall(), 0);
}

TEST_F(CallsWindowTest, AnotherFileCancelsTheRunningDetection) {
    openExample();
    holdReads = true;
    startDetection();
    ASSERT_TRUE(settle([this] { return calls->controller().state().running.has_value(); }, 1000));
    EXPECT_EQ(window.statusNotice().shownText(), QStringLiteral("Detecting calls... 0 %"));

    window.openFile(QStringLiteral("/rec/other.wav"));
    files.metadataCalls.back().answer(test::pcmMetadata(1, 384000, 384000));
    ASSERT_TRUE(settle([this] {
        return window.document().state().activeFile &&
               window.document().state().activeFile->name == u"other.wav";
    }));
    EXPECT_FALSE(calls->controller().state().running);
    EXPECT_NE(window.statusNotice().shownText(), QStringLiteral("Detecting calls... 0 %"));

    // What the first file's run would still have read finds no one to tell.
    releaseReads();
    settle([] { return false; }, 300);
    EXPECT_EQ(calls->controller().state().detection, nullptr);
    EXPECT_FALSE(window.actions().isEnabled(ActionId::ExportCalls));
}

TEST_F(CallsWindowTest, AnEditDropsTheCallsOfTheVersionBefore) {
    openExample();
    detect();
    EXPECT_TRUE(window.actions().isEnabled(ActionId::NextCall));
    window.workspace().selectRange({0.0, 0.5, std::nullopt});
    ASSERT_TRUE(window.actions().trigger(ActionId::DeleteSelection));
    ASSERT_TRUE(settle([this] { return calls->controller().state().detection == nullptr; }));
    EXPECT_FALSE(calls->panel().isVisible());
    EXPECT_FALSE(window.actions().isEnabled(ActionId::NextCall));
}

} // namespace
} // namespace kolibra
