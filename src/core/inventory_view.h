#pragma once

#include "core/scan_model.h"

#include <QString>

#include <mutex>
#include <vector>

namespace norvale {

// What several rules derive from the same inventory, worked out once per check on first use rather
// than by every rule over every file. Rules of one run may ask from several threads at once.
class InventoryView {
public:
    explicit InventoryView(const ScanInventory& inventory);
    InventoryView(const InventoryView&) = delete;
    InventoryView& operator=(const InventoryView&) = delete;

    const ScanInventory& inventory() const { return m_inventory; }

    // The distinct extension texts (exact, in first-seen order) and, for each file in inventory
    // order, the index of its extension among them. Rules decide once per distinct extension.
    struct ExtensionGroups {
        std::vector<QString> extensions;
        std::vector<int> group_of_file;
    };
    const ExtensionGroups& extension_groups() const;

private:
    const ScanInventory& m_inventory;
    mutable std::once_flag m_extension_groups_once;
    mutable ExtensionGroups m_extension_groups;
};

} // namespace norvale
