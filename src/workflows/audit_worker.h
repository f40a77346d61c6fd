#pragma once

#include "profiles/profile_model.h"
#include "support/error.h"
#include "workflows/audit_worker_result.h"
#include "workflows/worker_protocol.h"
#include "workflows/workflow_progress.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <optional>

namespace norvale {

// A worker created with both or neither of a profile path and an in-memory profile.
class AuditWorkerArgumentError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("AuditWorkerArgumentError"); }
};

// Registers the types that cross threads in workflow signals; safe to call repeatedly.
void register_workflow_metatypes();

// One check, run off the GUI thread: create it without a parent, move it to a new thread and
// connect the thread's start to `run`. It emits `started`, then stage and progress signals, then
// exactly one of `completed`, `cancelled` or `failed`, chosen by a WorkerTerminal, and does nothing
// more afterwards.
class AuditWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuditWorker)

public:
    AuditWorker(QString package_path, QString profile_path);
    AuditWorker(QString package_path, PackageProfile profile);
    // Exactly one of the two must be given; throws AuditWorkerArgumentError otherwise.
    AuditWorker(QString package_path, std::optional<QString> profile_path,
                std::optional<PackageProfile> profile);

    // Runs the whole check on the calling (worker) thread. Once only.
    void run();

    // Callable from any thread; takes effect at the next cancellation point or hashing chunk. False
    // when the run has already chosen its terminal signal.
    bool request_cancel();
    bool is_cancelled() const noexcept;

signals:
    void started();
    void stage_changed(const QString& message);
    void progress_changed(const norvale::WorkflowProgress& payload);
    void completed(const norvale::AuditWorkerResultPtr& result);
    void cancelled();
    void failed(const QString& message);

private:
    AuditWorkerResultPtr execute();
    void cancellation_point() const;
    void enter_stage(const QString& name, const QString& message);
    void send_progress(WorkflowProgress payload);
    qint64 elapsed_ms() const;

    void finish(WorkerTerminal::End wanted, const AuditWorkerResultPtr& result = {},
                const QString& message = {});

    QString m_package_path;
    std::optional<QString> m_profile_path;
    std::optional<PackageProfile> m_profile;

    WorkerTerminal m_terminal;
    bool m_ran = false;
    QElapsedTimer m_clock;
    QString m_stage = QStringLiteral("not_started");
    WorkflowProgressFilter m_progress_filter;
};

} // namespace norvale
