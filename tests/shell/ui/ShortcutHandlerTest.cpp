#include "shell/ui/ShortcutHandler.h"

#include "shell/ActionDispatcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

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
        state.fileActive = state.dirty = state.samples = state.selection = state.marks = true;
        state.clipboard = state.undo = true;
        state.channels = 2;
        state.fileIndex = 1;
        state.fileCount = 3;
        for (const Action& action : actionTable()) {
            dispatcher.bind(action.id, [this, id = action.id] { ran.push_back(id); });
        }
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(choice);
        window.show();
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
    window.setFocus();
    for (const Action& action : actionTable()) {
        for (const KeyChord& key : action.keys) {
            ran.clear();
            QTest::keyClick(&window, Qt::Key(key.key), modifiersOf(key));
            ASSERT_EQ(ran.size(), 1u) << action.labelKey << " key " << key.key;
            EXPECT_EQ(ran[0], action.id) << action.labelKey << " key " << key.key;
        }
    }
}

TEST_F(ShortcutHandlerTest, KeysBelongToTextFieldsAndChoiceLists) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_N);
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

TEST_F(ShortcutHandlerTest, ADisabledCommandsKeyDoesNothing) {
    window.setFocus();
    state.channels = 1;
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(ran.empty());
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ran, std::vector<ActionId>{ActionId::LeftChannelOnly});
}

} // namespace
} // namespace kolibra
