#pragma once

#include "core/coverage_ledger.h"
#include "integrity/comparison_model.h"
#include "workflows/compare_service.h"
#include "workflows/live_folder_compare.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace norvale {

// Whether a comparison worker also builds the sorted results table the window shows; the command line
// has no table and skips the cost.
enum class ResultTable { Build, Skip };

// A finished comparison of two saved records. Immutable value.
struct CompareWorkerResult {
    QString old_manifest_path; // absolute and resolved
    QString new_manifest_path;
    ManifestComparisonResult comparison;
    qint64 elapsed_ms = 0;
    qint64 load_old_manifest_elapsed_ms = 0;
    qint64 load_new_manifest_elapsed_ms = 0;
    qint64 compare_elapsed_ms = 0;
    std::optional<CoverageLedger> coverage_ledger = std::nullopt;
    // False when either record names parts of its folder it could not read.
    bool records_complete = true;
    // The results table, built and sorted on the worker thread so that a large comparison reaches the
    // page ready to show.
    ComparisonRows table_rows = {};
};

// A finished comparison of two live folders. Immutable value.
struct LiveCompareWorkerResult {
    QString old_folder_path; // Folder A, absolute and resolved
    QString new_folder_path; // Folder B
    LiveFolderComparisonOutcome outcome;
    qint64 elapsed_ms = 0;
    std::optional<CoverageLedger> coverage_ledger = std::nullopt;
    ComparisonRows table_rows = {}; // as for CompareWorkerResult
};

using CompareWorkerResultPtr = std::shared_ptr<const CompareWorkerResult>;
using LiveCompareWorkerResultPtr = std::shared_ptr<const LiveCompareWorkerResult>;

// Home folder expanded, made absolute and resolved through links where it exists; never fails.
QString resolve_compare_input_path(const QString& path);

// The key two input spellings share when they name the same place: resolved, then compared the way the
// platform's file system compares names.
QString compare_input_key(const QString& path);

// Registers the result types for queued signals; safe to call repeatedly.
void register_compare_worker_metatypes();

} // namespace norvale

Q_DECLARE_METATYPE(norvale::CompareWorkerResultPtr)
Q_DECLARE_METATYPE(norvale::LiveCompareWorkerResultPtr)
