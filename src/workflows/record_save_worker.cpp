/*
 * Hashes a scanned inventory into a Sha256Manifest and, when a destination is given, saves it. The
 * worker reports its progress through signals. run lets the worker run once, then hands execute
 * and the completed, cancelled and failed emitters to run_to_end. execute checks for cancellation
 * between stages and passes hashing progress through a filter. It stages the file inside an
 * ExportBatch, and moves it into place only after m_terminal accepts entry into the commit phase.
 * m_terminal is the state that request_cancel and the running work share.
 */
#include "workflows/record_save_worker.h"

#include "integrity/export_write.h"
#include "integrity/manifest_format.h"
#include "integrity/manifest_generation.h"
#include "workflows/audit_worker.h"

#include <QElapsedTimer>

#include <algorithm>
#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

const QString CANCELLED_MESSAGE = u"Manifest generation cancelled."_s;

void register_record_metatypes() {
    // call_once registers the pointer type once per process, even when many workers are
    // constructed.
    static std::once_flag once;
    std::call_once(once, [] { qRegisterMetaType<norvale::RecordSaveResultPtr>(); });
    register_workflow_metatypes();
}

} // namespace

WorkflowProgress record_hashing_progress(qint64 hashed_files, qint64 total_files, qint64 hashed_bytes,
                                         qint64 total_bytes) {
    // Maps counts to a determinate payload; for example, 3 of 10 files gives current 3, total 10
    // and the detail "...: 3/10".
    return WorkflowProgress{
        .stage_key = u"hash_record"_s,
        .stage_label = u"Hashing files"_s,
        .detail = u"Hashing files for the saved record: %1/%2"_s.arg(hashed_files).arg(total_files),
        .determinate = true,
        .current = hashed_files,
        .total = total_files,
        .bytes_done = hashed_bytes,
        .bytes_total = total_bytes,
    };
}

RecordSaveWorker::RecordSaveWorker(std::shared_ptr<const ScanInventory> inventory, QString package_name,
                                   std::optional<RecordDestination> destination)
    : m_inventory(std::move(inventory))
    , m_package_name(std::move(package_name))
    , m_destination(std::move(destination)) {
    register_record_metatypes();
}

bool RecordSaveWorker::request_cancel() {
    // The request only sets state in m_terminal; the run notices it at the next cancellation point
    // or through the callback polled during hashing.
    return m_terminal.request_cancel();
}

void RecordSaveWorker::cancellation_point() const {
    if (m_terminal.cancel_requested()) {
        throw ManifestCancelledError(CANCELLED_MESSAGE);
    }
}

void RecordSaveWorker::send_progress(WorkflowProgress payload) {
    // The filter may drop a payload, and only admitted payloads are emitted.
    if (const auto admitted = m_progress_filter.admit(std::move(payload))) {
        emit progress_changed(*admitted);
    }
}

void RecordSaveWorker::run() {
    // exchange sets the flag and returns its old value, so a second call returns before emitting
    // started.
    if (std::exchange(m_ran, true)) {
        return;
    }
    emit started();
    run_to_end(
        m_terminal, [this] { return execute(); }, u"Unexpected error while saving the record."_s,
        [this](const RecordSaveResultPtr& result) { emit completed(result); }, [this] { emit cancelled(); },
        [this](const QString& message) { emit failed(message); });
}

RecordSaveResultPtr RecordSaveWorker::execute() {
    QElapsedTimer clock;
    clock.start();
    if (!m_inventory) {
        throw ManifestGenerationError(u"No scanned folder is available to record."_s);
    }
    cancellation_point();
    emit stage_changed(u"Hashing files for the saved record..."_s);
    const auto on_progress = [this](const ManifestProgressSnapshot& snapshot) {
        send_progress(record_hashing_progress(snapshot.hashed_files, snapshot.total_files,
                                              snapshot.hashed_bytes, snapshot.total_bytes));
    };
    auto record = std::make_shared<const Sha256Manifest>(build_manifest(
        *m_inventory, m_package_name, [this] { return m_terminal.cancel_requested(); },
        DEFAULT_HASH_CHUNK_SIZE, on_progress));
    // This second check catches a cancel that arrived after hashing finished, before anything is
    // written.
    cancellation_point();

    auto result = std::make_shared<RecordSaveResult>();
    result->record = record;
    if (m_destination) {
        emit stage_changed(u"Writing the saved record..."_s);
        send_progress(indeterminate_progress(u"write_record"_s, u"Writing saved record"_s,
                                             u"Writing the saved record..."_s));
        // Staged in full first; only a run that can no longer be cancelled moves it into place.
        ExportBatch batch;
        {
            // While the scope is alive, the writes done by save_manifest are staged in the batch
            // instead of being placed at the destination.
            const ExportBatch::Scope scope(batch);
            save_manifest(*record, m_destination->path, m_destination->overwrite,
                          m_destination->protected_root);
        }
        if (!m_terminal.enter_commit()) {
            throw ManifestCancelledError(CANCELLED_MESSAGE); // the staged file goes with the batch
        }
        try {
            batch.commit();
        } catch (const ExportWriteError& error) {
            // A commit failure is rethrown as ManifestIOError with the same message.
            throw ManifestIOError(error.message());
        }
        result->saved_path = m_destination->path;
    }
    // The elapsed time is clamped at zero, so the result never carries a negative duration.
    result->elapsed_ms = std::max<qint64>(clock.elapsed(), 0);
    return result;
}

} // namespace norvale
