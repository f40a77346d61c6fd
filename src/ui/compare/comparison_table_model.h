#pragma once

#include "ui/widgets/sortable_rows_model.h"
#include "workflows/compare_service.h"

#include <QStringList>

#include <vector>

namespace norvale {

// Read-only rows of text for the comparison tables. Every cell's tool tip is its full text; with
// `colour_change_column` the first column is centred and tinted by its change label. Sorted, the first
// column goes by change (added, removed, modified, possible rename, unchanged), the two path columns in
// the product's path order, and the rest with numbers by value (sizes).
class ComparisonTableModel final : public SortableRowsModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComparisonTableModel)

public:
    ComparisonTableModel(QStringList headers, bool colour_change_column, QObject* parent = nullptr);

    void set_headers(const QStringList& headers);
    void set_rows(std::vector<QStringList> rows);
    void clear();
    // Every row, in the order they were given.
    const std::vector<QStringList>& rows() const { return m_rows; }
    // The row shown at `row`.
    const QStringList& row_at(int row) const { return m_rows[std::size_t(item_at(row))]; }

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    int item_count() const override { return int(m_rows.size()); }
    int compare_items(int column, int a, int b) const override;

private:
    QStringList m_headers;
    bool m_colour_change_column;
    std::vector<QStringList> m_rows;
};

// The page table's rows of a comparison: change, old path, new path, details.
std::vector<QStringList> comparison_table_rows(const ComparisonRows& rows);

// Background and text colour of a change label in the results table; absent for an unknown label.
struct ChangeColours {
    QString background;
    QString text;
};
std::optional<ChangeColours> change_label_colours(const QString& change_label);

} // namespace norvale
