#pragma once

#include "core/coverage_ledger.h"
#include "integrity/manifest_verification.h"

#include <QString>

#include <optional>
#include <vector>

namespace norvale {

// One shown ledger entry. Immutable value.
struct CheckCoverageDetailRow {
    QString category_label;
    QString relative_path; // "Folder A: " / "Folder B: " before it in a live comparison
    QString reason_text;
    QString evidence_text;

    bool operator==(const CheckCoverageDetailRow& other) const = default;
};

// The coverage texts and rows a page, report or summary shows for one result. Immutable value.
struct CheckCoverageDisplay {
    QString summary_text;    // "Coverage summary: ..."
    QString exceptions_text; // "Coverage exceptions: ..."
    std::optional<QString> warning_text = std::nullopt;
    std::optional<QString> details_note_text = std::nullopt;
    std::vector<CheckCoverageDetailRow> detail_rows = {};     // in ledger order
    std::optional<QString> workflow_note_text = std::nullopt; // always set by the builders below

    bool operator==(const CheckCoverageDisplay& other) const = default;
};

// One builder per workflow; an absent ledger (the workflow produced none) gives fixed texts.
// Pure functions that never fail.
CheckCoverageDisplay build_check_coverage_display(const std::optional<CoverageLedger>& ledger);
CheckCoverageDisplay build_verify_coverage_display(const std::optional<CoverageLedger>& ledger);
// The same, worded for what the folder was verified against.
CheckCoverageDisplay build_verify_coverage_display(const std::optional<CoverageLedger>& ledger,
                                                   VerificationSource source);
CheckCoverageDisplay build_saved_record_compare_coverage_display(const std::optional<CoverageLedger>& ledger);
CheckCoverageDisplay build_live_compare_coverage_display(const std::optional<CoverageLedger>& ledger);

// A total as shown: the decimal count, or "Unknown" when absent.
QString coverage_count_text(const std::optional<qint64>& total);

// "Excluded", "Skipped", "Could not read", "Unavailable", "Error"; "Examined" for EXAMINED.
QString coverage_category_label(CoverageCategory category);

// The plain-language reason of a reason code (trimmed and upper-cased first). `scan_complete`
// only matters for saved-record paths that were not found.
QString coverage_reason_text(const QString& reason_code, bool scan_complete);

// The row of one entry; `side_prefix` puts "Folder A: " / "Folder B: " before live entries' paths.
CheckCoverageDetailRow coverage_detail_row(const CoverageEntry& entry, bool side_prefix, bool scan_complete);

} // namespace norvale
