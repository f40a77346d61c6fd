#pragma once

#include "support/text.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

namespace norvale {

// Stable sort of table rows by several text columns: first all columns case-folded, in order, then
// the exact texts as tie-break, every comparison by code point. Folds every cell once.
template <typename Row, typename ColumnsOf>
void stable_sort_by_folded_columns(std::vector<Row>& rows, ColumnsOf columns_of) {
    struct Keyed {
        QStringList folded;
        QStringList exact;
        std::size_t index;
    };
    std::vector<Keyed> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QStringList exact = std::invoke(columns_of, rows[i]);
        QStringList folded;
        folded.reserve(exact.size());
        for (const QString& cell : exact) {
            folded << fold_case(cell);
        }
        keys.push_back({std::move(folded), std::move(exact), i});
    }
    const auto compare_lists = [](const QStringList& a, const QStringList& b) {
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
            if (const int order = compare_code_points(a[i], b[i]); order != 0) {
                return order;
            }
        }
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const Keyed& a, const Keyed& b) {
        if (const int order = compare_lists(a.folded, b.folded); order != 0) {
            return order < 0;
        }
        return compare_lists(a.exact, b.exact) < 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (const Keyed& key : keys) {
        sorted.push_back(std::move(rows[key.index]));
    }
    rows = std::move(sorted);
}

} // namespace norvale
