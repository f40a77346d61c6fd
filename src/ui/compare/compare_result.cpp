#include "ui/compare/compare_result.h"

#include <algorithm>

namespace norvale {

const ManifestComparisonResult& comparison_of(const CompareResult& result) {
    if (const auto* live = std::get_if<LiveCompareWorkerResultPtr>(&result)) {
        return (*live)->outcome.comparison;
    }
    return std::get<CompareWorkerResultPtr>(result)->comparison;
}

ComparisonRows table_rows_of(const CompareResult& result) {
    const ComparisonRows& prepared =
        std::visit([](const auto& record) -> const ComparisonRows& { return record->table_rows; }, result);
    const ManifestComparisonResult& comparison = comparison_of(result);
    const bool has_files = !comparison.added_files.empty() || !comparison.removed_files.empty() ||
                           !comparison.modified_files.empty() || !comparison.unchanged_files.empty();
    return prepared.rows.empty() && has_files ? build_comparison_rows(comparison) : prepared;
}

bool result_is_live(const CompareResult& result) {
    return std::holds_alternative<LiveCompareWorkerResultPtr>(result);
}

const std::optional<CoverageLedger>& ledger_of(const CompareResult& result) {
    if (const auto* live = std::get_if<LiveCompareWorkerResultPtr>(&result)) {
        return (*live)->coverage_ledger;
    }
    return std::get<CompareWorkerResultPtr>(result)->coverage_ledger;
}

std::pair<QString, QString> result_inputs(const CompareResult& result) {
    if (const auto* live = std::get_if<LiveCompareWorkerResultPtr>(&result)) {
        return {(*live)->old_folder_path, (*live)->new_folder_path};
    }
    const auto& saved = std::get<CompareWorkerResultPtr>(result);
    return {saved->old_manifest_path, saved->new_manifest_path};
}

bool same_result(const CompareResult& a, const CompareResult& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* live = std::get_if<LiveCompareWorkerResultPtr>(&a)) {
        return live->get() == std::get<LiveCompareWorkerResultPtr>(b).get();
    }
    return std::get<CompareWorkerResultPtr>(a).get() == std::get<CompareWorkerResultPtr>(b).get();
}

bool coverage_complete(const CompareResult& result) {
    const std::optional<CoverageLedger>& ledger = ledger_of(result);
    if (!ledger) {
        return true;
    }
    // A live run leaves out excluded entries on purpose; a saved record's every entry is a gap.
    if (result_is_live(result)) {
        return std::none_of(
            ledger->entries().begin(), ledger->entries().end(),
            [](const CoverageEntry& entry) { return entry.category != CoverageCategory::EXCLUDED; });
    }
    return ledger->entries().empty();
}

} // namespace norvale
