/*
 * Builds coverage ledgers for the two comparison workflows. A saved-record comparison contributes
 * only record gaps, tagged by side. A live folder comparison contributes scan issues and
 * non-regular paths for each folder, plus file totals. Both fill a CoverageLedgerInput and hand it
 * to CoverageLedger::build.
 */
#include "workflows/comparison_coverage.h"

#include "workflows/scan_coverage.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

const QString kFolderASuffix = u":folder_a"_s;
const QString kFolderBSuffix = u":folder_b"_s;

void add_side_entries(std::vector<CoverageEntry>& entries, const std::vector<ScanIssue>& issues,
                      const std::vector<QString>& non_regular_paths, const QString& workflow_context,
                      const QString& side_source_context) {
    for (const ScanIssue& issue : issues) {
        entries.push_back(coverage_entry_from_scan_issue(issue, workflow_context, side_source_context));
    }
    // Non-regular paths are deduplicated by the entry's relative path, keeping the first, but scan
    // issue entries are not. The set lives for one call, so the same path on both sides gives two
    // entries.
    QSet<QString> seen;
    for (const QString& path : non_regular_paths) {
        CoverageEntry entry =
            coverage_entry_for_non_regular_path(path, workflow_context, side_source_context);
        if (!seen.contains(entry.relative_path)) {
            seen.insert(entry.relative_path);
            entries.push_back(std::move(entry));
        }
    }
}

} // namespace

CoverageLedger ledger_from_manifest_comparison(const ManifestComparisonResult& result,
                                               const std::vector<RecordGap>& old_gaps,
                                               const std::vector<RecordGap>& new_gaps,
                                               const QString& workflow_context,
                                               const QString& source_context) {
    // The comparison itself adds nothing; only the gaps become entries, the old record's first and
    // then the new record's.
    Q_UNUSED(result);
    CoverageLedgerInput input;
    input.workflow_context = workflow_context;
    input.source_context = source_context;
    for (const RecordGap& gap : old_gaps) {
        input.entries.push_back(
            coverage_entry_from_record_gap(gap, workflow_context, source_context + u":old_record"_s));
    }
    for (const RecordGap& gap : new_gaps) {
        input.entries.push_back(
            coverage_entry_from_record_gap(gap, workflow_context, source_context + u":new_record"_s));
    }
    return CoverageLedger::build(std::move(input));
}

CoverageLedger ledger_from_live_compare_outcome(const LiveFolderComparisonOutcome& outcome,
                                                const QString& workflow_context,
                                                const QString& source_context) {
    CoverageLedgerInput input;
    input.workflow_context = workflow_context;
    input.source_context = source_context;
    add_side_entries(input.entries, outcome.old_scan_issues, outcome.old_non_regular_paths, workflow_context,
                     source_context + kFolderASuffix);
    add_side_entries(input.entries, outcome.new_scan_issues, outcome.new_non_regular_paths, workflow_context,
                     source_context + kFolderBSuffix);
    // Examined files is the sum of both sides' file counts. For example, 40 files in Folder A and
    // 42 in Folder B give 82.
    const qint64 hashed_files = outcome.comparison.old_total_files + outcome.comparison.new_total_files;
    input.examined_files_total = hashed_files;
    // The discovered total is set only when both scans were complete. A scan issue on either side
    // leaves it at the input's default.
    if (scan_coverage_complete(outcome.old_scan_issues) && scan_coverage_complete(outcome.new_scan_issues)) {
        input.discovered_files_total = hashed_files;
    }
    return CoverageLedger::build(std::move(input));
}

} // namespace norvale
