#pragma once

#include "workflows/workflow_progress.h"

#include <QPointer>
#include <QString>
#include <QThread>

#include <any>
#include <functional>
#include <optional>

namespace norvale {

// The kinds of background operation the window runs; both comparisons share one slot. A record export
// hashes a check's folder into a saved record and writes it.
enum class OperationKind { Check, Verification, Comparison, PdfExport, RecordExport };
// "check", "verification", "comparison", "pdf_export", "record_export"
QString to_string(OperationKind kind);

enum class TerminalState { Unknown, Completed, Cancelled, Failed };
QString to_string(TerminalState state); // "unknown", "completed", "cancelled", "failed"

// The terminal signal handled so far for one run.
struct TerminalRecord {
    std::optional<quint64> run_id;
    TerminalState state = TerminalState::Unknown;
};

// What a finished run leaves for its page's clean-up step: the parked result, error or cancelled mark
// (verification and comparison; the destination for a PDF export) and how the run ended.
struct OperationOutcome {
    quint64 run_id = 0;
    QString mode; // the workflow mode of the run ("verify", "live", ...)
    TerminalState terminal_state = TerminalState::Unknown; // the terminal signal handled, if any
    bool cancel_requested = false;
    bool cancelled_mark = false;
    std::any result;              // the worker's result record, when one was parked
    std::optional<QString> error; // the parked error text

    bool was_cancelled() const { return cancel_requested || cancelled_mark; }
    bool has_result() const { return result.has_value(); }
    template <class Result> const Result* result_as() const { return std::any_cast<Result>(&result); }
};

// A page's reactions to one run. Every callback runs on the GUI thread and only for signals of the
// run it was given with; unset ones are skipped, except that a stage message becomes the status text
// and a progress payload goes to the progress panel when the page leaves those two unset.
template <class Result> struct OperationCallbacks {
    std::function<void()> started;
    std::function<void(const QString& message)> stage_changed;
    std::function<void(const WorkflowProgress& payload)> progress_changed;
    // Check: the page's whole terminal handling (it unlocks the window). Verification and comparison:
    // called after the outcome was parked, for the interim status text and the log line.
    std::function<void(const Result& result)> completed;
    std::function<void()> cancelled;
    std::function<void(const QString& message)> failed;
    // The page's own steps of an accepted cancel request, before the worker is told.
    std::function<void()> cancel_requested;
    // The clean-up, once the thread has finished and the window was unlocked; deferred pages show
    // the parked outcome here.
    std::function<void(const OperationOutcome& outcome)> finished;
};

// The same callbacks with the result type erased, as a slot keeps them for its active run.
struct ErasedOperationCallbacks {
    std::function<void()> started;
    std::function<void(const QString&)> stage_changed;
    std::function<void(const WorkflowProgress&)> progress_changed;
    std::function<void(const std::any&)> completed;
    std::function<void()> cancelled;
    std::function<void(const QString&)> failed;
    std::function<void()> cancel_requested;
    std::function<void(const OperationOutcome&)> finished;
};

template <class Result> ErasedOperationCallbacks erase_result_type(OperationCallbacks<Result> callbacks) {
    ErasedOperationCallbacks erased;
    erased.started = std::move(callbacks.started);
    erased.stage_changed = std::move(callbacks.stage_changed);
    erased.progress_changed = std::move(callbacks.progress_changed);
    if (callbacks.completed) {
        erased.completed = [completed = std::move(callbacks.completed)](const std::any& result) {
            completed(std::any_cast<const Result&>(result));
        };
    }
    erased.cancelled = std::move(callbacks.cancelled);
    erased.failed = std::move(callbacks.failed);
    erased.cancel_requested = std::move(callbacks.cancel_requested);
    erased.finished = std::move(callbacks.finished);
    return erased;
}

// The state the window keeps for one kind of operation. Read and written on the GUI thread only;
// `BackgroundOperations` drives it.
class OperationSlot {
public:
    explicit OperationSlot(OperationKind kind)
        : m_kind(kind) {}
    OperationSlot(const OperationSlot&) = delete;
    OperationSlot& operator=(const OperationSlot&) = delete;

    OperationKind kind() const { return m_kind; }

    // Run numbers: the counter only grows; the active run id exists from the start to the clean-up.
    quint64 run_counter() const { return m_run_counter; }
    std::optional<quint64> active_run_id() const { return m_active_run_id; }
    bool is_current_run(quint64 run_id) const { return m_active_run_id == run_id; }

    QThread* thread() const { return m_thread; }
    QObject* worker() const { return m_worker; }
    // The slot still holds a thread whose clean-up has not run.
    bool holds_thread() const { return m_thread != nullptr; }
    // False for an absent thread and for one already destroyed.
    bool thread_running() const { return m_thread && m_thread->isRunning(); }
    bool worker_cancellable() const { return static_cast<bool>(m_request_cancel); }

    bool cancel_requested() const { return m_cancel_requested; }
    // A terminal signal of the active run has been handled (the run is finishing).
    bool terminal_handled() const { return m_active_run_id && m_terminal.run_id == m_active_run_id; }

    // Parked by the terminal handlers of verification, comparison and record export, and by a PDF
    // export's success.
    bool has_pending_outcome() const {
        return m_pending_result.has_value() || m_pending_error || m_cancelled_mark;
    }
    bool cancelled_mark() const { return m_cancelled_mark; }
    void clear_pending_outcome();

    // Workflow modes: verification "verify" or "post_copy", comparison "saved_record" or "live".
    QString next_mode() const { return m_next_mode; }
    void set_next_mode(const QString& mode) { m_next_mode = mode; }
    QString active_mode() const { return m_active_mode; }
    QString last_mode() const { return m_last_mode; }
    void set_last_mode(const QString& mode) { m_last_mode = mode; }

    // Check only: close the window once the clean-up has run.
    bool close_after_worker() const { return m_close_after_worker; }

private:
    friend class BackgroundOperations;

    quint64 _next_run_id();
    // The id `_next_run_id` hands out next, so a run's receivers can be bound before it is installed.
    quint64 upcoming_run_id() const { return m_run_counter + 1; }

    OperationKind m_kind;
    QPointer<QThread> m_thread;
    QObject* m_worker = nullptr; // owned until the clean-up; lives on m_thread
    std::function<void()> m_request_cancel;
    quint64 m_run_counter = 0;
    std::optional<quint64> m_active_run_id;
    bool m_cancel_requested = false;
    TerminalRecord m_terminal;
    std::any m_pending_result;
    std::optional<QString> m_pending_error;
    bool m_cancelled_mark = false;
    QString m_next_mode;
    QString m_active_mode;
    QString m_pending_mode;
    QString m_last_mode;
    bool m_close_after_worker = false;
    ErasedOperationCallbacks m_callbacks;
};

} // namespace norvale
