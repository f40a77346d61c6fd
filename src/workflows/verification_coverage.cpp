/*
 * Builds the coverage ledgers of a verify run and of making a saved record, using the shared entry
 * builders from scan_coverage. Entries are added in a fixed order: scan issues, then record gaps
 * or non-regular entries, then missing files for a verify run. Discovered totals are set only when
 * scan_coverage_complete finds no issue. Examined files come from the hashed count or from the
 * record's own total.
 */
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
    for (const RecordGap& gap : result.record_gaps) {
        input.entries.push_back(coverage_entry_from_record_gap(gap, workflow_context, source_context));
    }
    for (const QString& path : result.non_regular_paths) {
        input.entries.push_back(coverage_entry_for_non_regular_path(path, workflow_context, source_context));
    }
    // After an incomplete scan a missing path may only have been out of sight.
    QString source = verification_source_name(result.source);
    // Capitalizes the first letter so that the source name can open the explanation sentence.
    source[0] = source[0].toUpper();
    // One explanation, chosen once from scan completeness, is shared by every missing path.
    const QString missing_explanation =
        scan_complete ? u"%1 expected this path, but it was not found in the completed scan."_s.arg(source)
                      : u"%1 expected this path and workflow reported it as missing, but incomplete "
                        u"scan coverage prevents confirming absence."_s.arg(source);
    for (const QString& path : result.missing_files) {
        input.entries.push_back(CoverageEntry{CoverageCategory::UNAVAILABLE, path,
                                              MISSING_IN_SCANNED_FOLDER_CODE, missing_explanation,
                                              workflow_context, source_context, CoverageItemType::FILE});
    }
    if (scan_complete) {
        // Every entry seen counts as discovered, links and special files included.
        const qint64 files = result.actual_file_count + static_cast<qint64>(result.non_regular_paths.size());
        input.discovered_files_total = files;
        input.discovered_directories_total = result.actual_directory_count;
        input.discovered_items_total = files + result.actual_directory_count;
    }
    // Examined files are only the hashed ones; examined directories are not set for a verify run.
    input.examined_files_total = result.hashed_file_count;
    return CoverageLedger::build(std::move(input));
}

CoverageLedger ledger_from_record_generation(const ScanInventory& inventory, const Sha256Manifest& manifest,
                                             const QString& workflow_context, const QString& source_context) {
    CoverageLedgerInput input;
    input.workflow_context = workflow_context;
    input.source_context = source_context;
    for (const ScanIssue& issue : inventory.issues) {
        input.entries.push_back(coverage_entry_from_scan_issue(issue, workflow_context, source_context));
    }
    for (const FileRecord& file : inventory.files) {
        // Regular file records add no entry; every other record is reported as excluded from
        // content hashing.
        if (!file.is_regular_file) {
            input.entries.push_back(
                coverage_entry_for_non_regular_path(file.relative_path, workflow_context, source_context));
        }
    }
    const auto files = static_cast<qint64>(inventory.files.size());
    const auto folders = static_cast<qint64>(inventory.directories.size());
    if (scan_coverage_complete(inventory.issues)) {
        input.discovered_files_total = files;
        input.discovered_directories_total = folders;
        input.discovered_items_total = files + folders;
    }
    // Examined files come from the record's own total, while every scanned directory counts as
    // examined even when the scan met issues.
    input.examined_files_total = manifest.total_files;
    input.examined_directories_total = folders;
    return CoverageLedger::build(std::move(input));
}

} // namespace norvale
