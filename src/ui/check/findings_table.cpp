/*
 * Sets up the read-only QTableView that shows FindingsModel rows and keeps its height fixed to the
 * rows it can show. The constructor sets the look, fixed row heights, column widths and the hidden
 * Issue Code column. It also ties the horizontal scroll bar's range changes to a deferred
 * update_height. wanted_height asks fitted_table_height for the height of the rows that fit in the
 * room table_room leaves after ROOM_RESERVE, and update_height applies it.
 */
#include "ui/check/findings_table.h"

#include "ui/check/findings_model.h"
#include "ui/widgets/table_fit.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace norvale {

ResultsTable::ResultsTable(FindingsModel* model, QWidget* parent)
    : QTableView(parent) {
    setObjectName(u"checkResultsTable"_s);
    setAccessibleName(u"Check findings"_s);
    setToolTip(
        u"Click a column header to sort. Select findings and press Ctrl+C to copy them, or right-click "
        u"to export the visible rows or show a file in its folder."_s);
    setModel(model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setIconSize(QSize(16, 16));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* rows = verticalHeader();
    rows->setVisible(false);
    // Fixed sections: the view never measures a row's contents, whatever the number of findings.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // A minimum equal to the default keeps rows from shrinking below ROW_HEIGHT.
    rows->setMinimumSectionSize(ROW_HEIGHT);
    rows->setDefaultSectionSize(ROW_HEIGHT);

    QHeaderView* columns = horizontalHeader();
    columns->setFixedHeight(HEADER_HEIGHT);
    // 82 matches the Severity column's width, so no column can be dragged narrower than it.
    columns->setMinimumSectionSize(82);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    // Explanation takes whatever width the fixed-size columns leave; the others stay
    // user-resizable.
    columns->setSectionResizeMode(FindingsModel::ExplanationColumn, QHeaderView::Stretch);
    columns->resizeSection(FindingsModel::SeverityColumn, 82);
    columns->resizeSection(FindingsModel::ProblemColumn, 210);
    columns->resizeSection(FindingsModel::PathColumn, 250);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The issue code is still part of each finding's search text, so a search can match on a
    // column that is not shown.
    setColumnHidden(FindingsModel::IssueCodeColumn, true);

    // A change of the sideways scroll range adds or removes the scroll bar's height; settle afterwards.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { update_height(); }); });
}

int ResultsTable::wanted_height() const {
    return fitted_table_height(this, table_room(this, ROOM_RESERVE),
                               [this](int row) { return std::max(rowHeight(row), ROW_HEIGHT); }) +
           2;
}

void ResultsTable::update_height() {
    // With no rows the last fixed height stays.
    if (!model() || model()->rowCount() == 0) {
        return;
    }
    const int height = wanted_height();
    // Both values are checked because setFixedHeight sets minimum and maximum; a widget at the
    // right height but not yet fixed is still fixed.
    if (height != this->height() || minimumHeight() != height) {
        setFixedHeight(height);
    }
}

} // namespace norvale
