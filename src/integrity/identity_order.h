#pragma once

#include "rules/path_helpers.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

namespace norvale {

// The order of identity keys (see manifest_path_identity_key) for plain paths (see
// is_plain_relative_path), which are their own normal form: 0 exactly when both name the same
// file. Record order refines it.
int compare_plain_identity_order(QStringView a, QStringView b);

// Whether every path is plain and strictly after the one before it in identity order: then all
// are acceptable root-relative paths and no two share an identity key.
template <typename T, typename PathOf>
bool are_plain_and_ordered(const std::vector<T>& items, PathOf path_of) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QString& path = std::invoke(path_of, items[i]);
        if (!is_plain_relative_path(path) ||
            (i > 0 && compare_plain_identity_order(std::invoke(path_of, items[i - 1]), path) >= 0)) {
            return false;
        }
    }
    return true;
}

} // namespace norvale
