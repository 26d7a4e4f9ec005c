/*
 * Follows an unfinished recording through the window: the metadata read fails, a repair is planned
 * without writing, and the prompt asks whether to go on. Yes requests the repair a second time and
 * opens the copy it names; No ends there. The fakes record every call, so the tests tell the steps
 * apart by position: entry 0 is the first attempt, entry 1 the follow-up.
 */
#include "shell/Translator.h"
#include "shell/ui/PromptOverlay.h"
#include "shell/ui/StatusNotice.h"
#include "views/workspace/ui/RepairPrompt.h"
#include "views/workspace/ui/WindowUnderTest.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::pcmMetadata;
using test::settle;

class RepairPromptWindowTest : public ::testing::Test, protected test::WindowUnderTest {
protected:
    RepairPromptWindowTest() {
        // Serves a 10-frame ramp and cuts each request at its end: start 4 with count 100 gives
        // min(100, 6) = 6 frames.
        files.autoRange = [](const QString&, qint64 start, qint64 count) {
            return QtFuture::makeReadyFuture(test::rampRange(1, start, std::min<qint64>(count, 10 - start)));
        };
        // Answers the planning call at once, with an empty path because no copy exists yet. The
        // prompt can then appear without the test answering that call.
        files.repairPlan = [](const QString&) {
            return Result<RepairedCopy>(RepairedCopy{{}, {"The data chunk declared…"}, 10});
        };
        window.resize(1000, 700);
        window.show();
    }

    PromptOverlay& prompt() { return window.repairPrompt().prompt(); }

    /** Opens a recording its recorder never finished: the host refuses its header. */
    void openUnfinished() {
        window.openFile("/rec/cut.wav");
        files.metadataCalls.back().answer(
            Failure{QStringLiteral("The WAV file contains a truncated chunk.")});
        // A failed ASSERT leaves only this helper, so the calling test would still run on.
        ASSERT_TRUE(settle([this] { return prompt().isVisible(); }));
    }
};

TEST_F(RepairPromptWindowTest, YesOpensTheRepairedCopyAndTheNoticeSaysSo) {
    openUnfinished();
    EXPECT_EQ(prompt().title(), QStringLiteral("Unfinished recording"));
    EXPECT_EQ(prompt().button(0)->text(), QStringLiteral("No"));
    EXPECT_EQ(prompt().button(1)->text(), QStringLiteral("Yes"));
    EXPECT_TRUE(window.statusNotice().error().isEmpty()); // asked, not refused
    EXPECT_FALSE(window.isBusy());

    QTest::mouseClick(prompt().button(1), Qt::LeftButton);
    EXPECT_FALSE(prompt().isVisible());
    ASSERT_EQ(files.repairCalls.size(), 2u);
    EXPECT_EQ(files.repairCalls[1].count, 0); // the copy is written this time
    files.repairCalls[1].answer(RepairedCopy{QStringLiteral("/rec/cut-repaired.wav"), {"fixed"}, 10});
    // The copy is opened like any other file, so its metadata is read anew; that second read has
    // to be answered before the notice appears.
    ASSERT_TRUE(settle([this] { return files.metadataCalls.size() == 2; }));
    EXPECT_EQ(files.metadataCalls[1].path, QStringLiteral("/rec/cut-repaired.wav"));
    files.metadataCalls[1].answer(pcmMetadata(1, 384000, 10));
    ASSERT_TRUE(settle([this] { return !window.statusNotice().error().isEmpty(); }));
    EXPECT_EQ(window.statusNotice().error(),
              QStringLiteral("A repaired copy was opened; the original file is unchanged."));
    EXPECT_EQ(window.statusNotice().errorDetail(), QStringLiteral("/rec/cut-repaired.wav"));
    EXPECT_EQ(window.document().state().activeFile->path, QStringLiteral("/rec/cut-repaired.wav"));
}

TEST_F(RepairPromptWindowTest, NoLeavesEverythingAsItWasAndTheQuestionFollowsTheLanguage) {
    openUnfinished();
    QTest::mouseClick(prompt().button(0), Qt::LeftButton);
    EXPECT_FALSE(prompt().isVisible());
    // The condition never holds, so this waits out the limit and gives an unwanted repair or read
    // time to show up in the counts.
    settle([] { return false; }, 20);
    EXPECT_EQ(files.repairCalls.size(), 1u); // the dry run only
    EXPECT_EQ(files.metadataCalls.size(), 1u);
    EXPECT_FALSE(window.document().state().activeFile);

    // The prompt is already hidden here, yet its texts must follow the language change.
    ASSERT_TRUE(window.actions().trigger(ActionId::LanguageFrench));
    EXPECT_EQ(prompt().title(), translate(Language::Fr, u"modal.repair.title"));
    EXPECT_EQ(prompt().message(), translate(Language::Fr, u"modal.repair.message"));
    EXPECT_EQ(prompt().button(1)->text(), translate(Language::Fr, u"common.yes"));
    ASSERT_TRUE(window.actions().trigger(ActionId::LanguageEnglish));
}

} // namespace
} // namespace kolibra
