#pragma once

#include "integrity/manifest_model.h"
#include "reports/interop_export_errors.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace norvale {

inline const QStringList MANIFEST_INVENTORY_CSV_COLUMNS = {
    QStringLiteral("relative_path"), QStringLiteral("size_bytes"), QStringLiteral("sha256")};

// The record's entries in a stable order of their path identity keys, compared by code point.
std::vector<ManifestEntry> entries_in_identity_order(const Sha256Manifest& manifest);

// Path, size and digest per entry in the CSV dialect of the reports. Values are written without
// spreadsheet sanitising, as a changed path would no longer name the file; only bidirectional
// controls in a path are shown as markers (show_bidi_controls), because a spreadsheet would draw
// the name reordered. The saved record and the checksum list keep every path exactly.
QString build_manifest_inventory_csv_text(const Sha256Manifest& manifest);

// Never into `audit_root` or anything inside it, never over an existing file unless `overwrite`.
// Throws ManifestInteropExportIOError; the destination is then unchanged.
void export_manifest_inventory_csv(const Sha256Manifest& manifest, const QString& destination,
                                   bool overwrite = false,
                                   const std::optional<QString>& audit_root = std::nullopt);

} // namespace norvale
