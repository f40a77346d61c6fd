#pragma once

#include "workflows/compare_worker_results.h"
#include "workflows/worker_protocol.h"
#include "workflows/workflow_progress.h"

#include <QObject>
#include <QString>

namespace norvale {

// Scans, hashes and compares two live folders off the GUI thread: create it without a parent, move it
// to a new thread and connect the thread's start to `run`. It emits `started`, stage and progress
// signals, then exactly one of `completed`, `cancelled` or `failed`, chosen by a WorkerTerminal.
class LiveFolderCompareWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LiveFolderCompareWorker)

public:
    LiveFolderCompareWorker(QString old_folder_path, QString new_folder_path,
                            ResultTable table = ResultTable::Build);

    void run();

    // Callable from any thread; takes effect at the next file or hashing chunk. False when the run has
    // already chosen its terminal signal.
    bool request_cancel();
    bool is_cancelled() const noexcept;

signals:
    void started();
    void stage_changed(const QString& message);
    void progress_changed(const norvale::WorkflowProgress& payload);
    void completed(const norvale::LiveCompareWorkerResultPtr& result);
    void cancelled();
    void failed(const QString& message);

private:
    LiveCompareWorkerResultPtr execute();
    void send_progress(const WorkflowProgress& payload);

    QString m_old_folder_path;
    QString m_new_folder_path;
    ResultTable m_table;
    WorkerTerminal m_terminal;
    WorkflowProgressFilter m_progress_filter;
};

} // namespace norvale
