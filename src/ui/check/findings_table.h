#pragma once

#include <QTableView>

namespace norvale {

class FindingsModel;

// The Check page's findings table: read-only, alternating rows, no grid and no row header, fixed row
// heights (so 100,000 rows lay out at once), the "Issue Code" column hidden. Its height follows its rows up
// to what the page shows at once (at least MIN_SHOWN_TABLE_ROWS of them), so a long list scrolls inside
// the table and never grows the page without end.
class ResultsTable final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultsTable)

public:
    static constexpr int HEADER_HEIGHT = 26;
    static constexpr int ROW_HEIGHT = 29;
    // Room kept in view above the table for the panel's title and filters.
    static constexpr int ROOM_RESERVE = 96;

    explicit ResultsTable(FindingsModel* model, QWidget* parent = nullptr);

    // Fixes the height to the header, the rows the page has room for and the horizontal scroll bar when it
    // can scroll; with no rows nothing changes.
    void update_height();
    // The height update_height would set (for the rows the model has now).
    int wanted_height() const;
};

} // namespace norvale
