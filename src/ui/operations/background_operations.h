#pragma once

#include "ui/operations/control_locks.h"
#include "ui/operations/operation_slot.h"
#include "ui/operations/worker_thread.h"
#include "ui/operations/workflow_progress_panel.h"
#include "workflows/worker_protocol.h"
#include "workflows/workflow_progress.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <array>
#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QAbstractButton;
class QScrollArea;
class QWidget;

namespace norvale {

class PageContext;

// The window's background operations: one slot per kind with its thread, worker, run numbers and parked
// outcome; the status line and progress of the workflow pages; the busy rule with its locked controls;
// cancellation; and the clean-up of a finished run. Lives on the GUI thread and holds no locks: workers
// reach it only through queued signals.
class BackgroundOperations final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackgroundOperations)

public:
    // Lives as long as the window of `context`, whose child it is, as is every run's thread.
    explicit BackgroundOperations(PageContext& context);
    ~BackgroundOperations() override;

    OperationSlot& slot(OperationKind kind) { return *m_slots[static_cast<std::size_t>(kind)]; }
    const OperationSlot& slot(OperationKind kind) const { return *m_slots[static_cast<std::size_t>(kind)]; }
    WorkflowProgressPanels& progress() { return m_progress; }
    const WorkflowProgressPanels& progress() const { return m_progress; }

    // The busy rule: the check, comparison, PDF or record thread runs, or the verification slot holds
    // a thread and an active run (or its thread runs).
    bool is_busy() const;
    // A starter may go on: not busy, and this slot has no thread waiting for its clean-up.
    bool can_start(OperationKind kind) const;
    // A verification, comparison, PDF or record export is in flight (until its clean-up): closing must
    // wait.
    bool background_operation_in_flight() const;
    // A check is in flight (until its clean-up): closing cancels it first.
    bool check_in_flight() const;

    // Steps 6 and 7 of a start: reset the progress, lock the window (the check lock for a check, the
    // other lock otherwise), set the initial status text and clear the slot's parked outcome and
    // cancel request.
    void prepare_start(OperationKind kind, const std::optional<QString>& initial_status = std::nullopt);

    // Steps 8 to 11: moves the worker onto a new thread (a child of the window), numbers the run and
    // starts it. `mode` is the run's workflow mode. Refused (nothing) while the slot still holds a thread.
    template <BackgroundWorker Worker>
    std::optional<quint64> start(OperationKind kind, std::unique_ptr<Worker> worker,
                                 OperationCallbacks<worker_result_t<Worker>> callbacks,
                                 const QString& mode = {});

    // The cancel action of the slot; false when the request is ignored.
    bool request_cancel(OperationKind kind);
    // The rule of the slot's "Cancel": a cancellable worker runs, no cancel was requested and no
    // terminal signal has been handled yet.
    bool can_cancel(OperationKind kind) const;
    // Close during a check: close the window after the clean-up, and cancel as "Cancel" does.
    void cancel_check_before_close();

    // Controls locked while an operation runs (see LockRule).
    void register_control(QWidget* control, LockRule rule) { m_locks.add(control, std::move(rule)); }
    void register_control(QAction* control, LockRule rule) { m_locks.add(control, std::move(rule)); }
    // A "Cancel" button of `kind`: pressing it cancels, and its enabled state follows `can_cancel`. One
    // button may serve several kinds: it is enabled while any of them can be cancelled.
    void register_cancel_control(OperationKind kind, QAbstractButton* button);
    // The Compare page's mode tabs: disabled by the verification, comparison and PDF lock, and otherwise
    // enabled only while nothing runs and the comparison slot holds no thread.
    void register_compare_mode_control(QWidget* tabs);

    void _set_running_state(bool running);
    void _set_background_operation_state(bool running);
    void _update_run_enabled();

    // Navigation: while nothing runs and no slot holds a thread, the progress follows the shown page.
    void follow_page(int page_index);
    static std::optional<QString> progress_owner_for_page(int page_index);
    static QString progress_owner_for(OperationKind kind);

    // Quits and waits for every running thread (asking cancellable workers to stop first), then
    // releases workers and threads. Runs when the window goes away; nothing reaches the pages afterwards.
    void shutdown();

private:
    enum class Signal { Started, Stage, Progress, Completed, Cancelled, Failed };

    struct CancelControl {
        OperationKind kind;
        QPointer<QAbstractButton> button;
    };

    void install_run(OperationKind kind, QThread* thread, QObject* worker,
                     std::function<void()> request_cancel, ErasedOperationCallbacks callbacks,
                     const QString& mode);
    void after_start(OperationKind kind, quint64 run_id);
    void refresh_cancel_controls();

    // Receivers: the run id was bound when the run's connections were made.
    bool admit(OperationKind kind, quint64 run_id, Signal signal);
    void on_started(OperationKind kind, quint64 run_id);
    void on_stage(OperationKind kind, quint64 run_id, const QString& message);
    void on_progress(OperationKind kind, quint64 run_id, const WorkflowProgress& payload);
    void on_completed(OperationKind kind, quint64 run_id, const std::any& result);
    void on_cancelled(OperationKind kind, quint64 run_id);
    void on_failed(OperationKind kind, quint64 run_id, const QString& message);
    void handle_cancelled(OperationSlot& slot, quint64 run_id);

    void on_thread_finished(OperationKind kind, QThread* thread);
    OperationOutcome take_outcome(OperationSlot& slot) const;
    void release(OperationSlot& slot);
    void _cleanup_worker();
    void _cleanup_manifest_worker();
    void _cleanup_compare_worker();
    void _cleanup_pdf_worker();
    void cleanup_record_worker();

    PageContext& m_context;
    QObject* m_thread_owner; // the window: every run's thread is its child
    std::array<std::unique_ptr<OperationSlot>, 5> m_slots;
    WorkflowProgressPanels m_progress;
    ControlLocks m_locks;
    std::vector<CancelControl> m_cancel_controls;
};

template <BackgroundWorker Worker>
std::optional<quint64> BackgroundOperations::start(OperationKind kind, std::unique_ptr<Worker> worker,
                                                   OperationCallbacks<worker_result_t<Worker>> callbacks,
                                                   const QString& mode) {
    using Result = worker_result_t<Worker>;
    if (!worker || slot(kind).holds_thread()) {
        return std::nullopt;
    }
    // The run id is known before the thread starts, so every receiver can be bound to it.
    const quint64 run = slot(kind).upcoming_run_id();
    WorkerReceivers<Result> receivers;
    receivers.started = [this, kind, run] {
        on_started(kind, run);
    };
    receivers.stage = [this, kind, run](const QString& message) {
        on_stage(kind, run, message);
    };
    receivers.progress = [this, kind, run](const WorkflowProgress& payload) {
        on_progress(kind, run, payload);
    };
    receivers.completed = [this, kind, run](const Result& result) {
        on_completed(kind, run, std::any(result));
    };
    receivers.cancelled = [this, kind, run] {
        on_cancelled(kind, run);
    };
    receivers.failed = [this, kind, run](const QString& message) {
        on_failed(kind, run, message);
    };
    receivers.thread_finished = [this, kind](QThread* finished) {
        on_thread_finished(kind, finished);
    };
    const WorkerThread<Worker> launched =
        prepare_worker_thread(m_thread_owner, this, std::move(worker),
                              to_string(kind) + QStringLiteral("Thread"), std::move(receivers));
    QThread* thread = launched.thread;
    Worker* raw = launched.worker;

    std::function<void()> cancel;
    if constexpr (requires { raw->request_cancel(); }) {
        cancel = [raw] {
            raw->request_cancel();
        };
    }
    install_run(kind, thread, raw, std::move(cancel), erase_result_type<Result>(std::move(callbacks)), mode);

    thread->start();
    after_start(kind, run);
    return run;
}

} // namespace norvale
