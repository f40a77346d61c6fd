/*
 * Measures how tall a results table should be on a scrolled page. table_room takes the viewport
 * height of the nearest enclosing scroll area, less a reserve. fitted_table_height starts from the
 * header, frame and any horizontal scroll bar, then adds rows until that room is spent, but never
 * takes fewer than MIN_SHOWN_TABLE_ROWS rows.
 */
#include "ui/widgets/table_fit.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace norvale {

int table_room(const QWidget* table, int reserve) {
    // Walks up from the parent and stops at the first QScrollArea found; a null table, or one with
    // no such ancestor, gets 0.
    for (const QWidget* widget = table ? table->parentWidget() : nullptr; widget != nullptr;
         widget = widget->parentWidget()) {
        if (const auto* scroll = qobject_cast<const QScrollArea*>(widget)) {
            return std::max(0, scroll->viewport()->height() - reserve);
        }
    }
    return 0;
}

int fitted_table_height(const QTableView* table, int room, const std::function<int(int row)>& row_height) {
    const int count = table->model() ? table->model()->rowCount() : 0;
    const QHeaderView* header = table->horizontalHeader();
    // A header of free height gets its hint once laid out; before the table is first shown it has none yet.
    const bool fixed = header->minimumHeight() == header->maximumHeight();
    int height = header->isHidden() ? 0 : (fixed ? header->minimumHeight() : header->sizeHint().height());
    height += 2 * table->frameWidth();
    if (table->horizontalScrollBar()->maximum() > 0) {
        height += table->horizontalScrollBar()->sizeHint().height();
    }
    for (int row = 0; row < count; ++row) {
        const int next = row_height(row);
        // The first rows are taken whatever the room. Example: room 200, a 30 px header, a 1 px
        // frame and 30 px rows give 32, then 272 after eight rows; the ninth row would pass 200,
        // so the loop stops at 272.
        if (row >= MIN_SHOWN_TABLE_ROWS && height + next > room) {
            break;
        }
        height += next;
    }
    return height;
}

} // namespace norvale
