/*
 * Builds the five callbacks a worker reports through for one run; each captures this relay and
 * `run_number` and re-emits the matching relay signal with that number first, so the receiving
 * dialog can compare it with its current run.
 */
#include "ui/profiles/editor/profile_test_relay.h"

namespace norvale {

WorkerReceivers<AuditWorkerResultPtr> ProfileTestRelay::receivers_for(quint64 run_number) {
    WorkerReceivers<AuditWorkerResultPtr> receivers;
    receivers.stage = [this, run_number](const QString& message) {
        emit stage_changed(run_number, message);
    };
    receivers.progress = [this, run_number](const WorkflowProgress& payload) {
        emit progress_changed(run_number, payload);
    };
    receivers.completed = [this, run_number](const AuditWorkerResultPtr& result) {
        emit completed(run_number, result);
    };
    receivers.cancelled = [this, run_number] {
        emit cancelled(run_number);
    };
    receivers.failed = [this, run_number](const QString& message) {
        emit failed(run_number, message);
    };
    return receivers;
}

} // namespace norvale
