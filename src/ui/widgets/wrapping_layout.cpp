/*
 * Lays out items left to right and starts a new row when the next item would pass the right edge.
 * Each item keeps its preferred width, limited to the row width but never below its minimum. One
 * arrange routine serves two callers: setGeometry uses it to place the items, and heightForWidth
 * runs it without placing anything to learn the height. The layout owns the items it is given;
 * takeAt hands one back to the caller, and the destructor deletes the rest.
 */
#include "ui/widgets/wrapping_layout.h"

#include <QWidget>

#include <algorithm>

namespace norvale {

WrappingLayout::WrappingLayout(QWidget* parent, int spacing)
    : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

WrappingLayout::~WrappingLayout() {
    // Items still held are deleted here; items removed with takeAt are left to whoever took them.
    qDeleteAll(m_items);
}

void WrappingLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

int WrappingLayout::count() const {
    return static_cast<int>(m_items.size());
}

QLayoutItem* WrappingLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* WrappingLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations WrappingLayout::expandingDirections() const {
    // No expansion in either direction: items keep their hinted sizes rather than stretching
    // across the row.
    return {};
}

bool WrappingLayout::hasHeightForWidth() const {
    return true;
}

int WrappingLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrappingLayout::minimumSize() const {
    // The largest minimum width and the largest minimum height among visible items, plus margins.
    // The real height for a given width comes from heightForWidth.
    QSize size(0, 0);
    for (const QLayoutItem* item : visible_items()) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrappingLayout::sizeHint() const {
    // The preferred size is the minimum, leaving the height to heightForWidth.
    return minimumSize();
}

void WrappingLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QList<QLayoutItem*> WrappingLayout::visible_items() const {
    QList<QLayoutItem*> visible;
    for (QLayoutItem* item : m_items) {
        // A hidden widget's item reports itself empty.
        if (!item->isEmpty()) {
            visible.append(item);
        }
    }
    return visible;
}

int WrappingLayout::item_spacing() const {
    return std::max(0, spacing());
}

QRect WrappingLayout::work_area(const QRect& rect) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Clamped so that margins wider than rect cannot give a negative width to the wrap test.
    return QRect(area.topLeft(), QSize(std::max(0, area.width()), area.height()));
}

int WrappingLayout::needed_height(const QRect& rect, int bottom, bool any_rows) const {
    const QMargins margins = contentsMargins();
    if (!any_rows) {
        return margins.top() + margins.bottom();
    }
    // bottom is an absolute coordinate, so subtracting rect.top() measures from the rect's top.
    // Example: rect top 10, bottom margin 4 and a last row ending at 60 give 54.
    return bottom - rect.top() + margins.bottom();
}

int WrappingLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = work_area(rect);
    const int gap = item_spacing();
    int x = area.left();
    int y = area.top();
    int row_height = 0;
    bool any = false;
    for (QLayoutItem* item : visible_items()) {
        const QSize minimum = item->minimumSize();
        const QSize preferred = item->sizeHint().expandedTo(minimum);
        // Never squeezed below its minimum: a too-wide item overflows rather than clipping its content.
        const int width = std::max(std::min(preferred.width(), area.width()), minimum.width());
        const int height = std::max(
            item->hasHeightForWidth() ? item->heightForWidth(width) : preferred.height(), minimum.height());
        // The first item of a row never wraps, so an item wider than the area takes a row of its
        // own instead of wrapping without end.
        if (x > area.left() && x + width > area.left() + area.width()) {
            x = area.left();
            // Rows are separated by the same gap as items within a row.
            y += row_height + gap;
            row_height = 0;
        }
        if (apply) {
            item->setGeometry(QRect(x, y, width, height));
        }
        // The gap added after the last item of a row only feeds the wrap test of the next item.
        x += width + gap;
        row_height = std::max(row_height, height);
        any = true;
    }
    // y + row_height is the bottom edge of the last row.
    return needed_height(rect, y + row_height, any);
}

} // namespace norvale
