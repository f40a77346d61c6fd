#pragma once

#include "ui/operations/worker_thread.h"
#include "workflows/audit_worker_result.h"
#include "workflows/workflow_progress.h"

#include <QObject>
#include <QString>

namespace norvale {

// A test run's reports on the GUI thread, each tagged with the run number it was started under, so the
// dialog can drop reports of a run it has already given up on.
class ProfileTestRelay final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileTestRelay)

public:
    explicit ProfileTestRelay(QObject* parent = nullptr)
        : QObject(parent) {}

    // Receivers of a worker started under `run_number` that emit this relay's signals.
    WorkerReceivers<AuditWorkerResultPtr> receivers_for(quint64 run_number);

signals:
    void stage_changed(quint64 run_number, const QString& message);
    void progress_changed(quint64 run_number, const norvale::WorkflowProgress& payload);
    void completed(quint64 run_number, const norvale::AuditWorkerResultPtr& result);
    void cancelled(quint64 run_number);
    void failed(quint64 run_number, const QString& message);
};

} // namespace norvale
