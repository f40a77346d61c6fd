/*
 * Turns comparison rows into read-only table text and serves it to Qt views, optionally tinting
 * the change column. comparison_table_rows flattens each ComparisonRow into four cells. set_rows
 * stores them and rebuilds the sorted order through the base class, which calls compare_items with
 * indices into m_rows; row_at maps a view row back through item_at. data and headerData then
 * answer the view, looking colours up in change_label_colours.
 */
#include "ui/compare/comparison_table_model.h"

#include "ui/theme/theme.h"

#include <QBrush>
#include <QColor>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// The order the reports list the changes in (the details dialog writes the labels in capitals).
const QStringList CHANGE_RANKS = {u"Added"_s, u"Removed"_s, u"Modified"_s, u"Possible rename/move"_s,
                                  u"Unchanged"_s};

} // namespace

// Matching is exact and case-sensitive, so only these five spellings get colours. Any other text,
// including an empty cell, yields nullopt, and data then leaves that cell to the view's default
// palette.
std::optional<ChangeColours> change_label_colours(const QString& change_label) {
    if (change_label == u"Added"_s) {
        return ChangeColours{THEME.row_added_background, THEME.row_added_text};
    }
    if (change_label == u"Removed"_s) {
        return ChangeColours{THEME.row_fail_background, THEME.row_fail_text};
    }
    if (change_label == u"Modified"_s) {
        return ChangeColours{THEME.row_warn_background, THEME.row_warn_text};
    }
    if (change_label == u"Possible rename/move"_s) {
        return ChangeColours{THEME.row_renamed_background, THEME.row_renamed_text};
    }
    if (change_label == u"Unchanged"_s) {
        return ChangeColours{THEME.row_info_background, THEME.row_info_text};
    }
    return std::nullopt;
}

std::vector<QStringList> comparison_table_rows(const ComparisonRows& rows) {
    std::vector<QStringList> table;
    table.reserve(rows.rows.size());
    // Output keeps the input order, and each row's cells follow the columns compare_items sorts
    // on: 0 change, 1 and 2 paths, 3 details.
    for (const ComparisonRow& row : rows.rows) {
        table.push_back({row.change_label, row.old_path, row.new_path, row.details});
    }
    return table;
}

ComparisonTableModel::ComparisonTableModel(QStringList headers, bool colour_change_column, QObject* parent)
    : SortableRowsModel(parent)
    , m_headers(std::move(headers))
    , m_colour_change_column(colour_change_column) {}

void ComparisonTableModel::set_headers(const QStringList& headers) {
    // A different column count changes columnCount, which views only pick up after a reset. The
    // same count just renames the headers: four headers replaced by four emits headerDataChanged
    // for sections 0 to 3.
    if (headers.size() != m_headers.size()) {
        beginResetModel();
        m_headers = headers;
        endResetModel();
        return;
    }
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, int(m_headers.size()) - 1);
}

void ComparisonTableModel::set_rows(std::vector<QStringList> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    // The order is rebuilt inside the reset, so views re-read rows only after the new order
    // exists.
    order_items();
    endResetModel();
}

int ComparisonTableModel::compare_items(int column, int a, int b) const {
    // a and b index m_rows, not view rows. value() returns an empty string when a row is shorter
    // than column.
    const QString left = m_rows[std::size_t(a)].value(column);
    const QString right = m_rows[std::size_t(b)].value(column);
    if (column == 0) {
        return compare_cells(ColumnOrder::Rank, CHANGE_RANKS, left, right);
    }
    // Columns 1 and 2 compare as paths, and every later column with ColumnOrder::Natural and no
    // rank list.
    return compare_cells(column <= 2 ? ColumnOrder::Path : ColumnOrder::Natural, {}, left, right);
}

void ComparisonTableModel::clear() {
    set_rows({});
}

int ComparisonTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant ComparisonTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= int(m_headers.size())) {
        return {};
    }
    const QStringList& row = row_at(index.row());
    // A row with fewer cells than there are headers shows empty text in the missing columns
    // instead of reading out of range.
    const QString text = index.column() < row.size() ? row[index.column()] : QString();
    // Only column 0, and only when the model was built with colour_change_column, is centred and
    // tinted.
    const bool change_cell = m_colour_change_column && index.column() == 0;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text;
    case Qt::TextAlignmentRole:
        return change_cell ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (change_cell) {
            if (const auto colours = change_label_colours(text)) {
                return QBrush(QColor(colours->background));
            }
        }
        return {};
    case Qt::ForegroundRole:
        if (change_cell) {
            if (const auto colours = change_label_colours(text)) {
                return QBrush(QColor(colours->text));
            }
        }
        return {};
    default:
        return {};
    }
}

QVariant ComparisonTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size()) {
        return m_headers[section];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace norvale
