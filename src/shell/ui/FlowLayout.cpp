/*
 * Wraps a row of items onto as many lines as the given width needs. The private place() does the
 * line breaking both for measuring and for moving, so the height heightForWidth answers is the one
 * setGeometry uses at the same width. The layout owns its items from addItem on and deletes those
 * still in it when it is destroyed.
 */
#include "shell/ui/FlowLayout.h"

#include <QWidget>

namespace kolibra {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // Items taken out earlier through takeAt are no longer in the list, so they stay with whoever
    // took them.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

int FlowLayout::count() const {
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // An index out of range gives null, which is how Qt finds the end when it walks a layout.
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

int FlowLayout::heightForWidth(int width) const {
    // The height of 0 does no harm: place never reads the height of its rectangle.
    return place(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    // Narrow enough for the widest item alone on its line.
    QSize size;
    for (const QLayoutItem* item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    // Everything on one line.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        // Spacing goes between items only: two items 50 wide with a spacing of 4 give 104.
        width += (width > 0 ? m_spacing : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FlowLayout::place(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    QList<std::pair<QLayoutItem*, QSize>> line;
    int lineWidth = 0;
    int lineHeight = 0;
    // Items of a line share its height and sit centred in it.
    const auto finishLine = [&] {
        int x = area.x();
        for (const auto& [item, size] : line) {
            if (apply) {
                item->setGeometry(QRect(QPoint(x, y + (lineHeight - size.height()) / 2), size));
            }
            x += size.width() + m_spacing;
        }
        y += lineHeight;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize size = item->sizeHint().expandedTo(item->minimumSize());
        // With an area of 100 and a spacing of 4, widths 40, 40 and 30 reach 84 after two items;
        // the third would make 118, so it starts a new line. An item wider than the area still
        // gets a line, because an empty line never breaks.
        if (!line.isEmpty() && lineWidth + m_spacing + size.width() > area.width()) {
            finishLine();
            y += m_spacing;
        }
        lineWidth += (line.isEmpty() ? 0 : m_spacing) + size.width();
        lineHeight = std::max(lineHeight, size.height());
        line.append({item, size});
    }
    // The loop closes a line only when the next item overflows it, so the last one is closed here.
    // Without items this adds no height.
    finishLine();
    // y began below the top margin, so only the bottom one is still to be added.
    return y - rect.y() + contentsMargins().bottom();
}

} // namespace kolibra
