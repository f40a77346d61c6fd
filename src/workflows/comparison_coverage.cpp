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
    QSet<QString> seen;
    for (const QString& raw_path : non_regular_paths) {
        QString path = raw_path.trimmed();
        if (path.isEmpty()) {
            path = u"."_s;
        }
        if (seen.contains(path)) {
            continue;
        }
        seen.insert(path);
        entries.push_back(CoverageEntry{
            CoverageCategory::EXCLUDED, path, NON_REGULAR_ENTRY_CODE,
            u"Non-regular filesystem entry was outside file-content hashing and comparison scope."_s,
            workflow_context, side_source_context, CoverageItemType::ITEM});
    }
}

} // namespace

CoverageLedger ledger_from_manifest_comparison(const ManifestComparisonResult& result,
                                               const QString& workflow_context,
                                               const QString& source_context) {
    Q_UNUSED(result);
    CoverageLedgerInput input;
    input.workflow_context = workflow_context;
    input.source_context = source_context;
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
    const qint64 hashed_files = outcome.comparison.old_total_files + outcome.comparison.new_total_files;
    input.examined_files_total = hashed_files;
    if (scan_coverage_complete(outcome.old_scan_issues) && scan_coverage_complete(outcome.new_scan_issues)) {
        input.discovered_files_total = hashed_files;
    }
    return CoverageLedger::build(std::move(input));
}

} // namespace norvale
