/*
 * Runs a live two-folder comparison on a worker thread and reports it through signals. run checks
 * both folders, then hands run_live_folder_compare three callbacks: a cancellation poll, stage
 * messages and progress snapshots. It packs the outcome, coverage ledger and table rows into a
 * shared result. Every exit goes through one of the emit_ helpers, which share m_terminal_emitted,
 * so only the first terminal signal is sent. Progress passes through m_progress_filter before it
 * is emitted.
 */
#include "ui/compare/live_folder_compare_worker.h"

#include "integrity/manifest_model.h"
#include "workflows/compare_service.h"
#include "workflows/comparison_coverage.h"
#include "workflows/live_folder_compare.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <exception>

using namespace Qt::StringLiterals;

namespace norvale {

LiveFolderCompareWorker::LiveFolderCompareWorker(QString old_folder_path, QString new_folder_path)
    : m_old_folder_path(std::move(old_folder_path))
    , m_new_folder_path(std::move(new_folder_path)) {
    // This runs in the constructor, before the worker is moved to its thread and before any signal
    // is queued.
    register_compare_worker_metatypes();
}

void LiveFolderCompareWorker::request_cancel() noexcept {
    m_cancel_requested.store(true);
}

bool LiveFolderCompareWorker::is_cancelled() const noexcept {
    return m_cancel_requested.load();
}

void LiveFolderCompareWorker::run() {
    QElapsedTimer clock;
    clock.start();
    emit started();
    try {
        if (!QFileInfo(m_old_folder_path).isDir()) {
            emit_failed(u"Selected Folder A is missing or not a directory."_s);
            return;
        }
        if (!QFileInfo(m_new_folder_path).isDir()) {
            emit_failed(u"Selected Folder B is missing or not a directory."_s);
            return;
        }
        // Checked once before the expensive scan, so a cancel requested right after start skips
        // discovery entirely.
        if (is_cancelled()) {
            emit_cancelled();
            return;
        }
        send_progress(indeterminate_progress(u"discover_files"_s, u"Discovering files"_s,
                                             u"Discovering files in Folder A and Folder B..."_s));
        LiveFolderComparisonOutcome outcome = run_live_folder_compare(
            m_old_folder_path, m_new_folder_path, [this] { return is_cancelled(); },
            [this](const QString& message) { emit stage_changed(message); },
            [this](const LiveCompareProgressSnapshot& snapshot) {
                send_progress(live_compare_progress_payload(snapshot));
            });
        auto result = std::make_shared<LiveCompareWorkerResult>();
        // The ledger is built before the second cancellation check, so a cancel during the scan
        // still discards it together with the outcome.
        result->coverage_ledger = ledger_from_live_compare_outcome(outcome);
        if (is_cancelled()) {
            emit_cancelled();
            return;
        }
        send_progress(indeterminate_progress(u"prepare_results"_s, u"Preparing results"_s,
                                             u"Preparing live comparison result..."_s));
        // The paths are copied before outcome is moved into the result; table_rows is then built
        // from the moved-to copy.
        result->old_folder_path = outcome.old_folder_path;
        result->new_folder_path = outcome.new_folder_path;
        result->outcome = std::move(outcome);
        result->table_rows = build_comparison_rows(result->outcome.comparison);
        // Clamped so elapsed_ms is never negative.
        result->elapsed_ms = std::max<qint64>(0, clock.elapsed());
        emit_completed(result);
    } catch (const ManifestCancelledError&) {
        emit_cancelled();
    } catch (const Error& error) {
        emit_failed(error.message());
    } catch (const std::exception& error) {
        emit_failed(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        emit_failed(u"Unexpected error while comparing live folders."_s);
    }
}

void LiveFolderCompareWorker::send_progress(const WorkflowProgress& payload) {
    if (const auto admitted = m_progress_filter.admit(payload)) {
        emit progress_changed(*admitted);
    }
}

void LiveFolderCompareWorker::emit_completed(const LiveCompareWorkerResultPtr& result) {
    // std::exchange sets the flag and returns its old value, so any terminal call after the first
    // emits nothing.
    if (!std::exchange(m_terminal_emitted, true)) {
        emit completed(result);
    }
}

void LiveFolderCompareWorker::emit_cancelled() {
    if (!std::exchange(m_terminal_emitted, true)) {
        emit cancelled();
    }
}

void LiveFolderCompareWorker::emit_failed(const QString& message) {
    if (!std::exchange(m_terminal_emitted, true)) {
        emit failed(message);
    }
}

} // namespace norvale
