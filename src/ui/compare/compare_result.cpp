/*
 * Reads what the Compare page needs out of either kind of comparison result, a pointer to a
 * saved-record or to a live-folder worker result held in one variant. Each accessor branches on
 * the active alternative and reaches into the matching record, so callers never handle the two
 * kinds apart. It also turns a comparison into the counts behind the cards and the report line,
 * builds table rows when the worker left none, and decides from the coverage ledger whether a
 * comparison is complete.
 */
#include "ui/compare/compare_result.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {

QString ComparisonCounts::line(bool live) const {
    // Live wording labels the sides "Folder A" and "Folder B"; saved wording says "Old" and "New".
    // E.g. counts 10, 12, 3, 1, 2, 0, 6 in live mode read "Folder A: 10 | Folder B: 12 | Added: 3
    // | Removed: 1 | ...".
    const QString counts =
        live ? u"Folder A: %1 | Folder B: %2 | Added: %3 | Removed: %4 | Modified: %5 | Possible "
               u"rename/move: %6 | "
               u"Unchanged: %7"_s
             : u"Old: %1 | New: %2 | Added: %3 | Removed: %4 | Modified: %5 | Possible Rename/Move: %6 | "
               u"Unchanged: %7"_s;
    // The chained arg calls fill %1 through %7 in the order of the fields.
    return counts.arg(old_total).arg(new_total).arg(added).arg(removed).arg(modified).arg(renamed).arg(
        unchanged);
}

ComparisonCounts counts_of(const ManifestComparisonResult& comparison) {
    return {comparison.old_total_files,
            comparison.new_total_files,
            qint64(comparison.added_files.size()),
            qint64(comparison.removed_files.size()),
            qint64(comparison.modified_files.size()),
            qint64(comparison.likely_renamed_files.size()),
            qint64(comparison.unchanged_files.size())};
}

const ManifestComparisonResult& comparison_of(const CompareResult& result) {
    if (const auto* live = std::get_if<LiveCompareWorkerResultPtr>(&result)) {
        return (*live)->outcome.comparison;
    }
    // Anything not live is the saved-record alternative, so this std::get cannot throw.
    return std::get<CompareWorkerResultPtr>(result)->comparison;
}

ComparisonRows table_rows_of(const CompareResult& result) {
    // Both record kinds carry table_rows, so a generic lambda reads them from whichever is held,
    // by reference into that record.
    const ComparisonRows& prepared =
        std::visit([](const auto& record) -> const ComparisonRows& { return record->table_rows; }, result);
    const ManifestComparisonResult& comparison = comparison_of(result);
    const bool has_files = !comparison.added_files.empty() || !comparison.removed_files.empty() ||
                           !comparison.modified_files.empty() || !comparison.unchanged_files.empty();
    // Rows are rebuilt only when the worker's list is empty yet the comparison has files; an empty
    // comparison returns the empty list as is.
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
    // Different alternatives can never share a record, so a differing index answers false before
    // any pointer is compared.
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* live = std::get_if<LiveCompareWorkerResultPtr>(&a)) {
        return live->get() == std::get<LiveCompareWorkerResultPtr>(b).get();
    }
    // The pointers are compared, not the contents: two equal results from separate runs are
    // different here.
    return std::get<CompareWorkerResultPtr>(a).get() == std::get<CompareWorkerResultPtr>(b).get();
}

bool coverage_complete(const CompareResult& result) {
    const std::optional<CoverageLedger>& ledger = ledger_of(result);
    if (!ledger) {
        // A result with no ledger counts as complete.
        return true;
    }
    // A live run leaves out excluded entries on purpose; a saved record's every entry is a gap.
    if (result_is_live(result)) {
        // E.g. a live ledger holding only EXCLUDED entries is complete; one entry of any other
        // category makes it incomplete.
        return std::none_of(
            ledger->entries().begin(), ledger->entries().end(),
            [](const CoverageEntry& entry) { return entry.category != CoverageCategory::EXCLUDED; });
    }
    // For a saved record any entry at all makes it incomplete; only an empty ledger is complete.
    return ledger->entries().empty();
}

} // namespace norvale
