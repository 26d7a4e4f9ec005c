// The table window as a keyboard and pointer user meets it: keys wherever the focus is, presses outside
// the sheet, the value list, headers, open buttons, clearing, sorting and the notices.
#include "TableWindowFixture.h"
#include "shell/StorageKeys.h"
#include "shell/ui/ElidedLabel.h"
#include "shell/ui/SpinnerNotice.h"
#include "table/ui/TableDialogs.h"
#include "table/ui/TableToolbar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QHeaderView>
#include <QHelpEvent>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// Drives the real window with key and mouse events and reads the result from the model, the sheet
// or the widgets. The tests rely on the fixture's starting table of three rows and two columns,
// whose second row has no species.
class TableKeysTest : public ::testing::Test, protected test::WindowFixture {
protected:
    TableKeysTest() {
        window->activateWindow();
        // Focus checks need an active window, since QApplication has no focus widget without one.
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        sheet().setFocus();
    }

    // A position in the stored table. With a filter or a sort it differs from the displayed row
    // that was clicked.
    TableCell active() { return window->model().selection().active; }
    QToolButton* toolbarButton(const QString& name) {
        for (QToolButton* button : window->toolbar().findChildren<QToolButton*>()) {
            // Buttons are found by their whole accessible name or by the end of their visible
            // text, so a sign in front of the label does not matter. The name must be in the
            // language the window shows at that moment.
            if (button->accessibleName() == name || button->text().endsWith(name)) {
                return button;
            }
        }
        return nullptr;
    }
    // Found by object name, which does not change with the language.
    QWidget* badge() { return window->toolbar().findChild<QWidget*>(QStringLiteral("syncBadge")); }
    /** The texts of a column as the sheet shows them, top to bottom. */
    QStringList shownColumn(int displayColumn) {
        QStringList texts;
        // Counts the rows of the sheet's own model, so filtered rows are left out and the sort
        // order is kept.
        for (int row = 0; row < sheet().model()->rowCount(); ++row) {
            texts.append(sheet().model()->index(row, displayColumn).data().toString());
        }
        return texts;
    }
    /** Opens the header menu of a displayed column with its button, as the user does. */
    QMenu* openHeaderMenu(int section) {
        SheetColumnHeader& header = sheet().columnHeader();
        // A header view receives its mouse events on the viewport, so the click is sent there, in
        // viewport coordinates.
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, header.menuButtonRect(section).center());
        QMenu* menu = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            // Looked up again at each try, because the menu may not exist yet when the click
            // returns.
            menu = window->findChild<QMenu*>();
            return menu && menu->isVisible();
        }));
        return menu;
    }
    // The text has to match exactly; without a match the result is null.
    static QAction* item(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
};

TEST_F(TableKeysTest, TabMovesTheActiveCellAndTheFocusStaysInTheSheet) {
    click(0, 1);
    // Tab normally moves the focus to another widget, so each step checks the focus as well as the
    // active cell.
    QTest::keyClick(&sheet(), Qt::Key_Tab);
    EXPECT_EQ(active(), (TableCell{1, 0})) << "past the last column to the next row";
    EXPECT_EQ(QApplication::focusWidget(), &sheet());
    // Shift+Tab reaches a widget as the Backtab key, not as Tab with a modifier.
    QTest::keyClick(&sheet(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(active(), (TableCell{0, 1})) << "back to the previous row's last column";
    EXPECT_EQ(QApplication::focusWidget(), &sheet());
    // The arrows still work after Tab, without a click.
    QTest::keyClick(&sheet(), Qt::Key_Tab);
    QTest::keyClick(&sheet(), Qt::Key_Down);
    EXPECT_EQ(active(), (TableCell{2, 0}));
    EXPECT_EQ(window->model().selection(), soleCell({2, 0}));
}

// A long table is crossed by pages and a row by its ends: the active cell stops at the edges, stays in
// sight, and with a filter only displayed rows count.
TEST_F(TableKeysTest, PageKeysMoveByWhatIsInSightAndHomeAndEndToTheRowsEnds) {
    TableRows rows;
    for (int row = 0; row < 300; ++row) {
        // Odd rows are Myotis and even ones Nyctalus, which lets the filter further down keep
        // every other row.
        rows.append(TableRow{u"r%1.wav"_qs.arg(row), row % 2 ? u"Myotis"_qs : u"Nyctalus"_qs, u"x"_qs});
    }
    window->model().commitGrid({u"file"_qs, u"species"_qs, u"note"_qs}, rows, false);
    click(0, 1);
    // One row less than fits, so that a row of the previous page stays in view. The division drops
    // a partly shown row: 630 pixels with rows of 30 would give 21 - 1 = 20.
    const int page = sheet().viewport()->height() / sheet().verticalHeader()->defaultSectionSize() - 1;
    ASSERT_GT(page, 5);
    const auto inSight = [this] {
        // The active cell is a stored row, and the sheet needs its displayed position. Column 0 is
        // enough, as only the vertical place is in question.
        const int row = window->model().displayedRowOrder().indexOf(active().row);
        return sheet().viewport()->rect().contains(
            sheet().visualRect(sheet().model()->index(row, 0)).center());
    };
    struct Step {
        Qt::Key key;
        TableCell expected;
    };
    // Page keys keep the column and Home and End keep the row, so the steps build on each other.
    // The last PageUp starts on the first row and must stay there.
    const Step steps[] = {
        {Qt::Key_PageDown, {page, 1}}, {Qt::Key_PageDown, {2 * page, 1}}, {Qt::Key_PageUp, {page, 1}},
        {Qt::Key_End, {page, 2}},      {Qt::Key_Home, {page, 0}},         {Qt::Key_PageUp, {0, 0}},
        {Qt::Key_PageUp, {0, 0}},
    };
    for (const Step& step : steps) {
        QTest::keyClick(&sheet(), step.key);
        EXPECT_EQ(active(), step.expected) << QKeySequence(step.key).toString().toStdString();
        EXPECT_TRUE(inSight()) << QKeySequence(step.key).toString().toStdString();
    }
    // The division is rounded down, so one more press guarantees passing row 299 from the top:
    // with a page of 20 that is 16 presses, or 320 rows.
    for (int press = 0; press < 300 / page + 1; ++press) {
        QTest::keyClick(&sheet(), Qt::Key_PageDown);
    }
    EXPECT_EQ(active(), (TableCell{299, 0})) << "stops on the last row";
    EXPECT_TRUE(inSight());

    // Only Myotis shown: a page is as many displayed rows, every other stored row.
    window->model().setColumnFilter(1, u"Nyctalus"_qs, false);
    click(0, 0);
    // The first displayed row is stored row 1. Displayed row n is stored row 2n + 1, hence 1 + 2 *
    // page after one page.
    ASSERT_EQ(active(), (TableCell{1, 0}));
    QTest::keyClick(&sheet(), Qt::Key_PageDown);
    EXPECT_EQ(active(), (TableCell{1 + 2 * page, 0}));
    EXPECT_EQ(window->model().selection(), soleCell({1 + 2 * page, 0}));
}

TEST_F(TableKeysTest, SheetKeysActWhereverTheFocusIsOutsideTextFields) {
    click(0, 1);
    // A click on the badge takes the focus; the sheet's keys still reach the sheet.
    QTest::mouseClick(badge(), Qt::LeftButton);
    // Without the focus on the badge, the keys below would not show that they are passed on to the
    // sheet.
    ASSERT_EQ(QApplication::focusWidget(), badge());
    QTest::keyClick(badge(), Qt::Key_Down);
    EXPECT_EQ(active(), (TableCell{1, 1}));
    QTest::keyClick(badge(), Qt::Key_Up);
    // The Up before it brought the active cell back to (0, 1), so this is the cell that Delete
    // empties and that the typing further down fills.
    QTest::keyClick(badge(), Qt::Key_Delete);
    EXPECT_EQ(cell(0, 1), QString());
    QTest::keyClick(badge(), Qt::Key_F2);
    ASSERT_NE(field(), nullptr);
    // Ends this edit, so that the typing below has to start one of its own.
    QTest::keyClick(field(), Qt::Key_Escape);

    // A toolbar button with the keyboard focus: typing starts an edit of the active cell.
    QToolButton* addRow = toolbarButton(u"Add row"_qs);
    ASSERT_NE(addRow, nullptr);
    addRow->setFocus();
    // The key goes to the button, not to the sheet, and still opens the field with the letter in
    // it.
    QTest::keyClicks(addRow, u"P"_qs);
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->text(), u"P"_qs);
    // Inside the field keys are the field's: a letter is typed, not an edit started elsewhere.
    QTest::keyClicks(field(), u"ip"_qs);
    // The text is already in the cell while the field is open; no key has ended the edit.
    EXPECT_EQ(cell(0, 1), u"Pip"_qs);
    EXPECT_EQ(window->model().document().rows.size(), 3) << "the focused button was not pressed";
}

TEST_F(TableKeysTest, TabAndEnterInTheListOfKnownValuesEndTheEditAsInTheField) {
    // Typing in row 2's empty species cell offers the column's values that hold the text.
    click(1, 1);
    // The first letter goes to the sheet and opens the field, the second goes to the field itself.
    QTest::keyClicks(&sheet(), u"M"_qs);
    ASSERT_NE(field(), nullptr);
    QTest::keyClicks(field(), u"y"_qs);
    QAbstractItemView* list = field()->completer()->popup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    // A value picked in the list, then Tab: the value is kept and the next cell is active.
    QTest::keyClick(list, Qt::Key_Down);
    // Read from the list so that the test does not depend on which value is offered first.
    const QString picked = list->currentIndex().data().toString();
    ASSERT_FALSE(picked.isEmpty());
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(cell(1, 1), picked);
    EXPECT_EQ(field(), nullptr);
    // Column 1 is the last one, so Tab wraps to the start of the next row, the same as without the
    // list.
    EXPECT_EQ(active(), (TableCell{2, 0}));
    EXPECT_EQ(QApplication::focusWidget(), &sheet());

    // Nothing picked, then Enter: the typed text is kept and the cell below is active.
    click(1, 1);
    QTest::keyClicks(&sheet(), u"N"_qs);
    QTest::keyClicks(field(), u"y"_qs);
    // The earlier field is gone, so the list has to be fetched again from the new one.
    list = field()->completer()->popup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    QTest::keyClick(list, Qt::Key_Return);
    // With no entry picked, Enter must not complete the text to a known value such as Nyctalus.
    EXPECT_EQ(cell(1, 1), u"Ny"_qs);
    EXPECT_EQ(field(), nullptr);
    EXPECT_EQ(active(), (TableCell{2, 1}));
}

TEST_F(TableKeysTest, AToolbarPressEndsTheEditAndClearsTheSelection) {
    click(1, 1);
    QTest::keyClicks(&sheet(), u"E"_qs);
    ASSERT_NE(field(), nullptr);
    QToolButton* addRow = toolbarButton(u"Add row"_qs);
    QTest::mouseClick(addRow, Qt::LeftButton);
    EXPECT_EQ(field(), nullptr) << "the edit ended";
    EXPECT_EQ(cell(1, 1), u"E"_qs) << "keeping its text";
    // The press that ended the edit also did its own work: three rows have become four.
    EXPECT_EQ(window->model().document().rows.size(), 4);

    // Rows picked from the row numbers are let go by a press on Refresh; the active cell stays.
    SheetRowHeader& rows = sheet().rowHeader();
    // Clicks the third row number, halfway across and 5 pixels below its top edge, which keeps
    // clear of the border between two rows.
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {},
                      QPoint(rows.width() / 2, rows.sectionViewportPosition(2) + 5));
    ASSERT_EQ(window->model().selection().rows, std::set<int>{2});
    QTest::mouseClick(toolbarButton(u"Search the audio files again"_qs), Qt::LeftButton);
    EXPECT_TRUE(window->model().selection().rows.empty());
    EXPECT_FALSE(window->model().selection().range.has_value());
    EXPECT_EQ(active(), (TableCell{2, 1}));
}

TEST_F(TableKeysTest, ShowAllAndHideAllKeepTheValueListOpen) {
    QMenu* menu = openHeaderMenu(1);
    ASSERT_NE(menu, nullptr);
    auto* values = menu->findChild<QListWidget*>();
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->count(), 3); // (empty), Myotis, Nyctalus
    const auto ticked = [&] {
        int count = 0;
        for (int i = 0; i < values->count(); ++i) {
            // Ticks are counted on the list's items, so the count shows whether an open menu
            // follows the filter.
            count += values->item(i)->checkState() == Qt::Checked ? 1 : 0;
        }
        return count;
    };
    const auto press = [&](const QString& text) {
        QAction* action = item(menu, text);
        // Inside a lambda ASSERT only leaves the lambda; the test itself continues after a missing
        // item.
        ASSERT_NE(action, nullptr) << text.toStdString();
        // A real click at the item's place. Calling trigger() would run the action without the
        // mouse handling that closes a menu, and that is what is tested here.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QCoreApplication::processEvents();
    };

    press(u"Hide all"_qs);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(ticked(), 0);
    EXPECT_EQ(sheet().model()->rowCount(), 3) << "no box ticked shows every row";
    // Showing one species is one more step, in the same list.
    values->item(1)->setCheckState(Qt::Checked);
    // From the empty list of allowed values, a single tick shows that value alone.
    EXPECT_EQ(shownColumn(1), QStringList{u"Myotis"_qs});
    press(u"Show all"_qs);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(ticked(), 3);
    EXPECT_EQ(sheet().model()->rowCount(), 3);
    // Other items still close the menu.
    const QPointer<QMenu> open(menu);
    press(u"Sort ascending"_qs);
    // The menu may be hidden or deleted once it closes. The QPointer becomes null when it is
    // deleted, so both count as closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }));
}

TEST_F(TableKeysTest, AnEmptyHeaderShowsItsDefaultNameInTheSheetAndThePreview) {
    window->model().commitGrid({u"file"_qs, u""_qs}, {{u"r1.wav"_qs, u"x"_qs}}, false);
    const auto shownHeader = [&](int section) {
        return sheet()
            .model()
            ->headerData(section, Qt::Horizontal, TableItemModel::headerTextRole)
            .toString();
    };
    EXPECT_EQ(shownHeader(0), u"file"_qs);
    // The default name uses the position counted from one, so section 1 reads "Column 2".
    EXPECT_EQ(shownHeader(1), u"Column 2"_qs);
    bus.emitEvent(event::languageChanged, QStringLiteral("fr"));
    QCoreApplication::processEvents();
    // The name is made when it is shown, which is why it changes with the language although the
    // stored header is empty.
    EXPECT_EQ(shownHeader(1), u"Colonne 2"_qs);
    EXPECT_EQ(window->model().document().headers[1], QString()) << "the stored header stays empty";

    files.selectAnswer =
        std::optional<CsvFile>(CsvFile{u"n.csv"_qs, u"/d/n.csv"_qs, u"a;;c\n1;2;3"_qs, TextEncoding::Utf8});
    // The answer prepared above stands in for choosing a file. Its second header is empty, and the
    // preview must name it like the sheet does.
    QTest::keyClick(&sheet(), Qt::Key_O, Qt::ControlModifier);
    TableImportDialog* dialog = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (dialog = window->findChild<TableImportDialog*>()) != nullptr; }));
    auto* preview = dialog->findChild<QTableWidget*>();
    ASSERT_EQ(preview->columnCount(), 3);
    EXPECT_EQ(preview->horizontalHeaderItem(0)->text(), u"a"_qs);
    EXPECT_EQ(preview->horizontalHeaderItem(1)->text(), u"Colonne 2"_qs);
}

TEST_F(TableKeysTest, TheOpenButtonSaysWhichRecordingItOpens) {
    store.setItem(storageKey::currentDirectory, u"/night1"_qs);
    window->matcher().rescan();
    // Confirms that the rescan asked for exactly one scan, since the next line answers it by its
    // index.
    ASSERT_EQ(files.scans.size(), 1u);
    // Only r2.wav is found, in a subfolder, so the second row has a button and the first has none.
    // The description names the file without its folder.
    files.scans[0].settle(QList<WavMatch>{{u"r2.wav"_qs, FileEntry::file(u"/night1/deep/r2.wav"_qs)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->matcher().state().loading; }));
    const QModelIndex withButton = sheet().model()->index(1, 0);
    const QModelIndex without = sheet().model()->index(0, 0);
    EXPECT_EQ(withButton.data(Qt::AccessibleDescriptionRole).toString(), u"Open r2.wav"_qs);
    EXPECT_TRUE(without.data(Qt::AccessibleDescriptionRole).isNull());

    const QRect cellRect = sheet().visualRect(withButton);
    const auto tipAt = [&](QPoint at) {
        QToolTip::hideText();
        // A tip still on screen from the previous call would be read as the answer to this one.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        // The event is sent directly, which avoids hovering and waiting. It carries the point
        // twice, in viewport and in screen coordinates.
        QHelpEvent help(QEvent::ToolTip, at, sheet().viewport()->mapToGlobal(at));
        QApplication::sendEvent(sheet().viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(SheetView::openButtonRect(cellRect).center()), u"Open r2.wav"_qs);
    // Same cell, same height, but near its right edge and off the button.
    EXPECT_EQ(tipAt(QPoint(cellRect.right() - 10, cellRect.center().y())), QString())
        << "only the button says it";
}

TEST_F(TableKeysTest, ClearingARangeWhoseCornerIsOutOfSightClearsItsIndexInterval) {
    click(0, 0);
    // Shift extends from the active cell, so the click at the third row makes the range that the
    // next line checks.
    QTest::mouseClick(sheet().viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(2, 1));
    ASSERT_EQ(window->model().selection().range, std::pair(TableCell{0, 0}, TableCell{2, 1}));
    // The corner row goes out of sight behind a filter.
    window->model().setColumnFilter(1, u"Nyctalus"_qs, false);
    // Two of three rows remain on display, so one row of the range has no position there.
    ASSERT_EQ(sheet().model()->rowCount(), 2);
    // Taken as a difference, so that snapshots pushed earlier do not matter.
    const auto undoBefore = window->model().undoStack().size();
    QTest::keyClick(&sheet(), Qt::Key_Delete);
    for (int row = 0; row < 3; ++row) {
        // All three stored rows are read, including the filtered one: the interval from (0, 0) to
        // (2, 1) covers it.
        EXPECT_EQ(cell(row, 0), QString()) << row;
        EXPECT_EQ(cell(row, 1), QString()) << row;
    }
    EXPECT_EQ(window->model().undoStack().size(), undoBefore + 1);
}

TEST_F(TableKeysTest, DecimalConfidencesSortByTheirValue) {
    window->model().commitGrid({u"file"_qs, u"confidence"_qs},
                               {{u"a"_qs, u"0.9"_qs},
                                {u"b"_qs, u"0.85"_qs},
                                {u"c"_qs, u"0,9"_qs},
                                {u"d"_qs, u"1"_qs},
                                {u"e"_qs, u"0.125"_qs},
                                {u"f"_qs, u"low"_qs},
                                {u"g"_qs, u"-0,5"_qs}},
                               false);
    QMenu* menu = openHeaderMenu(1);
    ASSERT_NE(menu, nullptr);
    // How the click closes the menu is not in question here, so the action is run directly.
    item(menu, u"Sort ascending"_qs)->trigger();
    // "0.9" and "0,9" tie and appear in stored order, a before c; "low" is text and follows the
    // numbers.
    EXPECT_EQ(shownColumn(1),
              (QStringList{u"-0,5"_qs, u"0.125"_qs, u"0.85"_qs, u"0.9"_qs, u"0,9"_qs, u"1"_qs, u"low"_qs}));
}

TEST_F(TableKeysTest, TheScanNoticeTurnsAndTheStatusFollowsTheWidth) {
    store.setItem(storageKey::currentDirectory, u"/night1"_qs);
    // The scan stays open until it is settled below, which keeps the notice on screen while its
    // angle is watched.
    window->matcher().rescan();
    SpinnerNotice& notice = window->scanNotice();
    ASSERT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.text(), u"Searching audio files..."_qs);
    const int angle = notice.angle();
    // Waits up to two seconds for a different angle, without fixing how fast or how far the arc
    // turns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice.angle() != angle; }, 2000)) << "the arc turns";
    // An empty result ends the scan too, so the notice has to go away when nothing was found.
    files.scans[0].settle(QList<WavMatch>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notice.isVisible(); }));
    EXPECT_FALSE(notice.isSpinning());

    ElidedLabel* status = window->toolbar().statusLabel();
    window->model().setStatusKey(u"table.status.tooLarge"_qs);
    window->resize(2600, 720);
    QCoreApplication::processEvents();
    EXPECT_EQ(status->text(), status->fullText());
    window->resize(900, 720);
    QCoreApplication::processEvents();
    EXPECT_NE(status->text(), status->fullText());
    EXPECT_TRUE(status->text().endsWith(u'…'));
    // An ellipsis alone does not prove that the text fits, so its drawn width is measured against
    // the label's inner width.
    EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->contentsRect().width());
    window->resize(2600, 720);
    QCoreApplication::processEvents();
    // The label keeps its full text while it shows a shortened one, and so can restore it when
    // there is room again.
    EXPECT_EQ(status->text(), status->fullText()) << "shortened again, then whole again";
}

TEST_F(TableKeysTest, ANarrowWindowShortensTheTitleNotTheButtonsOrTheBadge) {
    bus.emitEvent(event::languageChanged, QStringLiteral("fr"));
    QCoreApplication::processEvents();
    // value(0) gives null on an empty list, where at(0) would be out of range. The toolbar also
    // holds the status label, so the text is checked next to be sure that this is the title.
    auto* title = window->toolbar().findChildren<ElidedLabel*>().value(0);
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(title->fullText().startsWith(u"Tableau d'analyse"_qs));
    for (const int width : {1120, 860}) {
        window->resize(width, 720);
        QCoreApplication::processEvents();
        // The cast gives both entries one type, which a braced list in a range for needs.
        for (QWidget* control : {badge(), static_cast<QWidget*>(toolbarButton(u"Ajouter une colonne"_qs))}) {
            ASSERT_NE(control, nullptr);
            // At least the size hint means that the control was not squeezed below the size it
            // asks for.
            EXPECT_GE(control->width(), control->sizeHint().width())
                << width << " " << control->metaObject()->className();
        }
    }
    // Checked after the loop, so this is the state at the narrower width, 860.
    EXPECT_NE(title->text(), title->fullText()) << "the title gave way";
    EXPECT_TRUE(title->text().endsWith(u'…'));
}

} // namespace
} // namespace kolibra
