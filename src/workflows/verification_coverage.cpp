#include "workflows/verification_coverage.h"

#include "workflows/scan_coverage.h"

using namespace Qt::StringLiterals;

namespace norvale {

CoverageLedger ledger_from_verification_result(const ManifestVerificationResult& result,
                                               const QString& workflow_context,
                                               const QString& source_context) {
    const bool scan_complete = scan_coverage_complete(result.scan_issues);
    CoverageLedgerInput input;
    input.workflow_context = workflow_context;
    input.source_context = source_context;
    for (const ScanIssue& issue : result.scan_issues) {
        input.entries.push_back(coverage_entry_from_scan_issue(issue, workflow_context, source_context));
    }
    // After an incomplete scan a missing path may only have been out of sight.
    const QString missing_explanation =
        scan_complete
            ? u"Saved record expected this path, but it was not found in the completed scan."_s
            : u"Saved record expected this path and workflow reported it as missing, but incomplete "
              u"scan coverage prevents confirming absence."_s;
    for (const QString& path : result.missing_files) {
        input.entries.push_back(CoverageEntry{CoverageCategory::UNAVAILABLE, path,
                                              MISSING_IN_SCANNED_FOLDER_CODE, missing_explanation,
                                              workflow_context, source_context, CoverageItemType::FILE});
    }
    if (scan_complete) {
        input.discovered_files_total = result.actual_file_count;
        input.discovered_directories_total = result.actual_directory_count;
        input.discovered_items_total = result.actual_file_count + result.actual_directory_count;
    }
    input.examined_files_total = result.hashed_file_count;
    return CoverageLedger::build(std::move(input));
}

} // namespace norvale
