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

// Path, size and digest per entry in the CSV dialect of the reports, each path written as
// readable_csv_cell like every report cell: a hostile name must not become a live formula in the
// spreadsheet of whoever opens the inventory. The saved record and the checksum list keep every
// path exactly, for tools.
QString build_manifest_inventory_csv_text(const Sha256Manifest& manifest);

// Never into `audit_root` or anything inside it, never over an existing file unless `overwrite`.
// Throws ManifestInteropExportIOError; the destination is then unchanged.
void export_manifest_inventory_csv(const Sha256Manifest& manifest, const QString& destination,
                                   bool overwrite = false,
                                   const std::optional<QString>& audit_root = std::nullopt);

} // namespace norvale
