#pragma once

#include "support/text.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace norvale {

// Stable sort of items by the texts `keys_of` gives each (built once per item), compared in turn by
// code points, a list that is a prefix of another first. The caller folds the keys that ignore case.
template <typename T, typename KeysOf> void stable_sort_by_text_keys(std::vector<T>& items, KeysOf keys_of) {
    std::vector<std::pair<QStringList, std::size_t>> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        keys.emplace_back(std::invoke(keys_of, std::as_const(items[i])), i);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
        const qsizetype count = std::min(a.first.size(), b.first.size());
        for (qsizetype i = 0; i < count; ++i) {
            if (const int order = compare_code_points(a.first[i], b.first[i]); order != 0) {
                return order < 0;
            }
        }
        return a.first.size() < b.first.size();
    });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const auto& entry : keys) {
        sorted.push_back(std::move(items[entry.second]));
    }
    items = std::move(sorted);
}

// Stable sort of table rows by several text columns (as many for every row): first all columns
// case-folded, in order, then the exact texts as tie-break, every comparison by code point.
template <typename Row, typename ColumnsOf>
void stable_sort_by_folded_columns(std::vector<Row>& rows, ColumnsOf columns_of) {
    stable_sort_by_text_keys(rows, [&columns_of](const Row& row) {
        const QStringList exact = std::invoke(columns_of, row);
        QStringList keys;
        keys.reserve(exact.size() * 2);
        for (const QString& cell : exact) {
            keys << fold_case(cell);
        }
        keys << exact;
        return keys;
    });
}

} // namespace norvale
