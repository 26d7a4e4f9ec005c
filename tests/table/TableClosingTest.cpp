#include "table/TableClosing.h"

#include "shell/CloseHandshake.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "table/TableModel.h"

#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using Prompt = TableClosing::Prompt;

/** A table window without widgets: the model, its closing rules, and what the main window heard. */
struct ClosingFixture {
    explicit ClosingFixture(bool dirty) {
        if (dirty) {
            model.setCellText(0, 0, u"Myotis"_qs);
        }
        bus.listen(event::analysisTableWindowState, &model,
                   [this](const QJsonValue& payload) { states.push_back(*event::readWindowState(payload)); });
        QObject::connect(&closing, &TableClosing::closeNow, [this] { closed = true; });
    }

    /** The main window's quit: the real handshake, as the main window will run it. */
    std::optional<bool> quitting;
    void quit() {
        handshake.ask([this](bool accepted) { quitting = accepted; });
        QCoreApplication::processEvents();
    }

    TableModel model;
    EventBus bus;
    QPromise<bool> saving;
    int saves = 0;
    TableClosing closing{model, bus, [this] {
                             ++saves;
                             saving.start();
                             return saving.future();
                         }};
    CloseHandshake handshake{bus, [this] { return !closed; }};
    std::vector<bool> states;
    bool closed = false;
};

TEST(TableClosing, AnswersTheMainWindowsQuitWithEachPromptAnswer) {
    const struct {
        const char* what;
        bool dirty;
        void (TableClosing::*answer)();
        std::optional<bool> accepted;
        bool closed;
    } cases[] = {
        {"nothing unsaved: accepted at once", false, nullptr, true, true},
        {"No: accepted and closed", true, &TableClosing::discard, true, true},
        {"Cancel: refused, the table stays", true, &TableClosing::cancel, false, false},
    };
    for (const auto& c : cases) {
        ClosingFixture f(c.dirty);
        f.closing.announceOpen();
        f.quit();
        EXPECT_EQ(f.closing.prompt(), c.dirty ? Prompt::UnsavedChanges : Prompt::None) << c.what;
        if (c.answer) {
            (f.closing.*c.answer)();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.quitting.has_value(); })) << c.what;
        EXPECT_EQ(f.quitting, c.accepted) << c.what;
        EXPECT_EQ(f.closed, c.closed) << c.what;
        QCoreApplication::processEvents();
        EXPECT_EQ(f.states, c.closed ? (std::vector<bool>{true, false}) : std::vector<bool>{true}) << c.what;
    }
}

TEST(TableClosing, YesClosesOnlyOnceTheSaveSucceeded) {
    for (const bool written : {false, true}) {
        ClosingFixture f(true);
        f.quit();
        f.closing.saveFirst();
        f.closing.saveFirst(); // a second press while saving starts nothing
        EXPECT_EQ(f.saves, 1);
        f.saving.addResult(written);
        f.saving.finish();
        QTest::qWait(20);
        EXPECT_EQ(f.closed, written);
        EXPECT_EQ(f.closing.prompt(), written ? Prompt::None : Prompt::UnsavedChanges);
        EXPECT_EQ(f.quitting, written ? std::optional(true) : std::nullopt);
    }
}

TEST(TableClosing, PendingActionsAndTheWindowsOwnCloseButton) {
    // Ctrl+N with unsaved changes, Cancel, then the close button and No: the window closes and the
    // abandoned new table is never made.
    ClosingFixture f(true);
    int newTables = 0;
    f.closing.requestUnsavedAction([&] { ++newTables; });
    EXPECT_EQ(f.closing.prompt(), Prompt::UnsavedChanges);
    f.closing.cancel();
    EXPECT_FALSE(f.closing.hasPendingAction());
    f.closing.windowCloseRequested();
    EXPECT_EQ(f.closing.prompt(), Prompt::UnsavedChanges);
    f.closing.discard();
    EXPECT_TRUE(f.closed);
    EXPECT_EQ(newTables, 0);

    // No with a pending action runs it and the window stays; nothing unsaved runs it at once.
    ClosingFixture g(true);
    g.closing.requestUnsavedAction([&] { ++newTables; });
    g.closing.discard();
    EXPECT_EQ(newTables, 1);
    EXPECT_FALSE(g.closed);
    ClosingFixture clean(false);
    clean.closing.requestUnsavedAction([&] { ++newTables; });
    EXPECT_EQ(newTables, 2);
    // Without unsaved changes the close button asks for a confirmation.
    clean.closing.windowCloseRequested();
    EXPECT_EQ(clean.closing.prompt(), Prompt::CloseConfirmation);
    clean.closing.dismissCloseConfirmation();
    EXPECT_FALSE(clean.closed);
    clean.closing.windowCloseRequested();
    clean.closing.confirmClose();
    EXPECT_TRUE(clean.closed);
}

TEST(TableClosing, AQuitDuringTheOpenCsvPromptTakesThePromptOver) {
    ClosingFixture f(true);
    int opened = 0;
    f.closing.requestUnsavedAction([&] { ++opened; });
    f.quit();
    EXPECT_FALSE(f.closing.hasPendingAction()) << "the quit drops the pending Open CSV";
    EXPECT_EQ(f.closing.prompt(), Prompt::UnsavedChanges);
    f.closing.discard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.quitting.has_value(); }));
    EXPECT_TRUE(*f.quitting);
    EXPECT_TRUE(f.closed);
    EXPECT_EQ(opened, 0);

    // A close confirmation on screen gives way to the unsaved-changes prompt when the main window asks.
    ClosingFixture g(true);
    g.closing.windowCloseRequested();
    g.model.markSaved(u"/t.csv"_qs, TextEncoding::Utf8, {}, g.model.revision());
    g.closing.windowCloseRequested();
    EXPECT_EQ(g.closing.prompt(), Prompt::CloseConfirmation);
    g.model.setCellText(0, 0, u"x"_qs);
    g.quit();
    EXPECT_EQ(g.closing.prompt(), Prompt::UnsavedChanges);
}

} // namespace
} // namespace kolibra
