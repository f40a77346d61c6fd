#pragma once

#include <QTableView>

namespace norvale {

class FindingsModel;

// The Check page's findings table: read-only, whole-row single selection, alternating rows, no grid and
// no row header, fixed row heights (so 100,000 rows lay out at once), the "Issue Code" column hidden.
// Its height is fixed to at most three rows so long result lists never grow the page.
class ResultsTable final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultsTable)

public:
    static constexpr int HEADER_HEIGHT = 26;
    static constexpr int ROW_HEIGHT = 29;
    static constexpr int VISIBLE_ROWS = 3;

    explicit ResultsTable(FindingsModel* model, QWidget* parent = nullptr);

    // Fixes the height to the header, at most three rows and the horizontal scroll bar when it can scroll;
    // with no rows nothing changes.
    void update_height();
    // The height update_height would set (for the rows the model has now).
    int wanted_height() const;
};

} // namespace norvale
