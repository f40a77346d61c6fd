#pragma once

#include "ui/compare/compare_worker_results.h"
#include "workflows/workflow_progress.h"

#include <QObject>
#include <QString>

#include <atomic>

namespace norvale {

// Scans, hashes and compares two live folders off the GUI thread: create it without a parent, move it
// to a new thread and connect the thread's start to `run`. It emits `started`, stage and progress
// signals, then exactly one of `completed`, `cancelled` or `failed`.
class LiveFolderCompareWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LiveFolderCompareWorker)

public:
    LiveFolderCompareWorker(QString old_folder_path, QString new_folder_path);

    void run();

    // Callable from any thread; takes effect at the next file or hashing chunk.
    void request_cancel() noexcept;
    bool is_cancelled() const noexcept;

signals:
    void started();
    void stage_changed(const QString& message);
    void progress_changed(const norvale::WorkflowProgress& payload);
    void completed(const norvale::LiveCompareWorkerResultPtr& result);
    void cancelled();
    void failed(const QString& message);

private:
    void send_progress(const WorkflowProgress& payload);
    void emit_completed(const LiveCompareWorkerResultPtr& result);
    void emit_cancelled();
    void emit_failed(const QString& message);

    QString m_old_folder_path;
    QString m_new_folder_path;
    std::atomic<bool> m_cancel_requested{false};
    bool m_terminal_emitted = false;
    WorkflowProgressFilter m_progress_filter;
};

} // namespace norvale
