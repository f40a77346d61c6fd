#pragma once

#include "ui/compare/compare_worker_results.h"
#include "workflows/workflow_progress.h"

#include <QObject>
#include <QString>

namespace norvale {

// Compares two saved records off the GUI thread: create it without a parent, move it to a new thread
// and connect the thread's start to `run`. It emits `started`, stage and progress signals, then exactly
// one of `completed` or `failed`. It cannot be cancelled: reading two records is short.
class ManifestCompareWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManifestCompareWorker)

public:
    ManifestCompareWorker(QString old_manifest_path, QString new_manifest_path);

    void run();

signals:
    void started();
    void stage_changed(const QString& message);
    void progress_changed(const norvale::WorkflowProgress& payload);
    void completed(const norvale::CompareWorkerResultPtr& result);
    void failed(const QString& message);

private:
    CompareWorkerResultPtr execute();
    void send_progress(const WorkflowProgress& payload);
    void emit_completed(const CompareWorkerResultPtr& result);
    void emit_failed(const QString& message);

    QString m_old_manifest_path;
    QString m_new_manifest_path;
    bool m_terminal_emitted = false;
    WorkflowProgressFilter m_progress_filter;
};

} // namespace norvale
