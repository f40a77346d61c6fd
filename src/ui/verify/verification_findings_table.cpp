#include "ui/verify/verification_findings_table.h"

#include "ui/verify/verification_findings_model.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {

VerificationFindingsTable::VerificationFindingsTable(QWidget* parent)
    : QTableView(parent)
    , m_model(new VerificationFindingsModel(this)) {
    setObjectName(u"verifyResultsTable"_s);
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setToolTip(u"Select a finding and press Ctrl+C to copy its selected cell. Hover over File or Details for "
               u"the full text."_s);
    setAccessibleDescription(u"Verification findings. Select a cell to copy its full text with Ctrl+C; item "
                             u"tooltips expose complete paths and details."_s);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* rows = verticalHeader();
    rows->setVisible(false);
    rows->setMinimumSectionSize(ROW_HEIGHT);
    rows->setDefaultSectionSize(ROW_HEIGHT);
    rows->setSectionResizeMode(QHeaderView::Interactive);

    QHeaderView* columns = horizontalHeader();
    columns->setFixedHeight(HEADER_HEIGHT);
    columns->setSectionResizeMode(VerificationFindingsModel::StatusColumn, QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(VerificationFindingsModel::FileColumn, QHeaderView::Interactive);
    columns->resizeSection(VerificationFindingsModel::FileColumn, 180);
    columns->setSectionResizeMode(VerificationFindingsModel::DetailsColumn, QHeaderView::Stretch);

    auto* copy = new QShortcut(QKeySequence::Copy, this);
    copy->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QShortcut::activated, this, &VerificationFindingsTable::copy_current_cell);

    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        forget_row_sizes();
        size_visible_rows();
    });
    connect(columns, &QHeaderView::sectionResized, this, [this] {
        // Wrapped heights depend on the widths: size again what is in view.
        forget_row_sizes();
        size_visible_rows();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { size_visible_rows(); });
}

void VerificationFindingsTable::copy_current_cell() {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) {
        return;
    }
    QString text = index.data(Qt::ToolTipRole).toString();
    if (text.isEmpty()) {
        text = index.data(Qt::DisplayRole).toString();
    }
    QApplication::clipboard()->setText(text);
}

void VerificationFindingsTable::forget_row_sizes() {
    m_sized.assign(static_cast<std::size_t>(m_model->rowCount()), false);
}

void VerificationFindingsTable::size_row(int row) {
    if (row < 0 || row >= static_cast<int>(m_sized.size()) || m_sized[static_cast<std::size_t>(row)]) {
        return;
    }
    m_sized[static_cast<std::size_t>(row)] = true;
    resizeRowToContents(row);
}

void VerificationFindingsTable::size_visible_rows() {
    if (m_sizing) {
        return;
    }
    m_sizing = true;
    const int count = m_model->rowCount();
    if (static_cast<int>(m_sized.size()) != count) {
        forget_row_sizes();
    }
    for (int row = 0; row < std::min(count, FITTED_ROWS); ++row) {
        size_row(row);
    }
    int first = rowAt(0);
    if (first < 0) {
        first = 0;
    }
    // Rows grow as they are sized, so keep going until the view is full.
    const int bottom = viewport()->height();
    for (int row = first; row < count; ++row) {
        size_row(row);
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
    const int shown = std::min(m_model->rowCount(), FITTED_ROWS);
    int height = horizontalHeader()->height() + 4;
    for (int row = 0; row < shown; ++row) {
        size_row(row);
        height += rowHeight(row);
    }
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
