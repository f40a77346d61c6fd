#pragma once

#include "workflows/audit_worker_result.h"
#include "workflows/workflow_progress.h"

#include <QObject>
#include <QString>

namespace norvale {

class AuditWorker;

// Passes a test worker's signals on to the GUI thread, each tagged with the run number it was attached
// under, so the receiver can drop signals of a run it has already given up on.
class ProfileTestRelay final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileTestRelay)

public:
    explicit ProfileTestRelay(QObject* parent = nullptr)
        : QObject(parent) {}

    // Connects the worker's five progress and terminal signals; the relay must live on the GUI thread.
    void attach(AuditWorker* worker, quint64 run_number);

signals:
    void stage_changed(quint64 run_number, const QString& message);
    void progress_changed(quint64 run_number, const norvale::WorkflowProgress& payload);
    void completed(quint64 run_number, const norvale::AuditWorkerResultPtr& result);
    void cancelled(quint64 run_number);
    void failed(quint64 run_number, const QString& message);
};

} // namespace norvale
