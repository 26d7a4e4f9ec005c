/*
 * Joins the table's model, file handling, matching, closing and review to the widgets of one
 * window. Requests from toolbar, headers, keys and the event bus go to those parts; their change
 * signals come back to refresh(), which redraws the toolbar, the review bar and the scan notice.
 * Actions that would replace the table pass through m_closing first, so that unsaved edits are
 * asked about. An event filter on the whole application gives this window first say over its keys
 * and presses. The window closes in two steps: a request is refused and handed to m_closing, whose
 * closeNow signal then closes it for good.
 */
#include "table/ui/TableWindow.h"

#include "review/ui/ReviewBar.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/KvStore.h"
#include "shell/SettingsConstants.h"
#include "shell/SettingsRules.h"
#include "shell/StorageKeys.h"
#include "shell/ui/ColorSchemeWatcher.h"
#include "shell/ui/ShortcutHandler.h"
#include "shell/ui/SpinnerNotice.h"
#include "shell/ui/Theme.h"
#include "table/ui/SheetView.h"
#include "table/ui/TableDialogs.h"
#include "table/ui/TableMenus.h"
#include "table/ui/TableToolbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace kolibra {

namespace {
// Distance in pixels of the scan notice from the window's right and bottom edges.
constexpr int noticeMargin = 18;
// Marks the directory question among the prompts held in m_prompt. The closing prompts can be told
// from m_closing's state, this one cannot, so applyLanguage recognises it by this name.
const QString directoryPromptName = QStringLiteral("directoryPrompt");

// The argument wins, then the stored language, then the default. A stored text that parseLanguage
// rejects counts as none, so a damaged setting still gives a usable language.
Language startLanguage(const WindowArguments& arguments, const KvStore& store) {
    const auto stored = store.getItem(storageKey::language);
    return arguments.language.value_or(stored ? parseLanguage(*stored).value_or(defaultLanguage)
                                              : defaultLanguage);
}
} // namespace

// The members build on one another: the model takes its language from the translator, and the
// matcher, closing, items and review refer to the model. The widgets come after the parts they
// show. Handlers are connected before applyLanguage and applyTheme run at the end, which give the
// widgets their first texts and colours.
TableWindow::TableWindow(const WindowArguments& arguments, EventBus& bus, KvStore& store,
                         TableFileAccess& files, RecordingChunkAccess& recordings, QWidget* parent)
    : QWidget(parent, Qt::Window), m_bus(bus), m_translator(startLanguage(arguments, store)),
      m_model(m_translator.language()), m_files(m_model, files), m_matcher(m_model, files, store, bus),
      m_closing(m_model, bus, [this] { return m_files.save(false); }), m_items(m_model, m_matcher),
      m_labelWriter(recordings), m_review(m_model, m_matcher, bus, m_labelWriter),
      m_colorScheme(new ColorSchemeWatcher(this)), m_toolbar(new TableToolbar(m_model, m_matcher, this)),
      m_reviewBar(new ReviewBar(m_review, m_model, this)), m_sheet(new SheetView(m_model, m_items, this)),
      m_scanNotice(new SpinnerNotice(this)) {
    // An accepted close deletes the window, so nothing may use it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    const auto storedTheme = store.getItem(storageKey::theme);
    // A theme from the arguments is used as given. A stored one counts when it is among the known
    // themes; otherwise the window follows "auto".
    m_theme = arguments.theme.value_or(
        storedTheme && isOneOf(themes, QStringView(*storedTheme)) ? *storedTheme : QStringLiteral("auto"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_reviewBar);
    layout->addWidget(m_sheet, 1);
    m_scanNotice->setObjectName(QStringLiteral("scanNotice"));
    // The notice is not part of the layout: it floats over the sheet and is placed by
    // placeScanNotice.
    m_scanNotice->hide();

    // New and Open replace the whole table, so they are passed on as actions for m_closing to run.
    // The saving buttons need no such question.
    connect(m_toolbar, &TableToolbar::newTable, this,
            [this] { m_closing.requestUnsavedAction([this] { m_model.createNew(); }); });
    connect(m_toolbar, &TableToolbar::openCsv, this,
            [this] { m_closing.requestUnsavedAction([this] { m_files.chooseCsv(); }); });
    connect(m_toolbar, &TableToolbar::save, this, [this] { m_files.save(false); });
    connect(m_toolbar, &TableToolbar::saveAs, this, [this] { m_files.save(true); });
    connect(m_toolbar, &TableToolbar::undo, &m_model, &TableModel::undo);
    connect(m_toolbar, &TableToolbar::addRow, &m_model, &TableModel::addRow);
    connect(m_toolbar, &TableToolbar::addColumn, &m_model, &TableModel::addColumn);
    connect(m_toolbar, &TableToolbar::refreshScan, &m_matcher, &FileMatcher::rescan);
    // The panel is a window of its own, so its place is given in global coordinates: under the
    // button's left edge, with a gap of 2 pixels.
    connect(m_toolbar, &TableToolbar::toggleColumns, this, [this] {
        const QToolButton* button = m_toolbar->columnsButton();
        tablemenus::showColumnPanel(this, m_model, button->mapToGlobal(QPoint(0, button->height() + 2)));
    });
    // The model names the kind of change, and the import dialog follows it: a pending import opens
    // the dialog, and applying or cancelling removes it, whoever caused that.
    connect(&m_model, &TableModel::changed, this, [this](const QString& type) {
        if (type == u"set-pending-import") {
            showImportDialog();
        } else if (type == u"apply-import" || type == u"cancel-import") {
            delete m_importDialog;
        }
        if (type == u"set-overlays") {
            // Must precede refresh() below, which chooses the column button's glyph from its
            // checked state. It also corrects the state the button gave itself when clicked.
            m_toolbar->setColumnPanelOpen(m_model.overlays().columnPanelOpen);
        }
        refresh();
    });
    connect(&m_matcher, &FileMatcher::changed, this, &TableWindow::refresh);
    connect(&m_review, &ReviewController::changed, this, &TableWindow::refresh);
    // Review moves are the sheet's: they end an edit and bring the row into view.
    m_review.setMover([this](int step) { m_sheet->moveBy(step, 0, false); });
    // Gives the keys back to the sheet once a field of the review bar is finished with.
    connect(m_reviewBar, &ReviewBar::doneTyping, this, [this] { m_sheet->setFocus(); });
    connect(&m_matcher, &FileMatcher::directoryRequired, this, &TableWindow::showDirectoryPrompt);
    connect(m_sheet, &SheetView::openFileRequested, this, [this](const QString& path, const QString& name) {
        m_matcher.openFile(FileEntry{name, path, FileEntry::Kind::File, {}});
    });
    // A section is a position in the header as displayed. The layout translates it to the index
    // the model uses, which is what the menu's actions need.
    connect(&m_sheet->rowHeader(), &SheetRowHeader::rowMenuRequested, this, [this](const HeaderPress& press) {
        m_sheet->dropPointerState();
        tablemenus::showRowMenu(this, m_model, m_translator, m_items.layout().rows.value(press.section),
                                press.globalPosition);
    });
    connect(&m_sheet->columnHeader(), &SheetColumnHeader::letterMenuRequested, this,
            [this](const HeaderPress& press) {
                m_sheet->dropPointerState();
                tablemenus::showColumnMenu(this, m_model, m_translator,
                                           m_items.layout().columns.value(press.section),
                                           press.globalPosition);
            });
    connect(&m_sheet->columnHeader(), &SheetColumnHeader::menuButtonPressed, this,
            [this](int section, QRect button) {
                // The button's rectangle is in the header's coordinates, while the menu expects a
                // global point.
                const QPoint at = m_sheet->columnHeader().mapToGlobal(button.bottomLeft());
                tablemenus::showHeaderMenu(this, m_model, m_translator,
                                           m_items.layout().columns.value(section), at);
            });
    connect(&m_closing, &TableClosing::promptChanged, this, &TableWindow::showPrompt);
    connect(&m_closing, &TableClosing::closeNow, this, [this] {
        // Set before close(), which runs closeEvent at once; without the flag that would refuse
        // the close and ask again.
        m_leaving = true;
        close();
    });
    // The chosen theme stays the same; applying it again works out anew whether it means dark now.
    connect(m_colorScheme, &ColorSchemeWatcher::prefersDarkChanged, this, [this] { applyTheme(m_theme); });
    // The main window hands over the calls of a recording: they replace the table once any unsaved edits
    // are dealt with, and their file names link to the recordings of the current directory, or of the
    // recording's own folder while no directory is known.
    m_bus.listen(event::analysisTableOpenTable, this, [this](const QJsonValue& payload) {
        // A payload that cannot be read is dropped before the window is raised or the table
        // touched.
        const std::optional<event::TableToOpen> table = event::readTableToOpen(payload);
        if (!table) {
            return;
        }
        raise();
        activateWindow();
        // The table is copied into the action, since the action may run long after this handler
        // has returned, when a prompt is answered. The directory is likewise tested when the
        // action runs, not when the message arrives.
        m_closing.requestUnsavedAction([this, table = *table] {
            m_model.openUnsavedTable(table.name, table.content);
            if (!m_matcher.currentDirectory() && !table.directory.isEmpty()) {
                m_matcher.scanPotentialFiles(m_model.document().rows, table.directory);
            }
        });
    });
    m_bus.listen(event::languageChanged, this, [this](const QJsonValue& payload) {
        if (const auto language = event::readLanguage(payload)) {
            applyLanguage(*language);
        }
    });
    m_bus.listen(event::themeChanged, this, [this](const QJsonValue& payload) {
        if (const auto theme = event::readTheme(payload)) {
            applyTheme(*theme);
        }
    });
    // The window's shortcuts come before any other key handling, text fields included; presses are seen
    // before the pressed widget acts.
    qApp->installEventFilter(this);
    applyLanguage(m_translator.language());
    applyTheme(m_theme);
    m_closing.announceOpen();
    m_sheet->setFocus();
}

TableWindow::~TableWindow() {
    if (!m_leaving) {
        // The page ends without having closed itself (the program quits): the main window hears it.
        m_bus.emitEvent(event::analysisTableWindowState, event::windowStatePayload(false));
    }
}

// The translator changes first, as the texts below come from it. The model is told as well, since
// it holds a language of its own.
void TableWindow::applyLanguage(Language language) {
    m_translator.setLanguage(language);
    m_model.setLanguage(language);
    m_scanNotice->setText(m_translator.t(u"table.scanAudioFiles"));
    // Questions already on screen are asked again in the new language; they hold no state of their own.
    if (m_closing.prompt() != TableClosing::Prompt::None) {
        // showPrompt rebuilds whichever closing question m_closing is at. It comes first because a
        // pending closing question is what m_prompt then stands for.
        showPrompt();
    } else if (m_prompt && m_prompt->objectName() == directoryPromptName) {
        showDirectoryPrompt();
    }
    if (m_importDialog) {
        showImportDialog();
    }
    refresh();
}

// Keeps the theme's name and derives m_dark from it and the system's preference. Palette and style
// sheet cover the ordinary widgets; the sheet and the notice are told separately, and refresh()
// recolours the toolbar's icons and the badge.
void TableWindow::applyTheme(const QString& theme) {
    m_theme = theme;
    m_dark = isDarkTheme(theme, m_colorScheme->prefersDark());
    setPalette(themePalette(m_dark));
    // arg() applies to the literal alone, not to the general sheet before it, so a percent sign
    // there is left untouched. The selectors depend on the object names that TableToolbar's
    // constructor sets.
    setStyleSheet(
        themeStyleSheet(m_dark) +
        QStringLiteral("QFrame#tableToolbar { border-bottom: 1px solid palette(mid); }"
                       "QFrame#tableToolbar QToolButton { color: %1; background: transparent;"
                       " border: 1px solid transparent; border-radius: 5px; padding: 3px 6px; }"
                       "QFrame#tableToolbar QToolButton:hover, QFrame#tableToolbar QToolButton:checked"
                       " { border-color: palette(mid); background: palette(alternate-base); }"
                       "QFrame#tableToolbar QToolButton:disabled { color: palette(placeholder-text); }"
                       "QLabel#tableStatus { font-size: 11px; color: palette(placeholder-text); }")
            .arg(m_dark ? QStringLiteral("#dbe8fa") : QStringLiteral("#3d5060")));
    m_sheet->setDark(m_dark);
    m_scanNotice->setDark(m_dark);
    refresh();
}

// The common end of changes in the model, matcher, review, language and theme. It reads current
// state and keeps none, so extra calls do no harm.
void TableWindow::refresh() {
    m_toolbar->refresh(m_translator, m_dark);
    m_reviewBar->refresh(m_translator);
    m_scanNotice->setVisible(m_matcher.state().loading);
    placeScanNotice();
}

// The size is adjusted first, as the text differs by language. In a window of 800 by 600 a notice
// of 200 by 40 goes to x = 800 - 200 - 18 = 582 and y = 600 - 40 - 18 = 542. Raising it keeps it
// above the sheet it overlaps.
void TableWindow::placeScanNotice() {
    m_scanNotice->adjustSize();
    m_scanNotice->move(width() - m_scanNotice->width() - noticeMargin,
                       height() - m_scanNotice->height() - noticeMargin);
    m_scanNotice->raise();
}

// No layout manages the notice, so it has to be moved back to its corner after each change of
// size.
void TableWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeScanNotice();
}

void TableWindow::pressOutsideSheet() {
    // A press outside the sheet ends any edit and clears rows, columns and range; the active cell stays.
    m_sheet->dropPointerState();
    // Starts from an empty selection and copies just the active cell. The comparison spares the
    // model a change, and the window a redraw, when a press alters nothing.
    TableSelection selection;
    selection.active = m_model.selection().active;
    if (selection != m_model.selection()) {
        m_model.setSelection(selection);
    }
}

// A replaced prompt is hidden but lives until its delayed deletion, so its visibility is tested
// too. The import dialog is deleted at once, so for it the pointer is enough.
bool TableWindow::isOverlayOpen() const {
    return (m_prompt && m_prompt->isVisible()) || m_importDialog;
}

// Climbs from the widget through its parents, so a press on a child such as a cell editor or a
// prompt's button counts as inside. A null widget gives false, and an absent prompt or dialog
// matches nothing, as w is never null within the loop.
bool TableWindow::inSheetOrOverlay(const QWidget* widget) const {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == m_sheet || w == m_prompt.data() || w == m_importDialog.data()) {
            return true;
        }
    }
    return false;
}

// At most one dialog exists: the old one is deleted before the next is built. That makes this the
// way to rebuild it in a new language as well; deleting when there is none does nothing.
void TableWindow::showImportDialog() {
    delete m_importDialog;
    m_importDialog = new TableImportDialog(this, m_model, m_translator, m_dark);
}

// Asks for a directory when the matcher needs one. The single button is the sole answer, and the
// question takes the place of a prompt already shown.
void TableWindow::showDirectoryPrompt() {
    dropPrompt();
    m_prompt =
        new TablePrompt(this, m_translator.t(u"table.prompt.directory.title"),
                        m_translator.t(u"table.prompt.directory.message"),
                        {{m_translator.t(u"table.prompt.directory.choose"), TablePrompt::Style::Primary,
                          [this] {
                              // Deleted later because this code runs from a click on the prompt's
                              // own button, which must outlive the call.
                              m_prompt->deleteLater();
                              m_matcher.chooseDirectoryAndScan();
                          }}},
                        m_dark);
    m_prompt->setObjectName(directoryPromptName);
}

void TableWindow::dropPrompt() {
    // The prompt may be answering the click that replaces it: it goes once that click is done.
    if (m_prompt) {
        m_prompt->hide();
        m_prompt->deleteLater();
    }
}

// Brings the prompt in line with m_closing's state: the old one goes, and a new one is built
// unless the state is None. It follows promptChanged and is also called by applyLanguage to ask
// again in another language.
void TableWindow::showPrompt() {
    dropPrompt();
    if (m_closing.prompt() != TableClosing::Prompt::None) {
        // A prompt may come from the main window quitting: the user has to see it to answer it.
        raise();
        activateWindow();
    }
    switch (m_closing.prompt()) {
    case TableClosing::Prompt::None:
        return;
    case TableClosing::Prompt::UnsavedChanges:
        // The buttons report the answer to m_closing and do not remove the panel themselves; that
        // is left to dropPrompt when this method next runs.
        m_prompt = new TablePrompt(
            this, m_translator.t(u"table.prompt.close.title"), m_translator.t(u"table.prompt.close.message"),
            {{m_translator.t(u"common.cancel"), TablePrompt::Style::Plain, [this] { m_closing.cancel(); }},
             {m_translator.t(u"common.no"), TablePrompt::Style::Danger, [this] { m_closing.discard(); }},
             {m_translator.t(u"common.yes"), TablePrompt::Style::Primary, [this] { m_closing.saveFirst(); }}},
            m_dark);
        return;
    case TableClosing::Prompt::CloseConfirmation:
        m_prompt = new TablePrompt(this, m_translator.t(u"table.prompt.quit.title"),
                                   m_translator.t(u"table.prompt.quit.message"),
                                   {{m_translator.t(u"common.cancel"), TablePrompt::Style::Plain,
                                     [this] { m_closing.dismissCloseConfirmation(); }},
                                    {m_translator.t(u"table.prompt.quit.confirm"), TablePrompt::Style::Danger,
                                     [this] { m_closing.confirmClose(); }}},
                                   m_dark);
        return;
    }
}

// Returns whether a recording was found and handed to the matcher. The active row is checked at
// both ends because it may be negative or lie past the table: with 5 rows, row 5 gives false, as
// does a row without a matching file.
bool TableWindow::openActiveRowRecording() {
    const int row = m_model.selection().active.row;
    if (row < 0 || row >= m_model.document().rows.size()) {
        return false;
    }
    const FileEntry* match = m_matcher.matchForRow(m_model.document().rows[row]);
    if (!match) {
        return false;
    }
    m_matcher.openFile(*match);
    return true;
}

// Returns true when the key is used up, which stops it for the focused widget and the handlers
// after this one.
bool TableWindow::windowShortcut(const QKeyEvent* event) {
    // Leaves out the other modifiers, such as the keypad flag, so they cannot spoil the exact
    // comparisons below. Since those are exact, Ctrl+Shift+S is not taken for Ctrl+S and goes on
    // to the later handlers.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_F4 && mods == Qt::NoModifier) {
        // The result is ignored: F4 is used up even when the row has no recording.
        openActiveRowRecording();
        return true;
    }
    if (mods != Qt::ControlModifier) {
        return false;
    }
    switch (event->key()) {
    case Qt::Key_S:
        m_files.save(false);
        return true;
    case Qt::Key_O:
        m_closing.requestUnsavedAction([this] { m_files.chooseCsv(); });
        return true;
    case Qt::Key_N:
        m_closing.requestUnsavedAction([this] { m_model.createNew(); });
        return true;
    case Qt::Key_Z:
        // The edit ends first, so that undo does not change the table beneath an open editor.
        m_sheet->endEditing();
        m_model.undo();
        return true;
    default:
        return false;
    }
}

// Runs a review action for a key press and tells whether the key was used. The target is the
// widget the event was sent to.
bool TableWindow::reviewKey(const QKeyEvent* event, QWidget* target) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    // A key a field used and passed on to its parents (Enter in the values field) is seen here again,
    // by then with the focus elsewhere: only the focused widget's own key counts.
    if (mods.testFlag(Qt::AltModifier) || isOverlayOpen() || target != QApplication::focusWidget()) {
        return false;
    }
    // Meta counts as Ctrl, so both give the same chord.
    const KeyChord chord{event->key(), mods.testFlag(Qt::ControlModifier) || mods.testFlag(Qt::MetaModifier),
                         mods.testFlag(Qt::ShiftModifier)};
    const ReviewAction* action = reviewActionForKey(chord);
    if (!action) {
        return false;
    }
    const bool reviewing = m_review.session().state().active;
    // Chords with Ctrl pass whether or not a review is on and even during typing, as they enter no
    // text. Plain keys need an active review and nobody typing: a digit pressed in a text field or
    // a cell being edited returns false here and is typed as usual.
    if (!chord.ctrl &&
        (!reviewing || m_sheet->isEditing() || ShortcutHandler::takesTyping(QApplication::focusWidget()) ||
         ShortcutHandler::takesTyping(target))) {
        return false;
    }
    // While reviewing, a key of the review is its own even when it has nothing to do (a digit past the
    // values), so that it never starts editing a cell by surprise.
    m_review.trigger(*action);
    return true;
}

bool TableWindow::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the program passes here: only keys and presses in this window are looked at.
    const bool keyOrPress = event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress;
    // Qt also sends keys and presses to objects that are not widgets, such as the native window;
    // the cast gives null for those and they pass. Menus and the column panel are windows of their
    // own, so their events fail the test of window() and are left alone.
    auto* widget = keyOrPress ? qobject_cast<QWidget*>(watched) : nullptr;
    if (!widget || widget->window() != this) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The order decides who wins: window shortcuts, then review keys, then the sheet, and last
        // the focused widget. Returning true ends the event's journey.
        if (windowShortcut(key) || reviewKey(key, widget)) {
            return true;
        }
        // The sheet's keys work wherever the focus is (the badge, a button), except in a text field or a
        // question over the window.
        if (!isOverlayOpen() && !ShortcutHandler::takesTyping(QApplication::focusWidget()) &&
            !ShortcutHandler::takesTyping(widget) && m_sheet->handleKey(*key)) {
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && !inSheetOrOverlay(widget)) {
        // Seen before the pressed widget acts, so a toolbar button works on the table the edit left.
        pressOutsideSheet();
    }
    return QWidget::eventFilter(watched, event);
}

// Runs twice in a normal close. The first request is refused and passed to m_closing; once that
// emits closeNow, m_leaving is set and the second close() is accepted, which deletes the window.
void TableWindow::closeEvent(QCloseEvent* event) {
    if (m_leaving) {
        event->accept();
        return;
    }
    // The window's own close button is always held back for a prompt.
    event->ignore();
    m_closing.windowCloseRequested();
}

} // namespace kolibra
