#include "core/inventory_view.h"

#include <QHash>

namespace norvale {

namespace {

// A package rarely has more than a handful of extensions: up to this many, a short list beats hashing.
constexpr std::size_t kListedGroups = 16;

InventoryView::ExtensionGroups group_extensions(const ScanInventory& inventory) {
    InventoryView::ExtensionGroups groups;
    groups.group_of_file.reserve(inventory.files.size());
    QHash<QString, int> index;
    int current = -1;
    for (const FileRecord& file : inventory.files) {
        // Neighbouring files mostly share their extension: test the last one first.
        if (current < 0 || groups.extensions[static_cast<std::size_t>(current)] != file.extension) {
            current = -1;
            if (groups.extensions.size() <= kListedGroups) {
                for (std::size_t i = 0; i < groups.extensions.size(); ++i) {
                    if (groups.extensions[i] == file.extension) {
                        current = static_cast<int>(i);
                        break;
                    }
                }
            } else {
                current = index.value(file.extension, -1);
            }
            if (current < 0) {
                current = static_cast<int>(groups.extensions.size());
                groups.extensions.push_back(file.extension);
                index.insert(file.extension, current);
            }
        }
        groups.group_of_file.push_back(current);
    }
    return groups;
}

} // namespace

InventoryView::InventoryView(const ScanInventory& inventory)
    : m_inventory(inventory) {}

const InventoryView::ExtensionGroups& InventoryView::extension_groups() const {
    std::call_once(m_extension_groups_once, [this] { m_extension_groups = group_extensions(m_inventory); });
    return m_extension_groups;
}

} // namespace norvale
