#pragma once

#include <functional>

class QTableView;
class QWidget;

namespace norvale {

// A results table shows at least this many rows when it has them, and more when the page has the room.
inline constexpr int MIN_SHOWN_TABLE_ROWS = 8;

// The height a table on a scrolled page may fill: that of the nearest scroll area's viewport, less
// `reserve` for what should stay in view with the table (its panel's title and filters); 0 outside one.
int table_room(const QWidget* table, int reserve);

// The height that shows the header and the first rows whole: as many rows as `room` holds, but at least
// MIN_SHOWN_TABLE_ROWS of them (all when it has fewer); with the horizontal scroll bar when it can scroll.
// `row_height` gives each row's height, so rows sized to their contents are measured as they are taken.
int fitted_table_height(const QTableView* table, int room, const std::function<int(int row)>& row_height);

} // namespace norvale
