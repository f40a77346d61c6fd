#pragma once

#include "core/coverage_ledger.h"
#include "integrity/comparison_model.h"

#include <QString>

#include <optional>
#include <vector>

namespace norvale {

// One line of the comparison results table.
struct ComparisonRow {
    QString change_label; // "Added", "Modified", "Possible rename/move", "Removed", "Unchanged"
    QString old_path;     // "-" for an added file
    QString new_path;     // "-" for a removed file
    QString details;

    bool operator==(const ComparisonRow& other) const = default;
};

// The comparison results table. Immutable value.
struct ComparisonRows {
    std::vector<ComparisonRow> rows; // by folded change label, old path, new path, details

    bool operator==(const ComparisonRows& other) const = default;
};

// The message of the first unusable saved record path, or nothing when both are usable.
std::optional<QString> validate_compare_request(const QString& old_manifest_path,
                                                const QString& new_manifest_path);

// A likely-renamed file also stays in the added and removed lists, so it gets three rows.
ComparisonRows build_comparison_rows(const ManifestComparisonResult& comparison);

// The result in words: "No changes found", "Changes found", or, when no change was found but part
// of either side could not be compared (`complete` false), that the comparison is incomplete.
QString comparison_result_text(const ManifestComparisonResult& result, bool complete = true);

// The ten-line counts text both comparison workflows share (no final line feed).
QString build_comparison_outcome_summary_message(const ManifestComparisonResult& result,
                                                 bool complete = true);

// The outcome summary followed by the saved-record coverage evidence.
QString build_comparison_summary_message(const ManifestComparisonResult& result,
                                         const std::optional<CoverageLedger>& ledger = std::nullopt);

} // namespace norvale
