/*
 * Writes a manifest as an inventory CSV. The entries are copied and sorted by path identity key,
 * and each becomes a path, size and digest row. The export builds this text only after
 * write_csv_export has accepted the destination.
 */
#include "reports/inventory_csv.h"

#include "reports/csv_writer.h"
#include "support/text.h"
#include "support/text_sort.h"

#include <algorithm>

namespace norvale {

std::vector<ManifestEntry> entries_in_identity_order(const Sha256Manifest& manifest) {
    std::vector<ManifestEntry> entries = manifest.files;
    // The sort works on a copy, so the manifest keeps its own order. Entries with equal keys keep
    // their relative order.
    stable_sort_by_text_keys(entries, [](const ManifestEntry& entry) {
        return QStringList{manifest_path_identity_key(entry.relative_path)};
    });
    return entries;
}

QString build_manifest_inventory_csv_text(const Sha256Manifest& manifest) {
    QString text = csv_line(MANIFEST_INVENTORY_CSV_COLUMNS);
    for (const ManifestEntry& entry : entries_in_identity_order(manifest)) {
        text += csv_line(
            {readable_csv_cell(entry.relative_path), QString::number(entry.size_bytes), entry.sha256});
    }
    return text;
}

void export_manifest_inventory_csv(const Sha256Manifest& manifest, const QString& destination, bool overwrite,
                                   const std::optional<QString>& audit_root) {
    write_csv_export<ManifestInteropExportIOError>(
        Exporter::InventoryCsv, destination, overwrite, protected_path_list(audit_root),
        [&manifest] { return build_manifest_inventory_csv_text(manifest); });
}

} // namespace norvale
