#pragma once

#include "shell/Translator.h"
#include "table/FileMatching.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>

namespace kolibra {

class ElidedLabel;
class TableModel;

/** The sync badge: a pill with a coloured dot; its tooltip says how the table's names were found. */
class SyncBadge : public QLabel {
    Q_OBJECT

public:
    explicit SyncBadge(QWidget* parent = nullptr);
    void showStatus(MatchingStatus status, const Translator& translator, bool dark);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void showTip();
};

/** Colours of the badge: border, text and background of a status in a theme. */
struct BadgeColours {
    const char* border;
    const char* text;
    const char* background;
};
BadgeColours badgeColours(MatchingStatus status, bool dark);
/** The localisation key of the badge's text for a status. */
const char* syncTextKey(MatchingStatus status);

/** The table window's toolbar: title, file buttons, the column panel button, add buttons, badge, status. */
class TableToolbar : public QFrame {
    Q_OBJECT

public:
    TableToolbar(const TableModel& model, const FileMatcher& matches, QWidget* parent = nullptr);

    void refresh(const Translator& translator, bool dark);
    void setColumnPanelOpen(bool open) { m_columns->setChecked(open); }
    QToolButton* columnsButton() const { return m_columns; }
    /** The status message, cut to the room the toolbar leaves it. */
    ElidedLabel* statusLabel() const { return m_status; }

signals:
    void newTable();
    void openCsv();
    void save();
    void saveAs();
    void undo();
    void toggleColumns();
    void addRow();
    void addColumn();
    void refreshScan();

private:
    QToolButton* button(void (TableToolbar::*signal)());

    const TableModel& m_model;
    const FileMatcher& m_matches;
    /** Shortened first when the window is narrow: the buttons and the badge keep their size. */
    ElidedLabel* m_title;
    QToolButton* m_new;
    QToolButton* m_open;
    QToolButton* m_save;
    QToolButton* m_saveAs;
    QToolButton* m_undo;
    QToolButton* m_columns;
    QToolButton* m_addRow;
    QToolButton* m_addColumn;
    SyncBadge* m_badge;
    ElidedLabel* m_status;
    QToolButton* m_refresh;
};

} // namespace kolibra
