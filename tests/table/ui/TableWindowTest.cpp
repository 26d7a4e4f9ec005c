/*
 * Drives the analysis table window with mouse and key events and checks what follows in its model,
 * its prompts and dialogs, the fake file service and the event bus. Every test but the last starts
 * from the shared fixture, whose three rows include one with an empty species. Where a result may
 * arrive later, the test runs the event loop or waits before it reads it. The last test makes its
 * window through the opener, because creating and finding the window again is what it checks.
 */
#include "table/ui/TableWindow.h"

#include "TableWindowFixture.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/StorageKeys.h"
#include "shell/ui/WindowRegistry.h"
#include "table/FakeTableFiles.h"
#include "table/ui/SheetView.h"
#include "table/ui/TableDialogs.h"
#include "table/ui/TableWindowOpener.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::FakeTableFiles;
using test::WindowFixture;

TEST(TableWindow, AnnouncesItselfWithTheTitleSizeLanguageAndTheme) {
    WindowFixture f;
    QCoreApplication::processEvents();
    // The whole list is compared, so a second announcement of the open window would fail here as
    // well.
    EXPECT_EQ(f.states, std::vector<bool>{true});
    EXPECT_EQ(f.window->language(), Language::En);
    f.bus.emitEvent(event::languageChanged, QStringLiteral("fr"));
    f.bus.emitEvent(event::themeChanged, QStringLiteral("dark"));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.window->language(), Language::Fr);
    EXPECT_TRUE(f.window->isDark());
    // Neither value is one the window accepts, so the dark theme and French set just above must
    // survive both events.
    f.bus.emitEvent(event::themeChanged, QStringLiteral("sepia"));
    f.bus.emitEvent(event::languageChanged, QStringLiteral("de"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.window->isDark()) << "an unknown theme changes nothing";
    EXPECT_EQ(f.window->language(), Language::Fr);
}

TEST(TableWindow, ClickSecondClickAndDoubleClickEditing) {
    WindowFixture f;
    f.click(1, 1);
    EXPECT_EQ(f.window->model().selection(), soleCell({1, 1}));
    EXPECT_EQ(f.field(), nullptr) << "a first click only selects";
    // The cell is already selected by now, which is what turns the same click into the start of an
    // edit.
    f.click(1, 1);
    ASSERT_NE(f.field(), nullptr) << "the second click opens the field";
    // Closes the field so that the double click below has to open one by itself, on another cell.
    f.sheet().endEditing();
    QTest::mouseDClick(f.sheet().viewport(), Qt::LeftButton, {}, f.centre(2, 0));
    ASSERT_NE(f.field(), nullptr);
    EXPECT_EQ(f.field()->text(), u"r3.wav"_qs);
    // The whole text is selected on opening, so the first typed letter would replace it.
    EXPECT_EQ(f.field()->selectedText(), u"r3.wav"_qs);
}

TEST(TableWindow, TypingReplacesEscapeRestoresWithOneUndoStep) {
    WindowFixture f;
    f.click(0, 1);
    const auto undoBefore = f.window->model().undoStack().size();
    // The first letter goes to the sheet, which opens the field with that letter in place of
    // Myotis. The remaining letters must go to the field itself, giving P, then Pip.
    QTest::keyClicks(&f.sheet(), u"P"_qs);
    ASSERT_NE(f.field(), nullptr);
    QTest::keyClicks(f.field(), u"ip"_qs);
    EXPECT_EQ(f.cell(0, 1), u"Pip"_qs) << "every change is written at once";
    EXPECT_TRUE(f.window->model().document().dirty);
    // Three letters were typed but the stack grew by one, so the step belongs to the edit and not
    // to each written change.
    EXPECT_EQ(f.window->model().undoStack().size(), undoBefore + 1);
    QTest::keyClick(f.field(), Qt::Key_Escape);
    EXPECT_EQ(f.cell(0, 1), u"Myotis"_qs);
    EXPECT_EQ(f.field(), nullptr);

    // The arrows inside a field belong to the field.
    QTest::keyClick(&f.sheet(), Qt::Key_F2);
    QTest::keyClick(f.field(), Qt::Key_Down);
    ASSERT_NE(f.field(), nullptr);
    // Had the sheet taken the arrow key, the active cell would now be in row 1.
    EXPECT_EQ(f.window->model().selection().active, (TableCell{0, 1}));
    QTest::keyClick(f.field(), Qt::Key_Escape);

    // Enter ends the edit and goes down, but stays on the last row.
    f.click(2, 1);
    QTest::keyClick(&f.sheet(), Qt::Key_F2);
    ASSERT_NE(f.field(), nullptr);
    QTest::keyClicks(f.field(), u"X"_qs);
    QTest::keyClick(f.field(), Qt::Key_Return);
    EXPECT_EQ(f.field(), nullptr);
    // Row 2 is the last of three, so there is no row below to move to.
    EXPECT_EQ(f.window->model().selection().active, (TableCell{2, 1}));
    EXPECT_EQ(f.cell(2, 1), u"X"_qs) << "the typed text replaced the selected one";

    // Tab in a field ends it and moves right, wrapping to the next row.
    f.click(0, 1);
    // Return on the sheet opens the field, while Return inside a field ends the edit.
    QTest::keyClick(&f.sheet(), Qt::Key_Return);
    QTest::keyClick(f.field(), Qt::Key_Tab);
    // Column 1 is the last of two, so moving right from row 0 lands on column 0 of row 1.
    EXPECT_EQ(f.window->model().selection().active, (TableCell{1, 0}));

    // Delete clears the selected cell; Ctrl+Z undoes the table even from inside a field.
    QTest::keyClick(&f.sheet(), Qt::Key_Delete);
    EXPECT_EQ(f.cell(1, 0), QString());
    // The cell goes from r2.wav to empty by Delete, then to one letter by typing. The first undo
    // takes back the letter and the second the Delete, so each edit must have its own step.
    QTest::keyClick(&f.sheet(), Qt::Key_A);
    ASSERT_NE(f.field(), nullptr);
    QTest::keyClick(f.field(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.cell(1, 0), QString()) << "the typed letter was one undo step";
    QTest::keyClick(&f.sheet(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.cell(1, 0), u"r2.wav"_qs);
}

TEST(TableWindow, HeaderFieldsAndTheFillHandle) {
    WindowFixture f;
    // A header's field: every change written, Escape restores, one undo step for the edit.
    SheetColumnHeader& header = f.sheet().columnHeader();
    const auto undoBefore = f.window->model().undoStack().size();
    // The click has to land on the header's text, so its position comes from the header's own
    // rectangle for column 1.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, header.headerTextRect(1).center());
    QLineEdit* field = header.findChild<QLineEdit*>();
    ASSERT_TRUE(field && field->isVisible());
    QTest::keyClicks(field, u"Taxon"_qs);
    EXPECT_EQ(f.window->model().document().headers[1], u"Taxon"_qs);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(f.window->model().document().headers[1], u"species"_qs);
    EXPECT_FALSE(field->isVisible());
    // Escape puts the old name back but leaves the undo step of the edit on the stack.
    EXPECT_EQ(f.window->model().undoStack().size(), undoBefore + 1);

    // Dragging the active cell's handle down two rows copies its text there as one undo step.
    f.click(0, 1);
    const QPoint handle = f.sheet().fillHandleRect().center();
    const QPoint target = f.centre(2, 1);
    QTest::mousePress(f.sheet().viewport(), Qt::LeftButton, {}, handle);
    // The move is built by hand so that it reports the left button as held, which marks it as a
    // drag. The button that caused the event is none, since a move presses nothing.
    QMouseEvent move(QEvent::MouseMove, target, f.sheet().viewport()->mapToGlobal(target), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.sheet().viewport(), &move);
    ASSERT_TRUE(f.sheet().fillPreview().has_value());
    // The preview spans rows 0 to 2 of column 1, so it includes the cell the text comes from.
    EXPECT_EQ(f.sheet().fillPreview()->area, (DisplayRange{0, 2, 1, 1}));
    QTest::mouseRelease(f.sheet().viewport(), Qt::LeftButton, {}, target);
    EXPECT_FALSE(f.sheet().fillPreview().has_value());
    EXPECT_EQ(f.cell(1, 1), u"Myotis"_qs);
    EXPECT_EQ(f.cell(2, 1), u"Myotis"_qs);
    // A single undo must bring back Nyctalus in the last row. With one step for each filled cell,
    // it could have restored just one of them.
    f.window->model().undo();
    EXPECT_EQ(f.cell(2, 1), u"Nyctalus"_qs);
}

TEST(TableWindow, ImportDialogPreviewsEachChoiceThenAsksForADirectory) {
    WindowFixture f;
    // The text is separated by commas while the dialog starts on a semicolon, so the first preview
    // shows each line as one cell until the separator is changed.
    f.files.selectAnswer = std::optional<CsvFile>(
        CsvFile{u"night.csv"_qs, u"/d/night.csv"_qs, u"file,species\nr1.wav,Myotis"_qs, TextEncoding::Utf8});
    QTest::keyClick(&f.sheet(), Qt::Key_O, Qt::ControlModifier);
    TableImportDialog* dialog = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (dialog = f.window->findChild<TableImportDialog*>()) != nullptr; }));
    auto* preview = dialog->findChild<QTableWidget*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->columnCount(), 1) << "a semicolon separator sees one column";
    auto* separator = dialog->findChildren<QComboBox*>().at(0);
    // The entry is looked up by its data, the comma itself, so the test does not depend on the
    // label or the order of the entries.
    separator->setCurrentIndex(separator->findData(u","_qs));
    EXPECT_EQ(preview->columnCount(), 2);
    // Row 0 of the preview is the first data row, because the header line is not counted among the
    // rows.
    EXPECT_EQ(preview->item(0, 1)->text(), u"Myotis"_qs);

    // Enter imports, wherever the focus is in the dialog.
    ASSERT_NE(f.promptButton(u"Import"_qs), nullptr);
    QTest::keyClick(separator, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.window->model().document().headers, (QStringList{u"file"_qs, u"species"_qs}));
    EXPECT_EQ(f.window->findChild<TableImportDialog*>(), nullptr);
    // No directory yet: the window asks for one; a closed dialog leaves the table unscanned.
    ASSERT_NE(f.promptButton(u"Select directory"_qs), nullptr);
    f.promptButton(u"Select directory"_qs)->click();
    // Gives the event loop time to deliver the answer of the directory dialog. No directory was
    // set up for it, so the dialog counts as closed without a choice.
    QTest::qWait(20);
    EXPECT_EQ(f.files.directoryDialogs, 1);
    EXPECT_TRUE(f.files.scans.empty());
    EXPECT_EQ(f.window->matcher().state().status, MatchingStatus::Idle);
}

TEST(TableWindow, SaveAsThenUndoKeepsSavingToTheNewFile) {
    WindowFixture f;
    // Imports a file through the dialog as a user would. The name is what follows the last slash,
    // so /d/A.csv gives A.csv, and the text uses semicolons, so the dialog's first separator
    // already fits. The ASSERT macros return without a value, so this helper cannot return one,
    // and a failure leaves the helper but not the test.
    const auto import = [&](const QString& path) {
        f.files.selectAnswer =
            std::optional<CsvFile>(CsvFile{path.mid(path.lastIndexOf(u'/') + 1), path,
                                           u"file;species\nr1.wav;Myotis\nr2.wav;"_qs, TextEncoding::Utf8});
        QTest::keyClick(&f.sheet(), Qt::Key_O, Qt::ControlModifier);
        TableImportDialog* dialog = nullptr;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return (dialog = f.window->findChild<TableImportDialog*>()) != nullptr; }));
        // A stray click beside the dialog keeps the chosen file and options.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        QCoreApplication::processEvents();
        ASSERT_EQ(f.window->findChild<TableImportDialog*>(), dialog);
        ASSERT_TRUE(f.window->model().pendingImport().has_value());
        QTest::keyClick(dialog, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(f.window->model().document().path, std::optional<QString>(path));
        // No directory to match against: the question that follows is answered by a cancelled dialog.
        if (QPushButton* choose = f.promptButton(u"Select directory"_qs)) {
            choose->click();
            QTest::qWait(20);
        }
    };
    // Splits the text as the window needs it: for Pipistrellus, the sheet gets P, which opens the
    // field, and the field gets the rest. Return then ends the edit, so the next call starts
    // without an open field.
    const auto typeInto = [&](int row, const QString& text) {
        f.click(row, 1);
        QTest::keyClicks(&f.sheet(), text.left(1));
        ASSERT_NE(f.field(), nullptr);
        QTest::keyClicks(f.field(), text.mid(1));
        QTest::keyClick(f.field(), Qt::Key_Return);
    };
    // Sets the path that a save dialog would answer with, saves by key and returns a copy of the
    // latest request. At least one save must have been recorded by then, or there is no last
    // element to read.
    const auto save = [&](const QString& answer) {
        f.files.saveAnswer = answer;
        QTest::keyClick(&f.sheet(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        return f.files.saves.back();
    };
    const auto title = [&] { return f.window->model().document().fileName; };

    import(u"/d/A.csv"_qs);
    typeInto(0, u"Pipistrellus"_qs);
    typeInto(1, u"Eptesicus"_qs);
    f.files.saveAnswer = u"/d/B.csv"_qs;
    for (QToolButton* button : f.window->findChildren<QToolButton*>()) {
        if (button->accessibleName() == u"Save as..."_qs) {
            button->click();
        }
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(f.files.saves.size(), 1u);
    // The request is marked as a save to a new file, and the table takes the name B.csv from the
    // answer.
    EXPECT_TRUE(f.files.saves.back().saveAs);
    EXPECT_EQ(title(), u"B.csv"_qs);

    // Undo gives back rows, not the file the table was saved away from.
    QTest::keyClick(&f.sheet(), Qt::Key_Z, Qt::ControlModifier);
    // The last edit typed Eptesicus into row 1, whose species was empty in the imported file, so
    // one undo empties it again.
    EXPECT_EQ(f.cell(1, 1), QString());
    EXPECT_EQ(title(), u"B.csv"_qs);
    // The path in the request is the point of the check: after the undo it must still be B, not
    // the A.csv that the rows were first read from.
    EXPECT_EQ(save(u"/d/B.csv"_qs).path, std::optional<QString>(u"/d/B.csv"_qs));

    // Undoing past an import still sends the next save to the file those rows came from.
    import(u"/d/C.csv"_qs);
    // The import is a single undo step, so one key press brings back the earlier rows, with
    // Pipistrellus in row 0, together with the name and path of B.csv.
    QTest::keyClick(&f.sheet(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(title(), u"B.csv"_qs);
    EXPECT_EQ(f.cell(0, 1), u"Pipistrellus"_qs);
    EXPECT_EQ(save(u"/d/B.csv"_qs).path, std::optional<QString>(u"/d/B.csv"_qs));
}

TEST(TableWindow, RowMenusColumnPanelAndColumnWidths) {
    WindowFixture f;
    // Six rows with one cell each replace the fixture's three, so that rows remain on both sides
    // of the deleted ones. The species cells are left out, which makes the rows shorter than the
    // headers.
    f.window->model().commitGrid({u"file"_qs, u"species"_qs},
                                 {{u"a"_qs}, {u"b"_qs}, {u"c"_qs}, {u"d"_qs}, {u"e"_qs}, {u"f"_qs}}, false);
    QCoreApplication::processEvents();
    // Rows 2 to 4 picked from the row numbers, then a right press on row 3: its menu deletes all three.
    SheetRowHeader& rows = f.sheet().rowHeader();
    // Sections count from 0, so row number 2 on screen is section 1. The position is relative to
    // the viewport, which is where the clicks are sent.
    const auto rowCentre = [&](int section) {
        return QPoint(rows.width() / 2,
                      rows.sectionViewportPosition(section) + rows.sectionSize(section) / 2);
    };
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rowCentre(1));
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(3));
    EXPECT_EQ(f.window->model().selection().rows, (std::set<int>{1, 2, 3}));
    // The press falls inside the picked range, so the selection must stay as it is for the menu to
    // act on all three rows.
    QTest::mousePress(rows.viewport(), Qt::RightButton, {}, rowCentre(2));
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = f.window->findChild<QMenu*>()) != nullptr; }));
    const QList<QAction*> items = menu->actions();
    const auto remove = std::find_if(
        items.begin(), items.end(), [](const QAction* action) { return action->text() == u"Delete row"_qs; });
    ASSERT_NE(remove, items.end());
    (*remove)->trigger();
    // Triggering an action from code does not close its menu, so the test closes it.
    menu->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(f.window->model().document().rows.size(), 3);
    // Deleting b, c and d from a to f leaves a, e and f, which puts e at row 1.
    EXPECT_EQ(f.cell(1, 0), u"e"_qs);

    // The column panel hides and shows columns.
    for (QToolButton* button : f.window->findChildren<QToolButton*>()) {
        if (button->toolTip() == u"Show or hide columns"_qs) {
            button->click();
        }
    }
    QCheckBox* species = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QCheckBox* box : f.window->findChildren<QCheckBox*>()) {
            // Keeps the box once it is found, so the other boxes visited after it do not reset the
            // result.
            species = box->text() == u"species"_qs ? box : species;
        }
        return species != nullptr;
    }));
    species->setChecked(false);
    // The hidden column is recorded in the view under its index, while the sheet's model stops
    // offering it and drops from two columns to one.
    EXPECT_EQ(f.window->model().view().hiddenColumns, std::set<int>{1});
    EXPECT_EQ(f.sheet().model()->columnCount(), 1);
    species->setChecked(true);
    EXPECT_EQ(f.sheet().model()->columnCount(), 2);

    // Dragging a column edge sets its width, never below 72 pixels.
    f.sheet().columnHeader().resizeSection(1, 240);
    EXPECT_EQ(f.window->model().view().columnWidths[1], 240);
    f.sheet().columnHeader().resizeSection(1, 20);
    // The stored width is the raised one: 20 was asked for and 72 is kept.
    EXPECT_EQ(f.window->model().view().columnWidths[1], 72);
}

TEST(TableWindow, OpenButtonsSendTheRecordingWithoutSelecting) {
    WindowFixture f;
    // The directory must be in the store before the rescan, so that the window has a place to
    // scan.
    f.store.setItem(storageKey::currentDirectory, u"/night1"_qs);
    f.window->matcher().rescan();
    ASSERT_EQ(f.files.scans.size(), 1u);
    // Answering the scan by hand gives a match to r2.wav alone, so row 1 is the one with a
    // recording to open.
    f.files.scans[0].settle(QList<WavMatch>{{u"r2.wav"_qs, FileEntry::file(u"/night1/r2.wav"_qs)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.window->matcher().state().loading; }));
    const QRect cell = f.sheet().visualRect(f.sheet().model()->index(1, 0));
    // The button's rectangle is worked out from the cell's, so the click lands on the button and
    // not on the text beside it.
    QTest::mouseClick(f.sheet().viewport(), Qt::LeftButton, {}, SheetView::openButtonRect(cell).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.opened.has_value(); }));
    EXPECT_EQ(f.opened->path, u"/night1/r2.wav"_qs);
    EXPECT_EQ(f.window->model().selection().active, (TableCell{0, 0})) << "the press did not select the cell";
    EXPECT_EQ(f.field(), nullptr);

    // The review key opens the active row's recording, also from inside a field.
    f.opened.reset();
    // The species cell is clicked here, so the key has to find the recording through the row and
    // not through the cell being edited.
    f.click(1, 1);
    QTest::keyClick(&f.sheet(), Qt::Key_Return);
    ASSERT_NE(f.field(), nullptr);
    QTest::keyClick(f.field(), Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.opened.has_value(); }));
    EXPECT_EQ(f.opened->path, u"/night1/r2.wav"_qs);
}

TEST(TableWindow, TheCloseButtonAsksAndNewTableWaitsForTheAnswer) {
    WindowFixture f;
    // This pointer turns null when the window is destroyed, so the test can wait for that without
    // touching a deleted object.
    QPointer<TableWindow> window = f.window;
    // The undo step is taken before the change. Without it Ctrl+Z would have nothing to undo, and
    // the check behind the open question would prove nothing.
    f.window->model().pushUndo();
    f.window->model().setCellText(0, 0, u"changed"_qs);
    // Ctrl+N with unsaved changes, then Cancel: nothing new.
    QTest::keyClick(&f.sheet(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_NE(f.promptButton(u"Cancel"_qs), nullptr);
    // While the question is open no key reaches the table behind it: Ctrl+Z undoes nothing.
    QTest::keyClick(&f.sheet(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.cell(0, 0), u"changed"_qs);
    f.promptButton(u"Cancel"_qs)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.cell(0, 0), u"changed"_qs);
    // The window's close button is held back for the prompt; No closes it.
    EXPECT_FALSE(f.window->close());
    ASSERT_NE(f.promptButton(u"No"_qs), nullptr);
    f.promptButton(u"No"_qs)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    // The window has deleted itself, so the fixture's pointer is cleared to keep its destructor
    // from deleting it a second time.
    f.window = nullptr;
    // The cancelled question and the held back close announced nothing, so the list holds one
    // opening and one closing.
    EXPECT_EQ(f.states, (std::vector<bool>{true, false}));
}

TEST(TableWindow, OnlyTheVisibleRowsAreDrawn) {
    WindowFixture f;
    TableRows rows;
    for (int i = 0; i < 100000; ++i) {
        rows.append({QStringLiteral("rec%1.wav").arg(i), u"Myotis"_qs});
    }
    f.window->model().commitGrid({u"file"_qs, u"species"_qs}, rows, false);
    auto& items = static_cast<TableItemModel&>(*f.sheet().model());
    // Whole rows that fit, plus two for rows cut off at the top and bottom edges. If 20 rows fit,
    // the limit is 22 rows of two columns, or 44 reads, however long the table is.
    const int visibleRows = f.sheet().viewport()->height() / SheetColumnHeader::rowHeight + 2;
    // Covers the start, a place further down and the last ten rows, where the view cannot scroll
    // far enough to put the row at the top.
    for (const int page : {0, 1000, 99990}) {
        f.sheet().scrollTo(items.index(page, 0), QAbstractItemView::PositionAtTop);
        // The counter is cleared after scrolling, so reads made by the scroll itself are left out.
        // The repaint is immediate, so the count is complete on the next line.
        items.resetItemsRead();
        f.sheet().viewport()->repaint();
        // Guards the limit below, which a repaint that drew nothing would also meet.
        EXPECT_GT(items.itemsRead(), 0);
        EXPECT_LE(items.itemsRead(), visibleRows * 2) << "page at row " << page;
    }
}

} // namespace
} // namespace kolibra

namespace kolibra {
namespace {

// Opens the window twice through the opener, which puts it in the registry under a fixed name. The
// second call must return the same object with its cell text untouched while the language and
// theme change to the new ones. The store, bus and fakes are declared first and so outlive the
// window, which is deleted by hand at the end because it has no parent to do it.
TEST(TableWindowOpener, MakesTheWindowOnceThenBringsItBackWithTheMainWindowsLook) {
    KvStore store{std::make_unique<MemoryKvBackend>(std::make_shared<MemoryKvBackend::Disk>())};
    EventBus bus;
    FakeTableFiles files;
    WindowRegistry windows;
    test::FakeRecordingChunks recordings;
    TableWindowOpener opener(windows, bus, store, files, recordings);
    opener.open(Language::Fr, u"dark"_qs);
    auto* window = qobject_cast<TableWindow*>(windows.find(u"analysis-table"_qs));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), u"Kolibra - Tableau d'analyse"_qs);
    EXPECT_EQ(window->size(), QSize(1120, 720));
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_TRUE(window->isDark());

    // Marks the table, since a window made afresh at the second call would not hold this text.
    window->model().setCellText(0, 0, u"kept"_qs);
    opener.open(Language::En, u"light"_qs);
    QCoreApplication::processEvents();
    EXPECT_EQ(windows.find(u"analysis-table"_qs), window) << "the same window, with its table";
    EXPECT_EQ(window->model().document().rows[0].cell(0), u"kept"_qs);
    EXPECT_EQ(window->language(), Language::En);
    EXPECT_FALSE(window->isDark());
    delete window;
}

} // namespace
} // namespace kolibra
