#pragma once

#include "integrity/manifest_model.h"
#include "reports/interop_export_errors.h"

#include <QString>

#include <optional>

namespace norvale {

// One checksum line without its line feed: "{digest} *{path}". A path holding a backslash, a line
// feed or a carriage return would break the line, so such a line takes the escaped form that GNU
// sha256sum reads: a leading backslash, and "\\", "\n", "\r" inside the path.
// A file named "-" at the top is written "./-", which sha256sum would otherwise read as standard
// input.
QString sha256_checksum_line(const ManifestEntry& entry);

// One line per entry in path identity order, each ending in a line feed; a record without entries
// gives a single line feed.
QString build_manifest_sha256_text(const Sha256Manifest& manifest);

// Never into `audit_root` or anything inside it, never over an existing file unless `overwrite`.
// Throws ManifestInteropExportIOError; the destination is then unchanged.
void export_manifest_sha256(const Sha256Manifest& manifest, const QString& destination,
                            bool overwrite = false, const std::optional<QString>& audit_root = std::nullopt);

} // namespace norvale
