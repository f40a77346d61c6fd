/*
 * Provides rank, path and natural comparisons of cell texts, and a table model base that keeps two
 * index vectors. m_order holds every item in the current sort, and m_rows holds the subset that
 * item_shown keeps. order_items rebuilds both after the items change, and refilter rebuilds only
 * m_rows after the filter changes. sort reorders between layoutAboutToBeChanged and layoutChanged
 * and moves persistent indexes so they follow their items. Subclasses supply item_count and
 * compare_items, and may override item_shown.
 */
#include "ui/widgets/sortable_rows_model.h"

#include "support/text.h"

#include <algorithm>
#include <numeric>

namespace norvale {
namespace {

bool is_digit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The run of characters from `from` that are all digits or all not digits.
QStringView run_at(QStringView text, qsizetype from) {
    // `from` must lie inside `text`; the run always has at least one character.
    const bool digits = is_digit(text[from]);
    qsizetype end = from + 1;
    while (end < text.size() && is_digit(text[end]) == digits) {
        ++end;
    }
    return text.mid(from, end - from);
}

int compare_numbers(QStringView a, QStringView b) {
    // Leading zeros go but one digit always stays, so "007" and "7" tie here and "000" becomes
    // "0".
    while (a.size() > 1 && a.front() == u'0') {
        a = a.mid(1);
    }
    while (b.size() > 1 && b.front() == u'0') {
        b = b.mid(1);
    }
    // More digits means a larger number: "10" is longer than "9", so 9 sorts first.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b); // digits only: the unit order is the numeric order
}

} // namespace

// Walks both texts run by run: "file9" against "file10" ties on "file", then 9 comes before 10 by
// value.
int compare_natural_text(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView left = run_at(a, i);
        const QStringView right = run_at(b, j);
        const bool left_number = is_digit(left.front());
        const bool right_number = is_digit(right.front());
        int order = 0;
        if (left_number && right_number) {
            order = compare_numbers(left, right);
        } else if (left_number != right_number) {
            // Where a digit run meets a text run, only their first characters are compared,
            // case-folded.
            order = compare_folded(left.left(1), right.left(1));
        } else {
            order = compare_folded(left, right);
        }
        if (order != 0) {
            return order;
        }
        i += left.size();
        j += right.size();
    }
    if (i < a.size() || j < b.size()) {
        // All runs tied, but one text has more left: the longer sorts after, e.g. "a1" after "a".
        return i < a.size() ? 1 : -1;
    }
    // A full tie such as "File07" against "file7" is broken by exact code points, so different
    // texts never compare equal.
    return compare_code_points(a.toString(), b.toString());
}

int compare_cells(ColumnOrder order, const QStringList& ranked, const QString& a, const QString& b) {
    switch (order) {
    case ColumnOrder::Rank: {
        // Linear search; an unknown label gets ranked.size(), after every listed one, and two
        // unknown labels fall back to the path order.
        const auto rank = [&ranked](const QString& label) {
            for (qsizetype i = 0; i < ranked.size(); ++i) {
                if (equals_folded(ranked[i], label)) {
                    return i;
                }
            }
            return ranked.size();
        };
        const qsizetype left = rank(a);
        const qsizetype right = rank(b);
        if (left != right) {
            return left < right ? -1 : 1;
        }
        return compare_folded_then_exact(a, b);
    }
    case ColumnOrder::Path:
        return compare_folded_then_exact(a, b);
    case ColumnOrder::Natural:
        return compare_natural_text(a, b);
    }
    // Reached only for a value outside the enum.
    return 0;
}

SortableRowsModel::SortableRowsModel(QObject* parent)
    : QAbstractTableModel(parent) {}

int SortableRowsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no index has child rows.
    return parent.isValid() ? 0 : shown_count();
}

bool SortableRowsModel::item_shown(int item) const {
    Q_UNUSED(item);
    return true;
}

void SortableRowsModel::order_items() {
    m_order.resize(static_cast<std::size_t>(item_count()));
    // Starts from the identity order 0..n−1, so stable sorting keeps the items' own order among
    // ties, and column -1 keeps it entirely.
    std::iota(m_order.begin(), m_order.end(), 0);
    if (m_sort_column >= 0) {
        const int column = m_sort_column;
        if (m_sort_order == Qt::AscendingOrder) {
            std::stable_sort(m_order.begin(), m_order.end(),
                             [this, column](int a, int b) { return compare_items(column, a, b) < 0; });
        } else {
            // Reversed comparisons, not reversed ties: equal rows keep their own order going down too.
            std::stable_sort(m_order.begin(), m_order.end(),
                             [this, column](int a, int b) { return compare_items(column, b, a) < 0; });
        }
    }
    // m_rows is replaced without any model signal, so the caller's reset must enclose this call.
    m_rows = shown_in_order();
}

std::vector<int> SortableRowsModel::shown_in_order() const {
    std::vector<int> rows;
    rows.reserve(m_order.size());
    for (const int item : m_order) {
        if (item_shown(item)) {
            rows.push_back(item);
        }
    }
    return rows;
}

void SortableRowsModel::refilter() {
    std::vector<int> rows = shown_in_order();
    if (rows == m_rows) {
        return; // nothing to redraw
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void SortableRowsModel::sort(int column, Qt::SortOrder order) {
    // A column past the model's width is ignored; any negative column means no sort and is stored
    // as -1.
    if (column >= columnCount()) {
        return;
    }
    if (column < 0) {
        column = -1;
    }
    // Nothing to do when the column is unchanged and either the order is unchanged or there is no
    // sort, where the order does not matter.
    if (column == m_sort_column && (column < 0 || order == m_sort_order)) {
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> items_before;
    items_before.reserve(static_cast<std::size_t>(before.size()));
    // Each persistent index becomes its item before the reorder, or -1 when its row is outside the
    // shown rows.
    for (const QModelIndex& index : before) {
        items_before.push_back(index.row() >= 0 && index.row() < shown_count() ? item_at(index.row()) : -1);
    }
    m_sort_column = column;
    m_sort_order = order;
    order_items();
    // Maps each item to its new row; items the filter hides keep -1.
    std::vector<int> row_of_item(m_order.size(), -1);
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        row_of_item[static_cast<std::size_t>(m_rows[row])] = static_cast<int>(row);
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int item = items_before[static_cast<std::size_t>(i)];
        const int row = item >= 0 ? row_of_item[static_cast<std::size_t>(item)] : -1;
        // An index whose item is no longer shown becomes invalid; the rest keep their column and
        // move to their item's new row.
        after.append(row >= 0 ? index(row, before[i].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace norvale
