#pragma once

#include "integrity/comparison_model.h"
#include "integrity/manifest_model.h"

namespace norvale {

// What changed from `old_manifest` to `new_manifest`: files paired by path identity key, and
// removed/added pairs whose content occurs exactly once in each record reported as likely renames
// (they also stay in the removed and added lists). No file is read. Throws
// ComparisonValidationError for a record that breaks the record rules.
ManifestComparisonResult compare_manifests(const Sha256Manifest& old_manifest,
                                           const Sha256Manifest& new_manifest);

} // namespace norvale
