/*
 * Runs a live comparison of two folders on a worker thread and hands back a shared result. run
 * emits started, then passes execute, a fallback error text and the completed, cancelled and
 * failed emitters to run_to_end with m_terminal, the same object request_cancel and is_cancelled
 * use. execute checks both folders and polls the cancel flag before and after
 * run_live_folder_compare. It also forwards that call's stage messages and progress snapshots as
 * signals. Every progress payload goes through send_progress, so m_progress_filter decides which
 * ones reach listeners.
 */
#include "workflows/live_folder_compare_worker.h"

#include "integrity/manifest_model.h"
#include "workflows/compare_service.h"
#include "workflows/comparison_coverage.h"
#include "workflows/live_folder_compare.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <exception>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

const QString CANCELLED_MESSAGE = u"Live folder comparison cancelled."_s;

} // namespace

LiveFolderCompareWorker::LiveFolderCompareWorker(QString old_folder_path, QString new_folder_path,
                                                 ResultTable table)
    : m_old_folder_path(std::move(old_folder_path))
    , m_new_folder_path(std::move(new_folder_path))
    , m_table(table) {
    register_compare_worker_metatypes();
}

bool LiveFolderCompareWorker::request_cancel() {
    return m_terminal.request_cancel();
}

bool LiveFolderCompareWorker::is_cancelled() const noexcept {
    return m_terminal.cancel_requested();
}

void LiveFolderCompareWorker::run() {
    emit started();
    run_to_end(
        m_terminal, [this] { return execute(); }, u"Unexpected error while comparing live folders."_s,
        [this](const LiveCompareWorkerResultPtr& result) { emit completed(result); },
        [this] { emit cancelled(); }, [this](const QString& message) { emit failed(message); });
}

LiveCompareWorkerResultPtr LiveFolderCompareWorker::execute() {
    QElapsedTimer clock;
    clock.start();
    if (!QFileInfo(m_old_folder_path).isDir()) {
        throw Error(u"Selected Folder A is missing or not a directory."_s);
    }
    if (!QFileInfo(m_new_folder_path).isDir()) {
        throw Error(u"Selected Folder B is missing or not a directory."_s);
    }
    // A cancel requested before work begins ends the run as cancelled before the folder scan
    // starts.
    if (is_cancelled()) {
        throw ManifestCancelledError(CANCELLED_MESSAGE);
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
    // The ledger is taken from outcome while it is still intact, because outcome is moved into the
    // result further down.
    result->coverage_ledger = ledger_from_live_compare_outcome(outcome);
    // A cancel that arrived during the scan throws away the finished outcome here instead of
    // completing.
    if (is_cancelled()) {
        throw ManifestCancelledError(CANCELLED_MESSAGE);
    }
    send_progress(indeterminate_progress(u"prepare_results"_s, u"Preparing results"_s,
                                         u"Preparing live comparison result..."_s));
    // The paths are copied out of outcome before the move on the next line.
    result->old_folder_path = outcome.old_folder_path;
    result->new_folder_path = outcome.new_folder_path;
    result->outcome = std::move(outcome);
    if (m_table == ResultTable::Build) {
        // Rows are built from the moved copy inside result; for any other ResultTable value
        // table_rows is left as constructed.
        result->table_rows = build_comparison_rows(result->outcome.comparison);
    }
    // Clamped so the reported time is never negative.
    result->elapsed_ms = std::max<qint64>(0, clock.elapsed());
    return result;
}

void LiveFolderCompareWorker::send_progress(const WorkflowProgress& payload) {
    // Only payloads the filter admits are emitted, and in the form it returns.
    if (const auto admitted = m_progress_filter.admit(payload)) {
        emit progress_changed(*admitted);
    }
}

} // namespace norvale
