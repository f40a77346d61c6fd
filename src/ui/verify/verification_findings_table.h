#pragma once

#include <QTableView>

#include <vector>

namespace norvale {

class VerificationFindingsModel;

// The Verify page's findings table: read-only, whole-row single selection, wrapped text that is never
// elided, and Ctrl+C copying the current cell's full text. Rows are sized to their wrapped contents
// as they come into view, so a list of any length opens at once.
class VerificationFindingsTable final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VerificationFindingsTable)

public:
    static constexpr int ROW_HEIGHT = 20;
    static constexpr int HEADER_HEIGHT = 24;
    static constexpr int FITTED_ROWS = 4;

    explicit VerificationFindingsTable(QWidget* parent = nullptr);

    VerificationFindingsModel* findings() const { return m_model; }

    // Copies the current cell's tool tip, or its text when the tool tip is empty.
    void copy_current_cell();

    // Fixes the height to the header and the first four rows, as sized to their contents.
    void fit_height_to_first_rows();
    // Lets the table take any height again.
    void lift_height_limits();

    // Sizes the rows in view (and the first four) to their wrapped contents.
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
