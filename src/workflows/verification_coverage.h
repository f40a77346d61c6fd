#pragma once

#include "workflows/scan_coverage.h"

#include "core/coverage_ledger.h"
#include "integrity/manifest_verification.h"

#include <QString>

namespace norvale {

inline const QString VERIFY_WORKFLOW_CONTEXT = QStringLiteral("verify");
inline const QString VERIFICATION_SOURCE_CONTEXT = QStringLiteral("verification");
inline const QString MISSING_IN_SCANNED_FOLDER_CODE = QStringLiteral("MISSING_IN_SCANNED_FOLDER");

// An entry per scan issue and per missing saved-record or checksum-list path; discovered totals only when the scan
// met no issue, examined files = files hashed.
CoverageLedger ledger_from_verification_result(const ManifestVerificationResult& result,
                                               const QString& workflow_context = VERIFY_WORKFLOW_CONTEXT,
                                               const QString& source_context = VERIFICATION_SOURCE_CONTEXT);

inline const QString RECORD_WORKFLOW_CONTEXT = QStringLiteral("record");

// The account of making a record: an entry per scan issue (each a part the record does not cover)
// and per entry that is not a regular file; examined files = files recorded, discovered totals only
// when the scan met no issue.
CoverageLedger ledger_from_record_generation(const ScanInventory& inventory, const Sha256Manifest& manifest,
                                             const QString& workflow_context = RECORD_WORKFLOW_CONTEXT,
                                             const QString& source_context = SCANNER_SOURCE_CONTEXT);

} // namespace norvale
