#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace norvale {

// How a column of a results table sorts its cells.
enum class ColumnOrder {
    Rank,    // by the place of the label in a fixed list (severity, status, change); unknown labels last
    Path,    // case-folded, then exact, by code points: the order the product sorts paths in everywhere
    Natural, // case-folded with every run of digits compared as a number ("9" before "10", sizes by value)
};

// Three-way: the folded texts with their digit runs compared by value, then the exact texts by code point.
int compare_natural_text(QStringView a, QStringView b);

// Three-way comparison of two cells of a column; `ranked` lists the labels of a Rank column, compared
// case-folded.
int compare_cells(ColumnOrder order, const QStringList& ranked, const QString& a, const QString& b);

// A read-only table whose rows show its items (all of them, or those a filter keeps) in the order of the
// column the user sorts by. Sorting is stable: rows that compare equal keep the items' own order, in
// either direction, and column -1 brings that order back. Persistent indexes (the selection) follow their
// items through a sort.
class SortableRowsModel : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SortableRowsModel)

public:
    int rowCount(const QModelIndex& parent = {}) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int sort_column() const { return m_sort_column; }
    Qt::SortOrder sort_order() const { return m_sort_order; }

protected:
    explicit SortableRowsModel(QObject* parent = nullptr);

    virtual int item_count() const = 0;
    // Whether the filter keeps the item; every item is shown by default.
    virtual bool item_shown(int item) const;
    // Three-way comparison of two items in a column.
    virtual int compare_items(int column, int a, int b) const = 0;

    // The item a shown row stands for.
    int item_at(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    int shown_count() const { return static_cast<int>(m_rows.size()); }

    // After the items changed, between beginResetModel and endResetModel: orders them for the current
    // sort and shows those the filter keeps.
    void order_items();
    // After the filter changed: shows the items it keeps, in the current order, in one model reset;
    // nothing happens when the rows stay the same.
    void refilter();

private:
    std::vector<int> shown_in_order() const;

    std::vector<int> m_order; // every item, in the current order
    std::vector<int> m_rows;  // the items shown, in the current order
    int m_sort_column = -1;
    Qt::SortOrder m_sort_order = Qt::AscendingOrder;
};

} // namespace norvale
