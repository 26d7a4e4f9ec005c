#pragma once

#include <QHeaderView>
#include <functional>

namespace kolibra {

class TableModel;
class TableItemModel;

/** How a press on a header reads: which keys were held and where it was, for menus. */
struct HeaderPress {
    int section = 0;
    bool shift = false;
    bool ctrl = false;
    QPoint globalPosition;
};

/**
 * The two header rows that stay at the top of the sheet: the column letters, and below them each
 * column's header text with its menu button (the sort indicator or "▾"). The header text is edited in a
 * field the window lays over it; column edges resize as in any header.
 */
class SheetColumnHeader : public QHeaderView {
    Q_OBJECT

public:
    static constexpr int rowHeight = 28;
    static constexpr int menuButtonWidth = 24;

    SheetColumnHeader(TableModel& table, const TableItemModel& items, QWidget* parent = nullptr);

    void setDark(bool dark) { m_dark = dark; }
    /** Where the header text of a section sits, in this widget's coordinates. */
    QRect headerTextRect(int section) const;
    QRect menuButtonRect(int section) const;

signals:
    void letterPressed(const kolibra::HeaderPress& press);
    void letterMenuRequested(const kolibra::HeaderPress& press);
    void headerTextPressed(int section);
    void menuButtonPressed(int section, QRect buttonRect);

protected:
    QSize sizeHint() const override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool nearEdge(const QPoint& position) const;

    TableModel& m_table;
    const TableItemModel& m_items;
    bool m_dark = false;
    int m_dragSection = -1;
};

/** The row numbers that stay at the left: stored index + 1, highlighted for selected rows. */
class SheetRowHeader : public QHeaderView {
    Q_OBJECT

public:
    static constexpr int numberWidth = 46;

    SheetRowHeader(TableModel& table, const TableItemModel& items, QWidget* parent = nullptr);
    void setDark(bool dark) { m_dark = dark; }

signals:
    void rowPressed(const kolibra::HeaderPress& press);
    /** The button is held over another row number. */
    void rowDragged(int section);
    void rowMenuRequested(const kolibra::HeaderPress& press);

protected:
    QSize sizeHint() const override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TableModel& m_table;
    const TableItemModel& m_items;
    bool m_dark = false;
    bool m_dragging = false;
};

/** The grid's colours in each theme. */
struct SheetColours {
    QColor grid;
    QColor header;
    QColor headerText;
    QColor selected;
    QColor selectedHeader;
    QColor active;
    QColor text;
    QColor base;
};
SheetColours sheetColours(bool dark);

} // namespace kolibra
