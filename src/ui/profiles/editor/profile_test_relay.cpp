#include "ui/profiles/editor/profile_test_relay.h"

#include "workflows/audit_worker.h"

namespace norvale {

void ProfileTestRelay::attach(AuditWorker* worker, quint64 run_number) {
    // The relay is the context object, so each lambda runs on the relay's (GUI) thread.
    connect(worker, &AuditWorker::stage_changed, this,
            [this, run_number](const QString& message) { emit stage_changed(run_number, message); });
    connect(
        worker, &AuditWorker::progress_changed, this,
        [this, run_number](const WorkflowProgress& payload) { emit progress_changed(run_number, payload); });
    connect(worker, &AuditWorker::completed, this,
            [this, run_number](const AuditWorkerResultPtr& result) { emit completed(run_number, result); });
    connect(worker, &AuditWorker::cancelled, this, [this, run_number] { emit cancelled(run_number); });
    connect(worker, &AuditWorker::failed, this,
            [this, run_number](const QString& message) { emit failed(run_number, message); });
}

} // namespace norvale
