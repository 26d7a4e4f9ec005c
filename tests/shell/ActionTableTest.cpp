/*
 * Checks the main command table and what is built on it: finding a command by key, the rules that
 * enable commands, labels and shortcuts by language, the menu bar and the dispatcher. The rules
 * are functions of a DerivedState, so the tests fill one in by hand and need no open file. The
 * dispatcher gets its state from a callback, runs a command only if it is bound and its rule
 * holds, and signals when the derived state has changed.
 */
#include "shell/ActionDispatcher.h"
#include "shell/Actions.h"
#include "shell/MenuLayout.h"

#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

TEST(ActionTable, HasOneEntryPerCommandInOrder) {
    const std::span<const Action> table = actionTable();
    // Support is the last id and ids count from zero, so the size is its number plus one. A
    // command added after Support has to change this line.
    ASSERT_EQ(table.size(), std::size_t(ActionId::Support) + 1);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Position and id must agree, so entries cannot be reordered without reordering the
        // enumeration.
        EXPECT_EQ(std::size_t(table[i].id), i);
        EXPECT_NE(table[i].enabled, nullptr);
        // A command needs a translation key or a fixed text. The key is read as a C string, so an
        // entry without one holds an empty string, not a null pointer.
        EXPECT_TRUE(*table[i].labelKey || table[i].fixedLabel) << i;
    }
}

TEST(ActionTable, NoTwoCommandsClaimTheSameKey) {
    // Shared by all commands, so a clash shows up between two commands as well as within one.
    QSet<QString> claimed;
    for (const Action& action : actionTable()) {
        for (const KeyChord& key : action.keys) {
            // Keys without Ctrl ignore Shift, so they clash with the same key with Shift too.
            const QString name =
                QStringLiteral("%1-%2-%3").arg(key.key).arg(key.ctrl).arg(key.ctrl && key.shift);
            EXPECT_FALSE(claimed.contains(name)) << action.labelKey << " " << name.toStdString();
            claimed.insert(name);
        }
    }
}

TEST(ActionTable, KeysFindTheirCommands) {
    // An empty expectation means that the chord must find no command.
    const struct {
        KeyChord chord;
        std::optional<ActionId> expected;
    } cases[] = {
        {{Qt::Key_Z, true, false}, ActionId::Undo},
        {{Qt::Key_Z, true, true}, ActionId::Undo},
        {{Qt::Key_N, true, false}, ActionId::NewFile},
        {{Qt::Key_N, false, false}, ActionId::NextSequence},
        {{Qt::Key_N, false, true}, ActionId::NextSequence}, // letters without regard to case
        {{Qt::Key_S, false, false}, ActionId::Stop},
        {{Qt::Key_S, true, false}, ActionId::Save},
        {{Qt::Key_S, true, true}, ActionId::SpectrogramOnly},
        {{Qt::Key_Down, true, false}, ActionId::ZoomOut},
        {{Qt::Key_Down, true, true}, ActionId::ZoomSequence},
        {{Qt::Key_Left, true, true}, ActionId::ResetZoom},
        {{Qt::Key_0, false, false}, ActionId::ResetZoom},
        {{Qt::Key_Plus, false, true}, ActionId::ZoomIn},
        {{Qt::Key_Equal, false, false}, ActionId::ZoomIn},
        {{Qt::Key_Minus, false, false}, ActionId::ZoomOut},
        {{Qt::Key_Space, false, false}, ActionId::PlayPause},
        {{Qt::Key_Escape, false, false}, ActionId::CloseSequence},
        {{Qt::Key_Delete, false, false}, ActionId::DeleteSelection},
        {{Qt::Key_M, false, false}, ActionId::Silence},
        {{Qt::Key_M, true, true}, ActionId::MeasureCursor},
        {{Qt::Key_P, true, true}, ActionId::PowerSpectrum},
        {{Qt::Key_T, true, true}, ActionId::AnalysisTable},
        {{Qt::Key_C, true, true}, ActionId::DetectCalls},
        {{Qt::Key_Right, true, false}, ActionId::NextCall},
        {{Qt::Key_Left, true, false}, ActionId::PreviousCall},
        // Any other key with Ctrl and Shift does nothing, and Ctrl+Shift never falls back to Ctrl.
        {{Qt::Key_X, true, true}, std::nullopt},
        {{Qt::Key_Up, true, true}, std::nullopt},
        {{Qt::Key_Q, false, false}, std::nullopt},
        {{Qt::Key_Up, false, false}, std::nullopt},
    };
    for (const auto& c : cases) {
        const Action* action = actionForKey(c.chord);
        // The pointer becomes an optional id, so a chord without a command can be compared and
        // printed like the others, without reading through null.
        const std::optional<ActionId> found = action ? std::optional(action->id) : std::nullopt;
        EXPECT_EQ(found, c.expected) << c.chord.key << " ctrl=" << c.chord.ctrl << " shift=" << c.chord.shift;
    }
}

TEST(ActionTable, EnablingRulesReadTheDerivedState) {
    // Asks the rule stored in the table itself, as the dispatcher's callers would see it.
    const auto enabled = [](ActionId id, const DerivedState& s) { return actionFor(id).enabled(s); };
    DerivedState mono;
    // One channel with samples loaded: the left channel can be chosen, while the right one and the
    // pair need a second channel.
    mono.fileActive = mono.samples = true;
    mono.channels = 1;
    EXPECT_TRUE(enabled(ActionId::LeftChannelOnly, mono));
    EXPECT_FALSE(enabled(ActionId::RightChannelOnly, mono));
    EXPECT_FALSE(enabled(ActionId::BothChannels, mono));
    EXPECT_TRUE(enabled(ActionId::Heterodyne, mono));
    EXPECT_FALSE(enabled(ActionId::Save, mono)); // not dirty

    DerivedState stereo = mono;
    stereo.channels = 2;
    // Only the left channel is shown, so it cannot be switched off, while the right one can be
    // switched on. Heterodyne, available for the mono file, is off here.
    stereo.showRightChannel = false; // left only
    EXPECT_FALSE(enabled(ActionId::Heterodyne, stereo));
    EXPECT_FALSE(enabled(ActionId::ToggleLeftChannel, stereo));
    EXPECT_TRUE(enabled(ActionId::ToggleRightChannel, stereo));

    // Next and previous by the position in the file list.
    const struct {
        // The index counts from zero and -1 means that the active file is not in the list. Next
        // needs a later entry and previous an earlier one: 2 of 3 is the last, so only previous
        // holds. At -1 both are off although the list has five files.
        int index, count;
        bool next, previous;
    } lists[] = {{0, 1, false, false},
                 {-1, 5, false, false},
                 {0, 3, true, false},
                 {2, 3, false, true},
                 {1, 3, true, true}};
    for (const auto& l : lists) {
        DerivedState s;
        s.fileIndex = l.index;
        s.fileCount = l.count;
        EXPECT_EQ(enabled(ActionId::NextSequence, s), l.next) << l.index << "/" << l.count;
        EXPECT_EQ(enabled(ActionId::PreviousSequence, s), l.previous) << l.index << "/" << l.count;
    }

    // A detection that found nothing can still be exported (its headers); there is nothing to step to.
    DerivedState detected = mono;
    // Having run a detection and having found calls are separate facts: the count is still zero
    // here, so export is on and stepping is off.
    detected.callsDetected = true;
    EXPECT_TRUE(enabled(ActionId::ExportCalls, detected));
    EXPECT_FALSE(enabled(ActionId::NextCall, detected));
    detected.callCount = 3;
    EXPECT_TRUE(enabled(ActionId::PreviousCall, detected));
    EXPECT_FALSE(enabled(ActionId::ExportCalls, mono));
    // A default state has no file, so there is nothing to detect in.
    EXPECT_FALSE(enabled(ActionId::DetectCalls, DerivedState{}));

    DerivedState playing = mono;
    EXPECT_FALSE(enabled(ActionId::Stop, DerivedState{}));
    EXPECT_FALSE(enabled(ActionId::PowerSpectrum, DerivedState{}));
    // The highlight follows the playback rate: at 0.25 the quarter button is marked and the normal
    // rate is not.
    playing.playbackRate = 0.25;
    EXPECT_TRUE(actionFor(ActionId::RateQuarter).highlighted(playing));
    EXPECT_FALSE(actionFor(ActionId::Rate1).highlighted(playing));
}

TEST(ActionTable, ShortcutsShowTheKeyNamesOfTheLanguage) {
    EXPECT_EQ(localisedShortcut("Escape", Language::Fr), QStringLiteral("Échap"));
    EXPECT_EQ(localisedShortcut("Delete", Language::Fr), QStringLiteral("Suppr"));
    EXPECT_EQ(localisedShortcut("Space", Language::Fr), QStringLiteral("Espace"));
    // A chord is translated name by name: Ctrl and T stay, and only Shift becomes Maj.
    EXPECT_EQ(localisedShortcut("Ctrl+Shift+T", Language::Fr), QStringLiteral("Ctrl+Maj+T"));
    EXPECT_EQ(localisedShortcut("Ctrl+Shift+T", Language::En), QStringLiteral("Ctrl+Shift+T"));
    EXPECT_EQ(actionLabel(actionFor(ActionId::Rate10th), Language::Fr), QStringLiteral("1/10"));
    EXPECT_EQ(actionLabel(actionFor(ActionId::CloseSequence), Language::En),
              QStringLiteral("Close sequence"));
}

TEST(ActionTable, EveryCommandOfTheMenuBarIsOnceInIt) {
    QSet<int> seen;
    for (const TopMenu& menu : menuBarLayout()) {
        for (const MenuEntry& entry : menu.entries) {
            // Works on a copy of the submenu, to which the entry's own action is added only if the
            // entry is a command; for other kinds that field must not be counted.
            std::vector<ActionId> ids = entry.submenu;
            if (entry.kind == MenuEntry::Kind::Command) {
                ids.push_back(entry.action);
            }
            for (ActionId id : ids) {
                // The set spans all menus, so a command listed in two of them, or in a menu and a
                // submenu, fails here.
                EXPECT_FALSE(seen.contains(int(id))) << int(id);
                seen.insert(int(id));
            }
        }
    }
    // Adding or removing a top menu has to change this number.
    EXPECT_EQ(menuBarLayout().size(), 7u);
    EXPECT_TRUE(seen.contains(int(ActionId::Quit)));
    EXPECT_FALSE(seen.contains(int(ActionId::FitView))); // a toolbar command
}

TEST(ActionDispatcher, RunsOnlyBoundCommandsWhoseRuleHolds) {
    DerivedState state;
    // The callback reads the local state by reference, so a later change to it reaches the
    // dispatcher without a new binding.
    ActionDispatcher dispatcher([&] { return state; });
    int cuts = 0;
    EXPECT_FALSE(dispatcher.trigger(ActionId::Cut)); // no operation yet
    // From here the command has an operation, so the refusal below comes from its rule alone.
    dispatcher.bind(ActionId::Cut, [&] { ++cuts; });
    EXPECT_TRUE(dispatcher.isBound(ActionId::Cut));
    EXPECT_FALSE(dispatcher.trigger(ActionId::Cut)); // no selection
    EXPECT_EQ(cuts, 0);

    // The spy starts after the refused triggers, so it counts only the change of selection made
    // below.
    QSignalSpy changed(&dispatcher, &ActionDispatcher::stateChanged);
    state.selection = true;
    // The state is derived again when the command is asked for, never read stale.
    EXPECT_TRUE(dispatcher.trigger(ActionId::Cut));
    EXPECT_EQ(cuts, 1);
    // The trigger found the new selection while deriving the state and signalled it once; the
    // refresh below derives an equal state and stays silent.
    EXPECT_EQ(changed.count(), 1);
    dispatcher.refresh();
    EXPECT_EQ(changed.count(), 1); // nothing new
    EXPECT_TRUE(dispatcher.isEnabled(ActionId::Cut));
}

} // namespace
} // namespace kolibra
