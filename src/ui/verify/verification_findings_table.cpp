/*
 * Shows the findings model in a read-only table whose text wraps and is never elided. Rows are
 * sized to their wrapped contents only as they come into view. m_sized records which rows were
 * measured at the current column widths: a reset, a sort or a column resize forgets them all,
 * while scrolling only adds newly visible rows. Once the page asks for a fitted height, every
 * later sizing pass fits it again, because measured rows can grow.
 */
#include "ui/verify/verification_findings_table.h"

#include "ui/verify/verification_findings_model.h"
#include "ui/widgets/table_fit.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {

VerificationFindingsTable::VerificationFindingsTable(QWidget* parent)
    : QTableView(parent)
    , m_model(new VerificationFindingsModel(this)) {
    setObjectName(u"verifyResultsTable"_s);
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setToolTip(
        u"Click a column header to sort. Select findings and press Ctrl+C to copy them, or right-click "
        u"to export the rows or show a file in its folder. Hover over File or Details for the full "
        u"text."_s);
    setAccessibleDescription(u"Verification findings. Select rows to copy their full text with Ctrl+C; item "
                             u"tooltips expose complete paths and details."_s);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* rows = verticalHeader();
    rows->setVisible(false);
    rows->setMinimumSectionSize(ROW_HEIGHT);
    rows->setDefaultSectionSize(ROW_HEIGHT);
    // Interactive rather than ResizeToContents, so the header never measures every row; rows are
    // measured one at a time in size_row.
    rows->setSectionResizeMode(QHeaderView::Interactive);

    QHeaderView* columns = horizontalHeader();
    columns->setFixedHeight(HEADER_HEIGHT);
    // Status fits its short labels, File starts at 180 pixels and can be dragged, and Details
    // takes the remaining width.
    columns->setSectionResizeMode(VerificationFindingsModel::StatusColumn, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(VerificationFindingsModel::FileColumn, QHeaderView::Interactive);
    columns->resizeSection(VerificationFindingsModel::FileColumn, 180);
    columns->setSectionResizeMode(VerificationFindingsModel::DetailsColumn, QHeaderView::Stretch);

    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        forget_row_sizes();
        size_visible_rows();
    });
    // A sort moves rows of other heights into view.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        forget_row_sizes();
        size_visible_rows();
    });
    connect(columns, &QHeaderView::sectionResized, this, [this] {
        // Wrapped heights depend on the widths: size again what is in view.
        forget_row_sizes();
        size_visible_rows();
    });
    // Scrolling keeps earlier measurements, since the widths are unchanged.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { size_visible_rows(); });
}

void VerificationFindingsTable::forget_row_sizes() {
    m_sized.assign(static_cast<std::size_t>(m_model->rowCount()), false);
}

void VerificationFindingsTable::size_row(int row) {
    // Rows out of range are ignored, including row + 1 past the end. A sized row is not measured
    // again until forget_row_sizes.
    if (row < 0 || row >= static_cast<int>(m_sized.size()) || m_sized[static_cast<std::size_t>(row)]) {
        return;
    }
    m_sized[static_cast<std::size_t>(row)] = true;
    resizeRowToContents(row);
}

void VerificationFindingsTable::size_visible_rows() {
    // Resizing rows can move the vertical scroll bar, whose handler calls back here; the flag
    // makes such nested calls return at once.
    if (m_sizing) {
        return;
    }
    m_sizing = true;
    const int count = m_model->rowCount();
    if (static_cast<int>(m_sized.size()) != count) {
        forget_row_sizes();
    }
    for (int row = 0; row < std::min(count, MIN_SHOWN_TABLE_ROWS); ++row) {
        size_row(row);
    }
    int first = rowAt(0);
    // rowAt gives -1 when no row lies at the viewport's top, as in an empty table, so sizing then
    // starts at row 0.
    if (first < 0) {
        first = 0;
    }
    // Rows grow as they are sized, so keep going until the view is full.
    const int bottom = viewport()->height();
    for (int row = first; row < count; ++row) {
        size_row(row);
        // With a 200-pixel viewport scrolled to the top and 20-pixel rows, row 9 ends at 200. Rows
        // 0 to 9 are sized, then row 10 as well.
        if (rowViewportPosition(row) + rowHeight(row) >= bottom) {
            size_row(row + 1);
            break;
        }
    }
    m_sizing = false;
    if (m_height_fitted) {
        fit_height_to_first_rows();
    }
}

void VerificationFindingsTable::fit_height_to_first_rows() {
    m_height_fitted = true;
    const int height = fitted_table_height(this, table_room(this, ROOM_RESERVE),
                                           [this](int row) {
                                               size_row(row);
                                               return rowHeight(row);
                                           }) +
                       2;
    if (minimumHeight() != height || maximumHeight() != height) {
        setFixedHeight(height);
    }
}

void VerificationFindingsTable::lift_height_limits() {
    m_height_fitted = false;
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
}

void VerificationFindingsTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    size_visible_rows();
}

} // namespace norvale
