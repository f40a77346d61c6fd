#pragma once

#include "core/coverage_ledger.h"
#include "integrity/manifest_verification.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace norvale {

// The guided post-copy report: a five-line preface, an empty line and the recipient report, with
// the two references taken from the last components of the given paths.
QString build_post_copy_verification_message(const ManifestVerificationResult& verification,
                                             const QString& saved_record_path,
                                             const QString& destination_folder_path,
                                             const std::optional<CoverageLedger>& ledger = std::nullopt,
                                             const std::optional<QDateTime>& generated_at = std::nullopt);

} // namespace norvale
