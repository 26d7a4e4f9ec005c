#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace kolibra {

class Explorer;
class ExplorerLinesModel;
class ExplorerResizeHandle;
class Translator;

/**
 * The side explorer at the left of the main window: folded to one expand button, or unfolded with its
 * header, search field, directory path and the lines of the tree (an item view, so only the rows in
 * sight are drawn), and the separator on its right edge that resizes it. It draws the explorer's state
 * and hands every gesture to it.
 */
class ExplorerPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int collapsedWidth = 40;

    ExplorerPanel(Explorer& explorer, QWidget* parent = nullptr);

    void retranslate(const Translator& translator);

    QListView& lineView() { return *m_lines; }
    QLineEdit& searchField() { return *m_search; }

signals:
    /** The open button: the window runs its "open directory" command. */
    void openDirectoryRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCollapsed(bool collapsed);
    void showLines();

    Explorer& m_explorer;
    ExplorerLinesModel* m_model;
    QStackedWidget* m_folding;
    QToolButton* m_expand;
    QLabel* m_title;
    QLabel* m_subtitle;
    QToolButton* m_open;
    QToolButton* m_close;
    QToolButton* m_collapse;
    QLineEdit* m_search;
    QLabel* m_path;
    QStackedWidget* m_body;
    QListView* m_lines;
    QLabel* m_message;
    ExplorerResizeHandle* m_handle;
    QString m_noDirectoryText;
    QString m_noMatchText;
    QString m_emptyText;
};

} // namespace kolibra
