#pragma once

#include "workflows/scan_coverage.h"

#include "core/coverage_ledger.h"
#include "integrity/comparison_model.h"
#include "workflows/live_folder_compare.h"

#include <QString>

namespace norvale {

inline const QString COMPARE_SAVED_VERSIONS_WORKFLOW_CONTEXT = QStringLiteral("compare_saved_versions");
inline const QString MANIFEST_COMPARISON_SOURCE_CONTEXT = QStringLiteral("manifest_comparison");
inline const QString LIVE_FOLDER_COMPARE_WORKFLOW_CONTEXT = QStringLiteral("live_folder_compare");
inline const QString LIVE_COMPARE_SOURCE_CONTEXT = QStringLiteral("live_compare");

// Two saved records say nothing about any folder: no totals, and entries only for the parts of the
// folders that either record does not stand for (source context + ":old_record" / ":new_record").
CoverageLedger
ledger_from_manifest_comparison(const ManifestComparisonResult& result,
                                const std::vector<RecordGap>& old_gaps = {},
                                const std::vector<RecordGap>& new_gaps = {},
                                const QString& workflow_context = COMPARE_SAVED_VERSIONS_WORKFLOW_CONTEXT,
                                const QString& source_context = MANIFEST_COMPARISON_SOURCE_CONTEXT);

// Entries per side (source context + ":folder_a" / ":folder_b") for scan issues and non-regular
// paths; examined files = both records' totals, discovered files the same only when neither side
// met a scan issue.
CoverageLedger
ledger_from_live_compare_outcome(const LiveFolderComparisonOutcome& outcome,
                                 const QString& workflow_context = LIVE_FOLDER_COMPARE_WORKFLOW_CONTEXT,
                                 const QString& source_context = LIVE_COMPARE_SOURCE_CONTEXT);

} // namespace norvale
