#pragma once

#include "core/coverage_ledger.h"
#include "core/scan_model.h"
#include "core/scanner.h"
#include "integrity/comparison_model.h"
#include "integrity/hashing.h"
#include "workflows/workflow_progress.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace norvale {

// The result of comparing two live folders. Immutable value.
struct LiveFolderComparisonOutcome {
    QString old_folder_path; // Folder A, absolute and resolved
    QString new_folder_path; // Folder B, absolute and resolved
    ManifestComparisonResult comparison;
    std::vector<ScanIssue> old_scan_issues;
    std::vector<ScanIssue> new_scan_issues;
    std::vector<QString> old_non_regular_paths = {}; // left out of hashing, in scan order
    std::vector<QString> new_non_regular_paths = {};
};

using LiveFolderComparisonOutcomePtr = std::shared_ptr<const LiveFolderComparisonOutcome>;

// What the progress callback of run_live_folder_compare receives. Values a phase does not set keep
// the defaults that the live worker also assumes for them.
struct LiveCompareProgressSnapshot {
    QString phase;                         // "scan_folder_a", "scan_folder_a_complete", "hash_folder_a", ...
    QString side = QStringLiteral("both"); // "A", "B" or "both"
    bool determinate = false;
    qint64 current = 0;
    qint64 total = 0;
    qint64 bytes_done = 0; // the hashing phases: bytes read and to read
    qint64 bytes_total = 0;
    QString detail = QStringLiteral("Working...");
    std::optional<qint64> discovered_files = std::nullopt; // the "_complete" phases only
    std::optional<qint64> discovered_directories = std::nullopt;
    std::optional<qint64> scan_issue_count = std::nullopt;

    bool operator==(const LiveCompareProgressSnapshot& other) const = default;
};

using LiveCompareStageCallback = std::function<void(const QString&)>;
using LiveCompareProgressCallback = std::function<void(const LiveCompareProgressSnapshot&)>;

// The progress payload the live comparison worker sends for one snapshot: discovery and hashing
// stages per side, everything else as the comparison stage.
WorkflowProgress live_compare_progress_payload(const LiveCompareProgressSnapshot& snapshot);

// The message of the first folder that is not an existing directory, or nothing.
std::optional<QString> validate_live_compare_request(const QString& old_folder_path,
                                                     const QString& new_folder_path);

// Scans Folder A and Folder B once each, hashes each one's regular files once into an in-memory
// saved record and compares the records, Folder A's as the earlier. Scans are not interrupted;
// cancellation is tested after each scan and, by the record builder, before each file and between
// chunks. Throws WorkflowValueError (a folder is unusable), ManifestCancelledError ("Live folder
// comparison cancelled." or "Saved record creation cancelled."), ManifestGenerationError and
// ComparisonValidationError unchanged. Scan issues never fail it. `path_stats`, when given, counts
// the reading paths of the shared hashing routine.
LiveFolderComparisonOutcome run_live_folder_compare(const QString& old_folder_path,
                                                    const QString& new_folder_path,
                                                    const CancelCheck& cancel_check = {},
                                                    const LiveCompareStageCallback& stage_callback = {},
                                                    const LiveCompareProgressCallback& progress_callback = {},
                                                    qint64 chunk_size = DEFAULT_HASH_CHUNK_SIZE,
                                                    HashingPathStats* path_stats = nullptr);

// The live summary: both folders, the outcome counts and the live coverage evidence.
QString
build_live_folder_comparison_summary_message(const LiveFolderComparisonOutcome& outcome,
                                             const std::optional<CoverageLedger>& ledger = std::nullopt);

} // namespace norvale

Q_DECLARE_METATYPE(norvale::LiveFolderComparisonOutcomePtr)
