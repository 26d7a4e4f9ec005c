/*
 * Checks how key presses are shared between the window's commands and the widget that has the
 * focus. The fixture binds each action to a function that records its id, so a test sends keys and
 * reads which commands ran. The dispatcher asks for the state through a callback, and tests
 * disable commands by changing that state between presses. The cases cover text fields, choice
 * lists, buttons, boxes, open menus and keys whose command is disabled.
 */
#include "shell/ui/ShortcutHandler.h"

#include "shell/ActionDispatcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// Turns a chord's two flags into Qt's modifier set. Both flags give Ctrl+Shift; neither gives an
// empty set, which is a plain key press.
Qt::KeyboardModifiers modifiersOf(const KeyChord& key) {
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ControlModifier, key.ctrl);
    modifiers.setFlag(Qt::ShiftModifier, key.shift);
    return modifiers;
}

/** A window whose every command is bound and enabled, recording what ran. */
class ShortcutHandlerTest : public ::testing::Test {
protected:
    ShortcutHandlerTest() {
        // These values must enable every command that has a shortcut, because
        // EveryShortcutReachesItsCommand expects each one to run. An action with a new condition
        // needs its value set here.
        state.fileActive = state.dirty = state.samples = state.selection = state.marks = true;
        state.clipboard = state.undo = true;
        state.callsDetected = true;
        state.callCount = 3;
        state.channels = 2;
        state.fileIndex = 1;
        state.fileCount = 3;
        for (const Action& action : actionTable()) {
            // The id is copied into the function, which runs long after the loop's reference has
            // gone.
            dispatcher.bind(action.id, [this, id = action.id] { ran.push_back(id); });
        }
        auto* layout = new QVBoxLayout(&window);
        // Adding the widgets to the layout makes the window their parent, and it deletes them; the
        // raw pointers in the fixture own nothing.
        layout->addWidget(field);
        layout->addWidget(choice);
        window.show();
        // Key focus needs an active window. EXPECT is used because an ASSERT macro returns from
        // the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    DerivedState state;
    ActionDispatcher dispatcher{[this] { return state; }};
    QWidget window;
    QLineEdit* field = new QLineEdit;
    QComboBox* choice = new QComboBox;
    ShortcutHandler handler{window, dispatcher};
    std::vector<ActionId> ran;
};

TEST_F(ShortcutHandlerTest, EveryShortcutReachesItsCommand) {
    // The focus is moved to the window itself, since a focused text field would keep the letter
    // keys for typing.
    window.setFocus();
    for (const Action& action : actionTable()) {
        for (const KeyChord& key : action.keys) {
            ran.clear();
            QTest::keyClick(&window, Qt::Key(key.key), modifiersOf(key));
            // Exactly one command may run for each chord. If two actions shared one, the check of
            // the id would fail for at least one of them.
            ASSERT_EQ(ran.size(), 1u) << action.labelKey << " key " << key.key;
            EXPECT_EQ(ran[0], action.id) << action.labelKey << " key " << key.key;
        }
    }
}

TEST_F(ShortcutHandlerTest, KeysBelongToTextFieldsAndChoiceLists) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_N);
    // Delete at the end of the text removes nothing, so the field still holds "n" while the delete
    // command must not run.
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(field->text(), QStringLiteral("n"));
    choice->setFocus();
    QTest::keyClick(choice, Qt::Key_Space);
    EXPECT_TRUE(ran.empty());
}

TEST_F(ShortcutHandlerTest, SpacePressesAFocusedButtonOrBoxInsteadOfPlaying) {
    auto* button = new QPushButton(QStringLiteral("Apply"));
    auto* box = new QCheckBox(QStringLiteral("Dyslexic mode"));
    window.layout()->addWidget(button);
    window.layout()->addWidget(box);
    // The window is already on screen, so the added widgets are shown explicitly before they are
    // given the focus.
    button->show();
    box->show();
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(box->isChecked());
    // Other keys on a focused button still reach the window's commands.
    QTest::keyClick(box, Qt::Key_S);
    EXPECT_EQ(ran, std::vector<ActionId>{ActionId::Stop});
}

/** Counts the key presses that reach it. */
class KeyCounter : public QWidget {
public:
    KeyCounter() { setFocusPolicy(Qt::StrongFocus); }
    std::vector<int> keys;

protected:
    // A modified press from QTest also sends the modifier keys themselves, which would otherwise
    // be counted. The base class is not called, so the event stays accepted and goes no further
    // than this widget.
    void keyPressEvent(QKeyEvent* event) override {
        // Ctrl and Shift pressed on their own are no command's keys.
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift) {
            keys.push_back(event->key());
        }
    }
};

TEST_F(ShortcutHandlerTest, ADisabledCommandsKeyIsTakenAndDoesNotReachTheFocusedWidget) {
    // Replacing the fixture's state is enough, as the dispatcher reads it through its callback.
    state = DerivedState{}; // no file: closing, next, previous, save, delete and playing are disabled
    auto* focused = new KeyCounter;
    window.layout()->addWidget(focused);
    focused->show();
    focused->setFocus();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
    } disabled[] = {{Qt::Key_Space, {}},  {Qt::Key_Delete, {}},
                    {Qt::Key_Escape, {}}, {Qt::Key_N, {}},
                    {Qt::Key_B, {}},      {Qt::Key_S, Qt::ControlModifier},
                    {Qt::Key_M, {}},      {Qt::Key_X, Qt::ControlModifier}};
    for (const auto& press : disabled) {
        QTest::keyClick(focused, Qt::Key(press.key), press.modifiers);
    }
    EXPECT_TRUE(ran.empty());
    // The keys are consumed although nothing ran, so a disabled command's key does not turn into
    // input for the focused widget.
    EXPECT_TRUE(focused->keys.empty());
    // The power spectrum's key without samples is the one left to the focused widget; other keys too.
    QTest::keyClick(focused, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(focused, Qt::Key_Q);
    // The widget gets these two in the order they were pressed, which also shows that it had the
    // focus during the silent presses above.
    EXPECT_EQ(focused->keys, (std::vector<int>{Qt::Key_P, Qt::Key_Q}));
    EXPECT_TRUE(ran.empty());
}

TEST_F(ShortcutHandlerTest, AnOpenMenuKeepsItsKeys) {
    window.setFocus();
    QMenu menu;
    menu.addAction(QStringLiteral("Next"));
    menu.popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    // Escape is a command's key as well, so the handler has to leave it alone while a menu is
    // open.
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible()) << "Escape closed the menu";
    EXPECT_TRUE(ran.empty()) << "and not the sequence";
}

TEST_F(ShortcutHandlerTest, ADisabledCommandsKeyDoesNothing) {
    window.setFocus();
    // With one channel the first two chords have nothing to run.
    state.channels = 1;
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ran.empty());
    // The same modifiers with L do run a command, which shows that such chords still reach the
    // handler and that only the disabled ones were silent.
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ran, std::vector<ActionId>{ActionId::LeftChannelOnly});
}

} // namespace
} // namespace kolibra
