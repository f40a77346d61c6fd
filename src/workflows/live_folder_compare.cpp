/*
 * Compares two folders as they are now, without any saved records on disk. run_live_folder_compare
 * validates both folders and resolves them. It scans Folder A, then Folder B, hashes A and then B
 * into in-memory manifests, and compares the two, so both inventories are held until the end. Each
 * step reports through an optional stage callback with user text and an optional progress callback
 * with snapshots, whose phase keys live_compare_progress_payload maps to workflow progress. The
 * summary builder turns a finished outcome and an optional coverage ledger into report text.
 */
#include "workflows/live_folder_compare.h"

#include "integrity/manifest_comparison.h"
#include "integrity/manifest_generation.h"
#include "integrity/manifest_model.h"
#include "support/path_resolution.h"
#include "workflows/compare_service.h"
#include "workflows/coverage_display.h"
#include "workflows/workflow_errors.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// The per-side wording of the run.
struct Side {
    QString letter; // "A" or "B"
    QString key;    // "a" or "b"
};

// The folder's last component, or the whole path with forward slashes for a root such as "/".
QString live_package_name(const QString& resolved_path) {
    const QString forward = QDir::fromNativeSeparators(resolved_path);
    const QString name = QFileInfo(forward).fileName();
    return name.isEmpty() ? forward : name;
}

void report(const LiveCompareProgressCallback& progress_callback,
            const LiveCompareProgressSnapshot& snapshot) {
    // Both callbacks are optional, and an empty std::function is skipped, since calling it would
    // throw std::bad_function_call.
    if (progress_callback) {
        progress_callback(snapshot);
    }
}

void stage(const LiveCompareStageCallback& stage_callback, const QString& text) {
    if (stage_callback) {
        stage_callback(text);
    }
}

ScanInventory scan_side(const Side& side, const QString& folder, const CancelCheck& cancel_check,
                        const LiveCompareStageCallback& stage_callback,
                        const LiveCompareProgressCallback& progress_callback) {
    stage(stage_callback, u"Scanning Folder %1..."_s.arg(side.letter));
    LiveCompareProgressSnapshot scanning;
    // Each side reports twice: "scan_folder_a" before the scan, then "scan_folder_a_complete" with
    // the counts. The key keeps the phases of the two sides distinct.
    scanning.phase = u"scan_folder_%1"_s.arg(side.key);
    scanning.side = side.letter;
    scanning.detail = u"Discovering files in Folder %1..."_s.arg(side.letter);
    report(progress_callback, scanning);

    // The scan itself is not interruptible; cancellation is honoured once it has finished.
    ScanInventory inventory = scan_folder(folder);

    LiveCompareProgressSnapshot done;
    done.phase = u"scan_folder_%1_complete"_s.arg(side.key);
    done.side = side.letter;
    done.discovered_files = static_cast<qint64>(inventory.files.size());
    done.discovered_directories = static_cast<qint64>(inventory.directories.size());
    done.scan_issue_count = static_cast<qint64>(inventory.issues.size());
    // The detail line shows only the file and issue counts, and the directory count travels in its
    // own field.
    done.detail = u"Folder %1 discovered files: %2 (scan issues: %3)"_s.arg(side.letter)
                      .arg(*done.discovered_files)
                      .arg(*done.scan_issue_count);
    report(progress_callback, done);

    // Cancellation is tested only after the completion snapshot has been sent, so a listener sees
    // the finished scan before the ManifestCancelledError.
    if (cancel_check && cancel_check()) {
        throw ManifestCancelledError(u"Live folder comparison cancelled."_s);
    }
    return inventory;
}

Sha256Manifest hash_side(const Side& side, const ScanInventory& inventory, const QString& package_name,
                         const CancelCheck& cancel_check, const LiveCompareStageCallback& stage_callback,
                         const LiveCompareProgressCallback& progress_callback, qint64 chunk_size,
                         HashingPathStats* path_stats) {
    stage(stage_callback, u"Hashing Folder %1 files..."_s.arg(side.letter));
    ManifestProgressCallback relay;
    // Without a progress callback the relay stays empty, and build_manifest gets no callback at
    // all. The lambda captures side and progress_callback by reference, so it must not be kept
    // past this call.
    if (progress_callback) {
        relay = [&](const ManifestProgressSnapshot& hashed) {
            LiveCompareProgressSnapshot snapshot;
            snapshot.phase = u"hash_folder_%1"_s.arg(side.key);
            snapshot.side = side.letter;
            // Hashing has known totals, so these snapshots are determinate, with the file and byte
            // counts copied from the manifest builder.
            snapshot.determinate = true;
            snapshot.current = hashed.hashed_files;
            snapshot.total = hashed.total_files;
            snapshot.bytes_done = hashed.hashed_bytes;
            snapshot.bytes_total = hashed.total_bytes;
            snapshot.detail = u"Hashing Folder %1 files: %2/%3"_s.arg(side.letter)
                                  .arg(hashed.hashed_files)
                                  .arg(hashed.total_files);
            progress_callback(snapshot);
        };
    }
    return build_manifest(inventory, package_name, cancel_check, chunk_size, relay,
                          DEFAULT_MANIFEST_PROGRESS_EVERY, path_stats);
}

std::vector<QString> non_regular_paths(const ScanInventory& inventory) {
    std::vector<QString> paths;
    for (const FileRecord& file : inventory.files) {
        // Paths are kept in the order the inventory lists them.
        if (!file.is_regular_file) {
            paths.push_back(file.relative_path);
        }
    }
    return paths;
}

} // namespace

WorkflowProgress live_compare_progress_payload(const LiveCompareProgressSnapshot& snapshot) {
    WorkflowProgress payload;
    payload.stage_key = snapshot.phase;
    payload.detail = snapshot.detail;
    // The "scan_folder" prefix matches both the start phase and the "_complete" phase of either
    // side. These get only a label, and their file counts are not copied into the payload.
    if (snapshot.phase.startsWith(u"scan_folder"_s)) {
        payload.stage_label = u"Discovering files (Folder %1)"_s.arg(snapshot.side);
    } else if (snapshot.phase.startsWith(u"hash_folder"_s)) {
        payload.stage_label = u"Hashing files (Folder %1)"_s.arg(snapshot.side);
        payload.determinate = snapshot.determinate;
        payload.current = snapshot.current;
        payload.total = snapshot.total;
        payload.bytes_done = snapshot.bytes_done;
        payload.bytes_total = snapshot.bytes_total;
    } else {
        // Any other phase, such as "compare_live_records", keeps its key. Only an empty phase is
        // replaced, so the stage always has a key.
        if (payload.stage_key.isEmpty()) {
            payload.stage_key = u"compare_live"_s;
        }
        payload.stage_label = u"Comparing live folders"_s;
    }
    return payload;
}

std::optional<QString> validate_live_compare_request(const QString& old_folder_path,
                                                     const QString& new_folder_path) {
    // isDir is false both for a missing path and for a regular file. Folder A is tested first, so
    // when both are bad only Folder A's message is returned.
    if (!QFileInfo(old_folder_path).isDir()) {
        return u"Selected Folder A is invalid or missing."_s;
    }
    if (!QFileInfo(new_folder_path).isDir()) {
        return u"Selected Folder B is invalid or missing."_s;
    }
    return std::nullopt;
}

LiveFolderComparisonOutcome run_live_folder_compare(const QString& old_folder_path,
                                                    const QString& new_folder_path,
                                                    const CancelCheck& cancel_check,
                                                    const LiveCompareStageCallback& stage_callback,
                                                    const LiveCompareProgressCallback& progress_callback,
                                                    qint64 chunk_size, HashingPathStats* path_stats) {
    // Validation runs on the paths as given, before they are resolved to absolute form.
    if (const auto message = validate_live_compare_request(old_folder_path, new_folder_path)) {
        throw WorkflowValueError(*message);
    }
    const Side side_a{u"A"_s, u"a"_s};
    const Side side_b{u"B"_s, u"b"_s};
    const QString old_folder = resolved_absolute_path(old_folder_path);
    const QString new_folder = resolved_absolute_path(new_folder_path);

    // Both folders are scanned before either is hashed, so scan progress for A and B arrives
    // before any hashing progress.
    const ScanInventory old_inventory =
        scan_side(side_a, old_folder, cancel_check, stage_callback, progress_callback);
    const ScanInventory new_inventory =
        scan_side(side_b, new_folder, cancel_check, stage_callback, progress_callback);

    // The same path_stats object is passed to both sides, so its counts add up over Folder A and
    // Folder B. The package names come from the resolved folders.
    const Sha256Manifest old_manifest =
        hash_side(side_a, old_inventory, live_package_name(old_folder), cancel_check, stage_callback,
                  progress_callback, chunk_size, path_stats);
    const Sha256Manifest new_manifest =
        hash_side(side_b, new_inventory, live_package_name(new_folder), cancel_check, stage_callback,
                  progress_callback, chunk_size, path_stats);

    stage(stage_callback, u"Comparing live folders..."_s);
    // The comparison snapshot is sent with side "both" before compare_manifests runs, and no
    // further progress is reported after it.
    LiveCompareProgressSnapshot comparing;
    comparing.phase = u"compare_live_records"_s;
    comparing.side = u"both"_s;
    comparing.detail = u"Comparing Folder A and Folder B records..."_s;
    report(progress_callback, comparing);

    LiveFolderComparisonOutcome outcome;
    outcome.old_folder_path = old_folder;
    outcome.new_folder_path = new_folder;
    outcome.comparison = compare_manifests(old_manifest, new_manifest);
    outcome.old_scan_issues = old_inventory.issues;
    outcome.new_scan_issues = new_inventory.issues;
    outcome.old_non_regular_paths = non_regular_paths(old_inventory);
    outcome.new_non_regular_paths = non_regular_paths(new_inventory);
    return outcome;
}

QString build_live_folder_comparison_summary_message(const LiveFolderComparisonOutcome& outcome,
                                                     const std::optional<CoverageLedger>& ledger) {
    const CheckCoverageDisplay display = build_live_compare_coverage_display(ledger);
    // The comparison summary is told the scans were clean only when neither Folder A nor Folder B
    // reported a scan issue.
    QStringList lines{
        u"Live Folder Comparison"_s,
        QString(),
        u"Folder A (earlier/original): "_s + outcome.old_folder_path,
        u"Folder B (newer/destination): "_s + outcome.new_folder_path,
        QString(),
        build_comparison_outcome_summary_message(outcome.comparison, outcome.old_scan_issues.empty() &&
                                                                         outcome.new_scan_issues.empty()),
        QString(),
        u"Coverage Evidence"_s,
        display.summary_text,
        display.exceptions_text,
        u"Coverage exception counts represent recorded evidence entries, not unique-file counts "
        u"or a partition of all files."_s};
    // The optional coverage texts are appended after the fixed lines, and only when present.
    if (display.workflow_note_text) {
        lines << *display.workflow_note_text;
    }
    if (display.warning_text) {
        lines << u"Coverage caveat near result: "_s + *display.warning_text << *display.warning_text;
    }
    if (display.details_note_text) {
        lines << *display.details_note_text;
    }
    if (!display.detail_rows.empty()) {
        lines << u"Coverage Exception Details"_s;
        // Each exception row adds two lines: one with the category, path and reason, then an
        // indented line with its technical evidence.
        for (const CheckCoverageDetailRow& row : display.detail_rows) {
            lines << u"- %1 | %2 | %3"_s.arg(row.category_label, row.relative_path, row.reason_text)
                  << u"  Technical evidence: "_s + row.evidence_text;
        }
    }
    return lines.join(u'\n');
}

} // namespace norvale
