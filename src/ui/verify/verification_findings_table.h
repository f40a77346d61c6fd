#pragma once

#include <QTableView>

#include <vector>

namespace norvale {

class VerificationFindingsModel;

// The Verify page's findings table: read-only, wrapped text that is never elided. Rows are sized to their
// wrapped contents as they come into view, so a list of any length opens at once.
class VerificationFindingsTable final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VerificationFindingsTable)

public:
    static constexpr int ROW_HEIGHT = 20;
    static constexpr int HEADER_HEIGHT = 24;
    // Room kept in view above the table for the panel's title.
    static constexpr int ROOM_RESERVE = 64;

    explicit VerificationFindingsTable(QWidget* parent = nullptr);

    VerificationFindingsModel* findings() const { return m_model; }

    // Fixes the height to the header and the first rows the page has room for (at least
    // MIN_SHOWN_TABLE_ROWS of them), as sized to their contents.
    void fit_height_to_first_rows();
    // Lets the table take any height again.
    void lift_height_limits();

    // Sizes the rows in view (and the first MIN_SHOWN_TABLE_ROWS) to their wrapped contents, and fits the
    // height again when it is fitted.
    void size_visible_rows();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void forget_row_sizes();
    void size_row(int row);

    VerificationFindingsModel* m_model;
    std::vector<bool> m_sized; // rows sized for the current column widths
    bool m_height_fitted = false;
    bool m_sizing = false;
};

} // namespace norvale
