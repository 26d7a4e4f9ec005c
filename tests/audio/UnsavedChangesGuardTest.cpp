/*
 * Exercises the prompts that stand between unsaved changes and an operation that would lose them.
 * The fixture supplies the guard's hooks, which answer from its own fields and write a word to a
 * log, so a test can read off which hooks ran and in what order. The guard remembers the requested
 * operation and, depending on the answer, drops it, runs it or runs it after a successful save.
 * Without unsaved changes, closing and custom operations run at once, while quitting has a
 * confirmation of its own.
 */
#include "audio/UnsavedChangesGuard.h"

#include "FakeAudioFiles.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::settle;

/** The guard with recorded hooks; saves settle as `saveOutcome` says. */
struct GuardFixture {
    // The hooks capture this, so the fixture must stay where it was built. The guard is created in
    // the constructor body, when the fields that the hooks read already have their initial values.
    GuardFixture() {
        guard = std::make_unique<UnsavedChangesGuard>(
            UnsavedChangesGuard::Hooks{[this] { return dirty; },
                                       [this] {
                                           ++saves;
                                           log.push_back("save");
                                           // The outcome is read when the save runs, so a test can
                                           // change saveOutcome after building the fixture. The
                                           // future is already finished, with false standing for a
                                           // save that did not succeed.
                                           return QtFuture::makeReadyFuture(saveOutcome);
                                       },
                                       [this] { log.push_back("clear"); }, [this] { log.push_back("quit"); },
                                       [this] { log.push_back("menus"); }});
    }

    /** Starts the guarded operation of `kind`. */
    void request(PendingKind kind) {
        switch (kind) {
        case PendingKind::CloseSequence:
            guard->closeSequence();
            break;
        case PendingKind::Custom:
            guard->requestUnsavedAction([this] { log.push_back("operation"); });
            break;
        case PendingKind::Quit:
            guard->requestWindowClose();
            break;
        }
    }

    // Read through a hook on demand, so setting it after construction still takes effect.
    bool dirty = true;
    bool saveOutcome = true;
    int saves = 0;
    std::vector<std::string> log;
    // Declared last and therefore destroyed first, while the log and flags that its hooks refer to
    // still exist.
    std::unique_ptr<UnsavedChangesGuard> guard;
};

// The word that the log receives when the operation of this kind goes ahead; it has to match what
// the hooks and request() write.
const char* continuation(PendingKind kind) {
    switch (kind) {
    case PendingKind::CloseSequence:
        return "clear";
    case PendingKind::Custom:
        return "operation";
    case PendingKind::Quit:
        return "quit";
    }
    // Reached only by a value outside the three kinds.
    return "";
}

TEST(UnsavedChangesGuard, EachKindWithEachAnswer) {
    enum class Answer { Cancel, No, Yes, YesSaveFails };
    for (PendingKind kind : {PendingKind::CloseSequence, PendingKind::Custom, PendingKind::Quit}) {
        for (Answer answer : {Answer::Cancel, Answer::No, Answer::Yes, Answer::YesSaveFails}) {
            // A fresh fixture for each of the 12 combinations, so no prompt or remembered
            // operation carries over from the previous one.
            GuardFixture f;
            f.request(kind);
            const std::string name =
                std::string(continuation(kind)) + " answer " + std::to_string(int(answer));
            ASSERT_TRUE(f.guard->state().unsavedPromptShown) << name;
            EXPECT_FALSE(f.guard->state().quitPromptShown) << name;
            EXPECT_EQ(f.guard->state().pendingKind, kind) << name;
            EXPECT_TRUE(f.log.empty()) << name; // nothing happens before the answer

            std::vector<std::string> expected;
            switch (answer) {
            case Answer::Cancel:
                f.guard->cancelUnsaved();
                break;
            case Answer::No:
                // No goes straight to the operation: the log must not contain a save.
                f.guard->discardAndClose();
                expected = {continuation(kind)};
                break;
            case Answer::Yes:
                f.guard->saveAndClose();
                expected = {"save", continuation(kind)};
                break;
            case Answer::YesSaveFails:
                // Set before the answer, because saveAndClose starts the save. With the save
                // failed, the operation must not follow, or the changes would be lost.
                f.saveOutcome = false;
                f.guard->saveAndClose();
                expected = {"save"};
                break;
            }
            // What follows a save may arrive through the event loop, so the test waits until the
            // log is long enough. After Cancel nothing is expected and the condition holds
            // immediately. The comparison is exact, so an extra entry already logged fails it too.
            settle([&] { return f.log.size() >= expected.size(); }, 1000);
            EXPECT_EQ(f.log, expected) << name;
            // Only a failed or cancelled save keeps the prompt open; a quit after No asks nothing more.
            EXPECT_EQ(f.guard->state().unsavedPromptShown, answer == Answer::YesSaveFails) << name;
            EXPECT_FALSE(f.guard->state().quitPromptShown) << name;
        }
    }
}

TEST(UnsavedChangesGuard, ACleanDocumentGoesOnAtOnceButQuittingAsksForConfirmation) {
    GuardFixture f;
    f.dirty = false;
    f.request(PendingKind::CloseSequence);
    f.request(PendingKind::Custom);
    // Both ran directly, in the order of the requests, and no prompt was opened.
    EXPECT_EQ(f.log, (std::vector<std::string>{"clear", "operation"}));
    EXPECT_FALSE(f.guard->state().unsavedPromptShown);

    // Emptied so that the entries below belong to quitting alone.
    f.log.clear();
    f.guard->requestQuit();
    EXPECT_EQ(f.log, std::vector<std::string>{"menus"});
    EXPECT_TRUE(f.guard->state().quitPromptShown);
    f.guard->cancelQuit();
    EXPECT_FALSE(f.guard->state().quitPromptShown);
    // Closing the window opens the same confirmation, but only requestQuit calls the menus hook:
    // the final log holds "menus" once, followed by "quit".
    f.guard->requestWindowClose();
    EXPECT_TRUE(f.guard->state().quitPromptShown);
    f.guard->confirmQuit();
    EXPECT_FALSE(f.guard->state().quitPromptShown);
    EXPECT_EQ(f.log, (std::vector<std::string>{"menus", "quit"}));
}

TEST(UnsavedChangesGuard, TheRememberedOperationRunsOnceAndTheLatestRequestWins) {
    GuardFixture f;
    std::vector<int> ran;
    f.guard->requestUnsavedAction([&] { ran.push_back(1); });
    // Replaces the first operation while the prompt is still open, so the answer applies to this
    // one only.
    f.guard->requestUnsavedAction([&] { ran.push_back(2); });
    f.guard->discardAndClose();
    EXPECT_EQ(ran, std::vector<int>{2});
    // A later No for another kind does not run it again.
    f.guard->closeSequence();
    // The second No answers the close request. The custom operation was dropped when it ran, so
    // the list still holds a single 2.
    f.guard->discardAndClose();
    EXPECT_EQ(ran, std::vector<int>{2});
}

} // namespace
} // namespace kolibra
