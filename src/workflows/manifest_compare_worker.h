#pragma once

#include "workflows/compare_worker_results.h"
#include "workflows/worker_protocol.h"
#include "workflows/workflow_progress.h"

#include <QObject>
#include <QString>

namespace norvale {

// Compares two saved records off the GUI thread: create it without a parent, move it to a new thread
// and connect the thread's start to `run`. It emits `started`, stage and progress signals, then exactly
// one of `completed` or `failed`, chosen by a WorkerTerminal. It cannot be cancelled: reading two
// records is short.
class ManifestCompareWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManifestCompareWorker)

public:
    ManifestCompareWorker(QString old_manifest_path, QString new_manifest_path,
                          ResultTable table = ResultTable::Build);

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

    QString m_old_manifest_path;
    QString m_new_manifest_path;
    ResultTable m_table;
    WorkerTerminal m_terminal;
    WorkflowProgressFilter m_progress_filter;
};

} // namespace norvale
