/*
 * Walks the offer to repair an unfinished WAV file from the refused open to its outcome, with each
 * reply of the host given by hand. A refused metadata request leads to a repair plan, and the plan
 * puts a path into the offer's state. Accepting then sends a second repair call that writes the
 * copy, and the loader opens that copy. Replies arrive through the event loop, so the tests settle
 * before they look at the results.
 */
#include "audio/RepairOffer.h"

#include "FakeAudioFiles.h"
#include "audio/SequenceLoader.h"
#include "host/DialogProvider.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::FakeAudioFiles;
using test::pcmMetadata;
using test::RecordingTarget;
using test::settle;

class RepairOfferTest : public ::testing::Test {
protected:
    RepairOfferTest() {
        // Key and detail are joined with a bar, so one string comparison checks both.
        QObject::connect(
            &offer, &RepairOffer::noticeShown,
            [this](const QString& key, const QString& detail) { notices.push_back(key + u'|' + detail); });
    }

    /** Opens a file that the host refuses as unfinished and says can be repaired. */
    void refuseUnfinished(const QString& path) {
        // The plan must be in place before the open is refused. Its path is empty because planning
        // writes no file.
        files.repairPlan = [](const QString&) {
            return Result<RepairedCopy>(RepairedCopy{{}, {"fixed"}, 10});
        };
        loader.openFile(path);
        // Takes the newest request, since one test calls this helper several times on the same
        // fixture.
        files.metadataCalls.back().answer(
            Failure{QStringLiteral("The WAV file contains a truncated chunk.")});
        // A failed ASSERT here leaves this helper, not the test that called it.
        ASSERT_TRUE(settle([this] { return offer.state().path.has_value(); }));
    }

    // The order matters: the loader is built from files and target, and the offer from files and
    // loader.
    FakeAudioFiles files;
    RecordingTarget target;
    SequenceLoader loader{files, target};
    RepairOffer offer{files, loader};
    std::vector<QString> notices;
};

TEST_F(RepairOfferTest, YesWritesTheCopyOpensItAndSaysSo) {
    refuseUnfinished("/rec/cut.wav");
    EXPECT_EQ(*offer.state().path, QStringLiteral("/rec/cut.wav"));
    EXPECT_FALSE(offer.state().writing);

    offer.accept();
    EXPECT_TRUE(offer.state().writing);
    ASSERT_EQ(files.repairCalls.size(), 2u);
    EXPECT_EQ(files.repairCalls[1].path, QStringLiteral("/rec/cut.wav"));
    EXPECT_EQ(files.repairCalls[1].count, 0); // written, not a dry run
    offer.accept();                           // a second Yes while the copy is written asks nothing more
    EXPECT_EQ(files.repairCalls.size(), 2u);

    // The offer ends as soon as the copy is written, while the notice waits for the copy's
    // metadata.
    files.repairCalls[1].answer(RepairedCopy{QStringLiteral("/rec/cut-repaired.wav"), {"fixed"}, 10});
    ASSERT_TRUE(settle([this] { return files.metadataCalls.size() == 2; }));
    EXPECT_FALSE(offer.state().path);
    EXPECT_EQ(files.metadataCalls[1].path, QStringLiteral("/rec/cut-repaired.wav"));
    EXPECT_TRUE(notices.empty()); // said once the copy is open, not before
    files.metadataCalls[1].answer(pcmMetadata(1, 384000, 10));
    ASSERT_TRUE(settle([this] { return !notices.empty(); }));
    EXPECT_EQ(notices, std::vector<QString>{"status.repairedCopyOpened|/rec/cut-repaired.wav"});
    EXPECT_EQ(target.sequences.back().path, QStringLiteral("/rec/cut-repaired.wav"));
}

TEST_F(RepairOfferTest, NoACancelledDialogOrAFailedWriteLeaveTheOriginalAlone) {
    struct Case {
        const char* name;
        std::optional<QString> answer; // none: No
        std::vector<QString> notices;
    };
    const Case cases[] = {
        {"No", std::nullopt, {}},
        {"the dialog is cancelled", QString(kDialogCancelled), {}},
        {"the copy cannot be written",
         QStringLiteral("No space left on device"),
         {"error.repairWav|No space left on device"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so notices of the case before must go.
        notices.clear();
        refuseUnfinished("/rec/cut.wav");
        // Counted after the refusal, because planning the repair is itself a repair call.
        const std::size_t calls = files.repairCalls.size();
        if (!c.answer) {
            offer.decline();
            EXPECT_EQ(files.repairCalls.size(), calls);
        } else {
            offer.accept();
            files.repairCalls.back().answer(Failure{*c.answer});
            ASSERT_TRUE(settle([this] { return !offer.state().writing; }));
        }
        EXPECT_FALSE(offer.state().path);
        // The condition never holds, so this waits its full time and lets a late notice show up.
        settle([] { return false; }, 20);
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(files.metadataCalls.back().path, QStringLiteral("/rec/cut.wav")); // nothing else opened
    }
}

} // namespace
} // namespace kolibra
