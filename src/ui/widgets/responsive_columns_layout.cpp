/*
 * Lays out the visible items of a WrappingLayout row by row in one or two equal columns, and picks
 * the count from the width inside the margins. column_minimum feeds both the two-column test and
 * the single column's floor. minimumSize reports that floor so the layout is never given less.
 * arrange serves both measuring and placing; with apply false it only computes the height needed.
 */
#include "ui/widgets/responsive_columns_layout.h"

#include <algorithm>

namespace norvale {

ResponsiveColumnsLayout::ResponsiveColumnsLayout(QWidget* parent, int spacing)
    : WrappingLayout(parent, spacing) {}

int ResponsiveColumnsLayout::column_minimum() const {
    int minimum = MINIMUM_COLUMN_WIDTH;
    for (const QLayoutItem* item : visible_items()) {
        minimum = std::max(minimum, item->minimumSize().width());
    }
    return minimum;
}

int ResponsiveColumnsLayout::column_count_for(int width) const {
    // With spacing 8 and no wider item, two columns need at least 2 × 340 + 8 = 688 pixels; at
    // 687, or with a single visible item, there is one column.
    return visible_items().size() >= 2 && width >= 2 * column_minimum() + item_spacing() ? 2 : 1;
}

QSize ResponsiveColumnsLayout::minimumSize() const {
    QSize size = WrappingLayout::minimumSize();
    if (!visible_items().isEmpty()) {
        // The single column keeps its minimum, so the containing page must not be narrower.
        const QMargins margins = contentsMargins();
        size.setWidth(std::max(size.width(), column_minimum() + margins.left() + margins.right()));
    }
    return size;
}

int ResponsiveColumnsLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = work_area(rect);
    const QList<QLayoutItem*> items = visible_items();
    const int gap = item_spacing();
    const int columns = column_count_for(area.width());
    // Integer division may drop a pixel: 689 wide with gap 8 gives (689 − 8) / 2 = 340 for each
    // column.
    int column_width = (area.width() - gap * (columns - 1)) / columns;
    if (columns == 1) {
        // The single column may be wider than the area, e.g. 300 wide still gives 340, so the
        // items reach past the right edge.
        column_width = std::max(column_width, column_minimum());
    }
    int y = area.top();
    int bottom = y;
    for (qsizetype row_start = 0; row_start < items.size(); row_start += columns) {
        int row_height = 0;
        for (int column = 0; column < columns && row_start + column < items.size(); ++column) {
            QLayoutItem* item = items.at(row_start + column);
            const int natural =
                item->hasHeightForWidth() ? item->heightForWidth(column_width) : item->sizeHint().height();
            // Each row is as tall as its tallest item, and no item gets less than its minimum
            // height.
            const int height = std::max(item->minimumSize().height(), natural);
            if (apply) {
                item->setGeometry(
                    QRect(area.left() + column * (column_width + gap), y, column_width, height));
            }
            row_height = std::max(row_height, height);
        }
        bottom = y + row_height;
        y = bottom + gap;
    }
    // The bottom of the last row, and whether any item was laid out, go to needed_height to give
    // the total height.
    return needed_height(rect, bottom, !items.isEmpty());
}

} // namespace norvale
