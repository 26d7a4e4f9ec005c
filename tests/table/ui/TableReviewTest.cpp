// Reviewing from the keyboard: labels with digits, the recording following the row, the table keeping
// the keys and the focus.
#include "TableWindowFixture.h"
#include "review/ui/ReviewBar.h"
#include "shell/StorageKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// The window starts with a directory set and a finished scan that matched all three recordings, so
// each row has one to follow. What the window sends on the bus is kept in followed and sounds, in
// order, which lets a test check both what was sent and that nothing else was.
class TableReviewTest : public ::testing::Test, protected test::WindowFixture {
protected:
    TableReviewTest() {
        bus.listen(event::analysisTableFollowWav, &listener, [this](const QJsonValue& payload) {
            followed.append(event::readFileEntry(payload)->path);
        });
        bus.listen(event::analysisTableSoundCommand, &listener,
                   [this](const QJsonValue& payload) { sounds.append(payload.toString()); });
        store.setItem(storageKey::currentDirectory, u"/night"_qs);
        window->matcher().rescan();
        QList<WavMatch> found;
        for (const QString& name : {u"r1.wav"_qs, u"r2.wav"_qs, u"r3.wav"_qs}) {
            found.append({name, FileEntry::file(u"/night/"_qs + name)});
        }
        // back() is the scan that the rescan above has just started; the wait below lets its
        // result reach the matcher before a key is pressed.
        files.scans.back().settle(found);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->matcher().state().fileMatches.isEmpty(); }));
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        sheet().setFocus();
    }

    void key(int key, Qt::KeyboardModifiers modifiers = {}) {
        // The key goes to whatever holds the focus at that moment, as for a user, so a test also
        // shows where the focus went. Queued events are run before the next check.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }
    int activeRow() { return window->model().selection().active.row; }

    QStringList followed;
    QStringList sounds;
};

TEST_F(TableReviewTest, DigitsLabelAndMoveOnTheRecordingFollowsAndUndoTakesOneLabelBack) {
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(window->review().session().state().active);
    EXPECT_TRUE(window->reviewBar().reviewButton()->isChecked());
    EXPECT_TRUE(window->reviewBar().columnChoice()->isVisible());
    ReviewSession& session = window->review().session();
    session.setColumn(1);
    // Digit n stands for the nth value, so 1 writes Pipistrellus and 2 writes Myotis.
    session.setValues({u"Pipistrellus"_qs, u"Myotis"_qs});
    EXPECT_EQ(followed, (QStringList{u"/night/r1.wav"_qs})) << "the review opens the active row's recording";

    key(Qt::Key_1);
    EXPECT_EQ(cell(0, 1), u"Pipistrellus"_qs);
    EXPECT_EQ(activeRow(), 1) << "one key press labels and moves";
    EXPECT_EQ(followed.last(), u"/night/r2.wav"_qs);
    key(Qt::Key_2);
    EXPECT_EQ(cell(1, 1), u"Myotis"_qs);
    EXPECT_EQ(followed.last(), u"/night/r3.wav"_qs);
    EXPECT_FALSE(field()) << "no cell was opened for editing";
    EXPECT_EQ(QApplication::focusWidget(), &sheet()) << "the table keeps the focus";
    // Rows 0 and 1 were labelled by the keys and row 2 holds Nyctalus from the start, which makes
    // 3.
    EXPECT_TRUE(window->reviewBar().countsText().startsWith(u"3 labelled, 0 left"_qs))
        << window->reviewBar().countsText().toStdString();

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(1, 1), u""_qs);
    EXPECT_EQ(cell(0, 1), u"Pipistrellus"_qs);

    // Without advance: the label stays on its row and Enter moves.
    window->reviewBar().advanceBox()->setChecked(false);
    // Undo left the active cell on row 2, so Up goes to row 1, and with the box unticked the label
    // from key 2 stays there.
    key(Qt::Key_Up);
    key(Qt::Key_2);
    EXPECT_EQ(activeRow(), 1);
    EXPECT_EQ(cell(1, 1), u"Myotis"_qs);
    key(Qt::Key_Return);
    EXPECT_EQ(activeRow(), 2);
    EXPECT_FALSE(field()) << "Enter moves instead of editing while reviewing";

    key(Qt::Key_Space);
    key(Qt::Key_Comma);
    EXPECT_EQ(sounds, (QStringList{u"play-pause"_qs, u"slower"_qs}));
    key(Qt::Key_9);
    EXPECT_EQ(cell(2, 1), u"Nyctalus"_qs) << "a digit past the values does nothing";
    EXPECT_FALSE(field());
}

TEST_F(TableReviewTest, TypingInTheValuesFieldAndOutsideAReviewLeavesTheKeysToTheirWidgets) {
    key(Qt::Key_1);
    ASSERT_TRUE(field()) << "outside a review a digit starts editing, as before";
    key(Qt::Key_Escape);
    key(Qt::Key_R, Qt::ControlModifier);
    window->review().session().setColumn(1);
    window->review().session().setValues({u"A"_qs, u"B"_qs});
    QLineEdit* values = window->reviewBar().valuesField();
    values->setFocus();
    values->clear();
    // The text holds a 2, which is also a label key while two values are set: caught as one, it
    // would write B into the active row. Enter then splits the text at the comma and drops the
    // space, giving Myotis and 2.
    QTest::keyClicks(values, u"Myotis, 2"_qs);
    key(Qt::Key_Return);
    EXPECT_EQ(window->review().session().state().values, (QStringList{u"Myotis"_qs, u"2"_qs}));
    EXPECT_EQ(cell(0, 1), u"Myotis"_qs) << "the digits went into the field, not into a label";
    EXPECT_EQ(activeRow(), 0);
    EXPECT_NE(QApplication::focusWidget(), values) << "Enter gives the keys back to the sheet";
}

} // namespace
} // namespace kolibra
