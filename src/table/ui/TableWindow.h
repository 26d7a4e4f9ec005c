#pragma once

#include "review/LabelWriter.h"
#include "review/ReviewController.h"
#include "shell/Translator.h"
#include "shell/WindowArguments.h"
#include "table/FileMatching.h"
#include "table/TableClosing.h"
#include "table/TableFileCommands.h"
#include "table/TableItemModel.h"
#include "table/TableModel.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace kolibra {

class ColorSchemeWatcher;
class EventBus;
class KvStore;
class OverlayDialog;
class ReviewBar;
class SheetView;
class SpinnerNotice;
class TableFileAccess;
class TableToolbar;

/**
 * The analysis table window: the toolbar, the sheet and their overlays over one table. It opens with
 * the main window's language and theme, follows their later changes, answers the main window's close
 * request, and asks the main window to open the recordings its cells name.
 */
class TableWindow : public QWidget {
    Q_OBJECT

public:
    TableWindow(const WindowArguments& arguments, EventBus& bus, KvStore& store, TableFileAccess& files,
                RecordingChunkAccess& recordings, QWidget* parent = nullptr);
    ~TableWindow() override;

    TableModel& model() { return m_model; }
    FileMatcher& matcher() { return m_matcher; }
    TableClosing& closing() { return m_closing; }
    SheetView& sheet() { return *m_sheet; }
    SpinnerNotice& scanNotice() { return *m_scanNotice; }
    TableToolbar& toolbar() { return *m_toolbar; }
    ReviewController& review() { return m_review; }
    ReviewBar& reviewBar() { return *m_reviewBar; }
    Language language() const { return m_translator.language(); }
    bool isDark() const { return m_dark; }
    /** The recording of the active cell's row (its file-name cell first), opened in the main window. */
    bool openActiveRowRecording();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLanguage(Language language);
    void applyTheme(const QString& theme);
    void refresh();
    void showPrompt();
    void dropPrompt();
    void showImportDialog();
    void showDirectoryPrompt();
    bool windowShortcut(const QKeyEvent* event);
    /** The review's keys: its switch anywhere, the others while reviewing and no field takes typing. */
    bool reviewKey(const QKeyEvent* event, QWidget* target);
    void pressOutsideSheet();
    /** A prompt or the import dialog is over the window: its keys are its own. */
    bool isOverlayOpen() const;
    bool inSheetOrOverlay(const QWidget* widget) const;
    void placeScanNotice();

    EventBus& m_bus;
    Translator m_translator;
    TableModel m_model;
    TableFileCommands m_files;
    FileMatcher m_matcher;
    TableClosing m_closing;
    TableItemModel m_items;
    LabelWriter m_labelWriter;
    ReviewController m_review;
    ColorSchemeWatcher* m_colorScheme;
    TableToolbar* m_toolbar;
    ReviewBar* m_reviewBar;
    SheetView* m_sheet;
    SpinnerNotice* m_scanNotice;
    QPointer<QWidget> m_prompt;
    QPointer<OverlayDialog> m_importDialog;
    QString m_theme;
    bool m_dark = false;
    bool m_leaving = false;
};

} // namespace kolibra
