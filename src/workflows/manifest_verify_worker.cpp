/*
 * Verifies a package folder against either a saved record or a checksum list on a worker thread.
 * Which input applies is fixed at construction by whether m_checksum_list is set. execute branches
 * on that throughout: for the loader, the verifier, the messages and the progress ids. run refuses
 * a second call, then passes execute and the completed, cancelled and failed emitters to
 * run_to_end with m_terminal. Cancellation is read from m_terminal in two places:
 * cancellation_point throws ManifestCancelledError between steps, and the CancelCheck given to the
 * verifier polls it. Progress payloads pass through m_progress_filter before they are emitted.
 */
#include "workflows/manifest_verify_worker.h"

#include "integrity/manifest_format.h"
#include "integrity/manifest_model.h"
#include "support/path_resolution.h"
#include "workflows/audit_worker.h"
#include "workflows/file_kind.h"
#include "workflows/verification_coverage.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

const QString CANCELLED_MESSAGE = u"Verification cancelled."_s;

qint64 whole_ms(const QElapsedTimer& clock) {
    return std::max<qint64>(clock.elapsed(), 0);
}

// The result pointer type is registered only once per process, while register_workflow_metatypes
// is called on every construction.
void register_verify_metatypes() {
    static std::once_flag once;
    std::call_once(once, [] { qRegisterMetaType<norvale::ManifestWorkerResultPtr>(); });
    register_workflow_metatypes();
}

} // namespace

ManifestVerifyWorker::ManifestVerifyWorker(QString package_root, QString manifest_path)
    : m_package_root(std::move(package_root))
    , m_manifest_path(std::move(manifest_path)) {
    register_verify_metatypes();
}

// Members initialise in declaration order, so m_manifest_path copies checksum_list.path before
// m_checksum_list moves the input away.
ManifestVerifyWorker::ManifestVerifyWorker(QString package_root, ChecksumListInput checksum_list)
    : m_package_root(std::move(package_root))
    , m_manifest_path(checksum_list.path)
    , m_checksum_list(std::move(checksum_list)) {
    register_verify_metatypes();
}

bool ManifestVerifyWorker::request_cancel() {
    return m_terminal.request_cancel();
}

void ManifestVerifyWorker::cancellation_point() const {
    if (m_terminal.cancel_requested()) {
        throw ManifestCancelledError(CANCELLED_MESSAGE);
    }
}

void ManifestVerifyWorker::send_progress(WorkflowProgress payload) {
    if (const auto admitted = m_progress_filter.admit(std::move(payload))) {
        emit progress_changed(*admitted);
    }
}

void ManifestVerifyWorker::run() {
    // The first call sets m_ran and proceeds; any later call returns at once without emitting
    // anything.
    if (std::exchange(m_ran, true)) {
        return;
    }
    emit started();
    run_to_end(
        m_terminal, [this] { return execute(); }, u"Unexpected verification error."_s,
        [this](const ManifestWorkerResultPtr& result) { emit completed(result); },
        [this] { emit cancelled(); }, [this](const QString& message) { emit failed(message); });
}

ManifestWorkerResultPtr ManifestVerifyWorker::execute() {
    QElapsedTimer whole;
    whole.start();
    // A cancel requested before the run ends it as cancelled before any file system check.
    cancellation_point();
    if (!QFileInfo(m_package_root).isDir()) {
        throw Error(u"Selected package folder is missing or not a directory."_s);
    }
    const bool list = m_checksum_list.has_value();
    // The error text names the kind of input that was expected.
    if (!QFileInfo(m_manifest_path).isFile()) {
        throw Error(list ? u"Selected checksum list is missing or not a file."_s
                         : u"Selected saved record is missing or not a file."_s);
    }

    emit stage_changed(list ? u"Loading checksum list..."_s : u"Loading saved record..."_s);
    send_progress(list ? indeterminate_progress(u"load_checksum_list"_s, u"Loading checksum list"_s,
                                                u"Loading checksum list..."_s)
                       : indeterminate_progress(u"load_saved_record"_s, u"Loading saved record"_s,
                                                u"Loading saved record..."_s));
    QElapsedTimer load_clock;
    load_clock.start();
    // Only one of these is filled, matching list, and the verify call below dereferences only that
    // one.
    std::optional<Sha256Manifest> manifest;
    std::optional<ChecksumList> checksums;
    if (list) {
        checksums = load_checksum_list(m_manifest_path, m_checksum_list->algorithm);
    } else {
        manifest = load_saved_record_file(m_manifest_path);
    }
    const qint64 load_ms = whole_ms(load_clock);
    // A cancel requested while loading is acted on here, before verification starts.
    cancellation_point();

    emit stage_changed(u"Verifying file fingerprints..."_s);
    send_progress(indeterminate_progress(u"discover_destination"_s, u"Discovering destination"_s,
                                         u"Discovering destination files..."_s));
    const QString entries_label = list ? u"Checking checksum list"_s : u"Checking saved record"_s;
    const QString entries_text =
        list ? u"Checking checksum list entries: %1/%2 | inventoried files: %3 | scan issues: %4"_s
             : u"Checking saved record entries: %1/%2 | inventoried files: %3 | scan issues: %4"_s;
    // Captures list and the two texts by reference, so it must not be kept beyond this call to
    // execute.
    const auto on_progress = [&, this](const VerificationProgressSnapshot& snapshot) {
        // A snapshot with hash targets reports the hashing phase with file counts and byte totals;
        // any other snapshot reports the entry check. For example, 3 of 10 targets processed with
        // 12 inventoried and 2 hashed reads "Hashing destination files: 3/10 | inventoried files:
        // 12 | hashed successfully: 2".
        if (snapshot.hash_target_total > 0) {
            send_progress(WorkflowProgress{
                u"hash_destination"_s, u"Hashing destination files"_s,
                u"Hashing destination files: %1/%2 | inventoried files: %3 | hashed successfully: %4"_s
                    .arg(snapshot.hash_target_processed)
                    .arg(snapshot.hash_target_total)
                    .arg(snapshot.actual_file_count)
                    .arg(snapshot.hashed_file_count),
                true, snapshot.hash_target_processed, snapshot.hash_target_total, snapshot.bytes_done,
                snapshot.hash_target_bytes});
            return;
        }
        // The flag passed is snapshot.total_manifest_entries > 0, so a 0/0 entry count is flagged
        // false.
        send_progress(WorkflowProgress{
            list ? u"check_checksum_list"_s : u"check_saved_record"_s, entries_label,
            QString(entries_text)
                .arg(snapshot.entries_checked)
                .arg(snapshot.total_manifest_entries)
                .arg(snapshot.actual_file_count)
                .arg(snapshot.scan_issue_count),
            snapshot.total_manifest_entries > 0, snapshot.entries_checked, snapshot.total_manifest_entries});
    };
    QElapsedTimer verify_clock;
    verify_clock.start();
    // The verifier polls the same terminal that request_cancel sets.
    const CancelCheck cancel_check = [this] {
        return m_terminal.cancel_requested();
    };
    ManifestVerificationResult verification =
        list ? verify_checksum_list(m_package_root, *checksums, m_manifest_path, cancel_check,
                                    DEFAULT_HASH_CHUNK_SIZE, on_progress)
             : verify_manifest(m_package_root, *manifest, cancel_check, DEFAULT_HASH_CHUNK_SIZE, on_progress);
    const qint64 verify_ms = whole_ms(verify_clock);
    // A cancel that arrives during verification discards the verification here, even when the
    // verifier returned a full result.
    cancellation_point();
    // Built before the result object and moved into it, under the verify workflow context.
    CoverageLedger ledger = ledger_from_verification_result(verification, VERIFY_WORKFLOW_CONTEXT);

    send_progress(indeterminate_progress(u"prepare_results"_s, u"Preparing results"_s,
                                         u"Preparing verification result..."_s));
    auto result = std::make_shared<ManifestWorkerResult>();
    // The stored paths are resolved forms of the inputs, taken after verification has finished.
    result->package_root = resolved_user_path(m_package_root);
    result->manifest_path = resolved_user_path(m_manifest_path);
    result->verification = std::move(verification);
    result->load_manifest_elapsed_ms = load_ms;
    result->verify_manifest_elapsed_ms = verify_ms;
    result->coverage_ledger = std::move(ledger);
    // whole started before the first cancellation point, so elapsed_ms covers the checks, loading,
    // verification and result assembly.
    result->elapsed_ms = whole_ms(whole);
    return result;
}

} // namespace norvale
