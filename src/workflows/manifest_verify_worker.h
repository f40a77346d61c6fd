#pragma once

#include "core/coverage_ledger.h"
#include "integrity/manifest_verification.h"
#include "workflows/worker_protocol.h"
#include "workflows/workflow_progress.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace norvale {

// What one verification hands from the worker to the Verify page. Immutable value.
struct ManifestWorkerResult {
    QString package_root;  // absolute and resolved; need not exist any more
    QString manifest_path; // the saved record or checksum list (verification.source says which), resolved
    ManifestVerificationResult verification;
    qint64 elapsed_ms = 0;
    qint64 load_manifest_elapsed_ms = 0;
    qint64 verify_manifest_elapsed_ms = 0;
    std::optional<CoverageLedger> coverage_ledger = std::nullopt; // workflow context "verify"
};

using ManifestWorkerResultPtr = std::shared_ptr<const ManifestWorkerResult>;

// A checksum list to verify against, and the algorithm the user chose for it (absent: the list's own,
// see load_checksum_list).
struct ChecksumListInput {
    QString path;
    std::optional<ChecksumAlgorithm> algorithm = std::nullopt;
};

// One verification of a folder against a saved record or a checksum list, run off the GUI thread:
// create it without a parent, move it to a new thread and connect the thread's start to `run`. It
// emits `started`, stage and progress signals, then exactly one of `completed`, `cancelled` or
// `failed` (a refused checksum list fails with the reader's message, naming the line).
// Its end is chosen by a WorkerTerminal.
class ManifestVerifyWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManifestVerifyWorker)

public:
    ManifestVerifyWorker(QString package_root, QString manifest_path);
    ManifestVerifyWorker(QString package_root, ChecksumListInput checksum_list);

    // Runs the whole verification on the calling (worker) thread. Once only.
    void run();

    // Callable from any thread. False when the run has already chosen its terminal signal.
    bool request_cancel();

signals:
    void started();
    void stage_changed(const QString& message);
    void progress_changed(const norvale::WorkflowProgress& payload);
    void completed(const norvale::ManifestWorkerResultPtr& result);
    void cancelled();
    void failed(const QString& message);

private:
    ManifestWorkerResultPtr execute();
    void cancellation_point() const;
    void send_progress(WorkflowProgress payload);

    QString m_package_root;
    QString m_manifest_path; // or the checksum list's
    std::optional<ChecksumListInput> m_checksum_list;
    WorkerTerminal m_terminal;
    bool m_ran = false;
    WorkflowProgressFilter m_progress_filter;
};

} // namespace norvale

Q_DECLARE_METATYPE(norvale::ManifestWorkerResultPtr)
