/*
 * Runs the window's background workflows (check, verification, comparison, PDF export and record
 * export), each in its own OperationSlot. A slot holds the run's thread, worker, cancel action,
 * page callbacks, run id and recorded outcome. Starting a run goes through prepare_start,
 * install_run and after_start. Worker signals come back through on_started to on_cancelled, where
 * admit filters them by run id, terminal state and cancellation before they reach the page
 * callbacks or the shared progress panel. When a thread finishes, its kind's clean-up snapshots
 * the outcome, releases the thread and worker, unlocks the controls and then calls the finished
 * callback. Cancel buttons and lock rules are refreshed from the slot state after each change.
 */
#include "ui/operations/background_operations.h"

#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "ui/shell/page_context.h"
#include "workflows/audit_worker.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Logs the active run id, or "none" when no run is active.
LogValue run_id_value(const std::optional<quint64>& run_id) {
    return run_id ? LogValue(*run_id) : LogValue(u"none"_s);
}

// The search starts at the parent, so a scroll area passed in is not returned itself. The result
// is null for a null widget or when no ancestor is a QScrollArea.
QScrollArea* enclosing_scroll_area(QWidget* widget) {
    for (QWidget* parent = widget ? widget->parentWidget() : nullptr; parent;
         parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parent)) {
            return scroll;
        }
    }
    return nullptr;
}

} // namespace

// Parented to the window widget, so it is destroyed along with the window; its destructor then
// shuts down any threads still running.
BackgroundOperations::BackgroundOperations(PageContext& context)
    : QObject(&context.window_widget())
    , m_context(context)
    , m_thread_owner(&context.window_widget()) {
    register_workflow_metatypes();
    // One slot per kind, indexed by enum value; slot(kind) depends on this loop covering every
    // kind.
    for (const OperationKind kind :
         {OperationKind::Check, OperationKind::Verification, OperationKind::Comparison,
          OperationKind::PdfExport, OperationKind::RecordExport}) {
        m_slots[static_cast<std::size_t>(kind)] = std::make_unique<OperationSlot>(kind);
    }
    // The progress panel asks for the mode name when it needs it, so the label follows the current
    // Compare mode.
    m_progress.set_compare_mode_name_source([this] {
        return m_context.compare_mode() == PageContext::CompareMode::Live ? u"Live Folders"_s
                                                                          : u"Saved Versions"_s;
    });
}

BackgroundOperations::~BackgroundOperations() {
    shutdown();
}

// A verification counts as busy as soon as its slot holds a thread with an active run id, even if
// that thread is not running. This lasts until its clean-up resets the run id.
bool BackgroundOperations::is_busy() const {
    const OperationSlot& verification = slot(OperationKind::Verification);
    return slot(OperationKind::Check).thread_running() ||
           (verification.holds_thread() && verification.active_run_id()) || verification.thread_running() ||
           slot(OperationKind::Comparison).thread_running() ||
           slot(OperationKind::PdfExport).thread_running() ||
           slot(OperationKind::RecordExport).thread_running();
}

bool BackgroundOperations::can_start(OperationKind kind) const {
    // A kind whose thread has finished but has not yet been cleaned up still holds its slot, so it
    // cannot be started again.
    return !is_busy() && !slot(kind).holds_thread();
}

// Covers every kind except Check.
bool BackgroundOperations::background_operation_in_flight() const {
    return slot(OperationKind::Verification).holds_thread() ||
           slot(OperationKind::Comparison).holds_thread() || slot(OperationKind::PdfExport).holds_thread() ||
           slot(OperationKind::RecordExport).holds_thread();
}

bool BackgroundOperations::check_in_flight() const {
    return slot(OperationKind::Check).holds_thread();
}

// Check and both exports report to the check page's progress panel.
QString BackgroundOperations::progress_owner_for(OperationKind kind) {
    switch (kind) {
    case OperationKind::Check:
    case OperationKind::PdfExport:
    case OperationKind::RecordExport:
        return CHECK_PROGRESS_OWNER;
    case OperationKind::Verification:
        return VERIFY_PROGRESS_OWNER;
    case OperationKind::Comparison:
        return COMPARE_PROGRESS_OWNER;
    }
    // Reached only for a value outside the enum.
    return {};
}

std::optional<QString> BackgroundOperations::progress_owner_for_page(int page_index) {
    switch (page_index) {
    case PageContext::CheckPage:
        return CHECK_PROGRESS_OWNER;
    case PageContext::VerifyPage:
        return VERIFY_PROGRESS_OWNER;
    case PageContext::ComparePage:
        return COMPARE_PROGRESS_OWNER;
    default:
        return std::nullopt;
    }
}

void BackgroundOperations::follow_page(int page_index) {
    // While anything runs or a slot still holds a thread, the panel stays with its current owner.
    // Pages without a panel get nullopt.
    if (is_busy() || std::ranges::any_of(m_slots, [](const auto& slot) { return slot->holds_thread(); })) {
        return; // a running operation keeps its page's panel
    }
    m_progress.take_owner_panel(progress_owner_for_page(page_index));
}

// The panel is reset and the controls locked: Check uses the check lock, while every other kind
// uses the background lock and also updates the background-running state. Any outcome or cancel
// flag left over in the slot is cleared.
void BackgroundOperations::prepare_start(OperationKind kind, const std::optional<QString>& initial_status) {
    m_progress.reset();
    if (kind == OperationKind::Check) {
        _set_running_state(true);
    } else {
        _set_background_operation_state(true);
    }
    if (initial_status) {
        m_progress.set_status(*initial_status);
    }
    OperationSlot& target = slot(kind);
    target.clear_pending_outcome();
    target.m_cancel_requested = false;
}

// Every per-run field is replaced. m_terminal is emptied so that the previous run's terminal state
// cannot make terminal_handled true. _next_run_id is called last, and admit compares each signal's
// run id with the slot's current run.
void BackgroundOperations::install_run(OperationKind kind, QThread* thread, QObject* worker,
                                       std::function<void()> request_cancel,
                                       ErasedOperationCallbacks callbacks, const QString& mode) {
    OperationSlot& target = slot(kind);
    target.m_thread = thread;
    target.m_worker = worker;
    target.m_request_cancel = std::move(request_cancel);
    target.m_callbacks = std::move(callbacks);
    target.m_cancel_requested = false;
    target.m_active_mode = mode;
    target.m_terminal = {};
    target._next_run_id();
}

void BackgroundOperations::after_start(OperationKind kind, quint64 run_id) {
    // The cancel buttons are refreshed now that the worker and run id are in place. Only
    // Verification and RecordExport go on to navigate.
    refresh_cancel_controls();
    if (kind != OperationKind::Verification && kind != OperationKind::RecordExport) {
        return;
    }
    const PageContext::Page page =
        kind == OperationKind::Verification ? PageContext::VerifyPage : PageContext::CheckPage;
    // Bring the page's "Cancel", beside its progress, into view once the page has laid out its running
    // state.
    QTimer::singleShot(0, this, [this, kind, page, run_id] {
        // The run may have ended or been replaced before this queued call runs.
        if (!slot(kind).is_current_run(run_id)) {
            return;
        }
        // The first enabled cancel button of this kind is used. The page is shown and then
        // scrolled so the button sits with a 24-pixel vertical margin.
        for (const CancelControl& control : m_cancel_controls) {
            if (control.kind != kind || !control.button || !control.button->isEnabled()) {
                continue;
            }
            m_context.navigate_to(page);
            if (QScrollArea* scroll = enclosing_scroll_area(control.button)) {
                scroll->ensureWidgetVisible(control.button, 0, 24);
            }
            return;
        }
    });
}

// Cancelling is possible once per run. The worker must exist, have an active run and accept
// cancellation, and no terminal signal or pending outcome may be recorded yet.
bool BackgroundOperations::can_cancel(OperationKind kind) const {
    const OperationSlot& target = slot(kind);
    return target.m_worker && target.m_active_run_id && target.worker_cancellable() &&
           !target.m_cancel_requested && !target.terminal_handled() && !target.has_pending_outcome();
}

void BackgroundOperations::refresh_cancel_controls() {
    // Destroyed buttons are dropped first. A button registered for several kinds is enabled while
    // any of those kinds can be cancelled; one registered for Check and PdfExport, for example, is
    // enabled while either can be.
    std::erase_if(m_cancel_controls, [](const CancelControl& control) { return control.button.isNull(); });
    for (const CancelControl& control : m_cancel_controls) {
        const bool any = std::ranges::any_of(m_cancel_controls, [this, &control](const CancelControl& other) {
            return other.button == control.button && can_cancel(other.kind);
        });
        control.button->setEnabled(any);
    }
}

// A null button is ignored. Each call adds another click connection; if a button is registered
// twice for one kind, the second request returns false, because the first has already set
// m_cancel_requested.
void BackgroundOperations::register_cancel_control(OperationKind kind, QAbstractButton* button) {
    if (!button) {
        return;
    }
    m_cancel_controls.push_back({kind, button});
    connect(button, &QAbstractButton::clicked, this, [this, kind] { request_cancel(kind); });
    refresh_cancel_controls();
}

void BackgroundOperations::register_compare_mode_control(QWidget* tabs) {
    // The rule's predicate allows the Compare mode tabs only while nothing is busy and the
    // comparison slot no longer holds a thread.
    m_locks.add(tabs,
                LockRule{false, true,
                         [this] { return !is_busy() && !slot(OperationKind::Comparison).holds_thread(); },
                         RunRefresh::Always});
}

// The steps run in order: set the flag, call the page's cancel step, refresh the buttons (this one
// is now disabled), set the status, and finally call the worker's cancel. For Check, the running
// state is applied again to keep the lock and the busy progress. PdfExport sets no status.
bool BackgroundOperations::request_cancel(OperationKind kind) {
    if (!can_cancel(kind)) {
        return false;
    }
    OperationSlot& target = slot(kind);
    target.m_cancel_requested = true;
    if (const auto page_steps = target.m_callbacks.cancel_requested) {
        page_steps();
    }
    refresh_cancel_controls();
    switch (kind) {
    case OperationKind::Check:
        m_progress.set_status(u"Cancelling..."_s);
        _set_running_state(true);
        break;
    case OperationKind::Verification:
        m_progress.set_status(u"Cancelling folder verification..."_s);
        break;
    case OperationKind::Comparison:
        log_info(u"Live folder comparison cancellation requested"_s, u"live_compare_cancel_requested"_s,
                 {{u"run_id"_s, run_id_value(target.m_active_run_id)}, {u"workflow_mode"_s, u"live"_s}});
        m_progress.set_status(u"Cancelling live folder comparison..."_s);
        break;
    case OperationKind::PdfExport:
        break;
    case OperationKind::RecordExport:
        m_progress.set_status(u"Cancelling Save Record..."_s);
        break;
    }
    target.m_request_cancel();
    return true;
}

void BackgroundOperations::cancel_check_before_close() {
    // The flag is set before the request, so the check's clean-up closes the window. If the check
    // cannot be cancelled, the flag stays set and the window still closes at clean-up.
    slot(OperationKind::Check).m_close_after_worker = true;
    request_cancel(OperationKind::Check);
}

void BackgroundOperations::_set_running_state(bool running) {
    m_locks.set_check_locked(running);
    refresh_cancel_controls();
    m_progress.set_progress(running ? BUSY_PROGRESS : IDLE_PROGRESS);
}

void BackgroundOperations::_set_background_operation_state(bool running) {
    m_locks.set_background_locked(running);
    refresh_cancel_controls();
    update_background_running(running);
    m_progress.set_progress(running ? BUSY_PROGRESS : IDLE_PROGRESS);
}

void BackgroundOperations::_update_run_enabled() {
    m_locks.refresh(is_busy());
    refresh_cancel_controls();
}

// Terminal signals of the current run always pass until one of them has been handled. After a
// cancel request, Check and Verification drop Started, Stage and Progress, while Comparison and
// RecordExport drop only Stage and Progress. PdfExport accepts every signal.
bool BackgroundOperations::admit(OperationKind kind, quint64 run_id, Signal signal) {
    const OperationSlot& target = slot(kind);
    // A signal of another run, of a run already cleaned up, or sent after the run's terminal signal.
    if (!target.is_current_run(run_id) || target.terminal_handled()) {
        if (kind == OperationKind::Comparison) {
            log_info(u"Stale comparison callback ignored"_s, u"compare_stale_callback_ignored"_s,
                     {{u"received_run_id"_s, run_id},
                      {u"active_run_id"_s, run_id_value(target.m_active_run_id)},
                      {u"workflow_mode"_s, target.m_active_mode}});
        }
        return false;
    }
    if (!target.m_cancel_requested) {
        return true;
    }
    switch (kind) {
    case OperationKind::Check:
    case OperationKind::Verification:
        return signal != Signal::Started && signal != Signal::Stage && signal != Signal::Progress;
    case OperationKind::Comparison:
    case OperationKind::RecordExport:
        return signal != Signal::Stage && signal != Signal::Progress;
    case OperationKind::PdfExport:
        return true;
    }
    return true;
}

void BackgroundOperations::on_started(OperationKind kind, quint64 run_id) {
    if (!admit(kind, run_id, Signal::Started)) {
        return;
    }
    if (const auto started = slot(kind).m_callbacks.started) {
        started();
    }
}

void BackgroundOperations::on_stage(OperationKind kind, quint64 run_id, const QString& message) {
    if (!admit(kind, run_id, Signal::Stage)) {
        return;
    }
    if (const auto stage_changed = slot(kind).m_callbacks.stage_changed) {
        stage_changed(message);
    } else {
        m_progress.set_status(message);
    }
}

void BackgroundOperations::on_progress(OperationKind kind, quint64 run_id, const WorkflowProgress& payload) {
    if (!admit(kind, run_id, Signal::Progress)) {
        return;
    }
    if (const auto progress_changed = slot(kind).m_callbacks.progress_changed) {
        progress_changed(payload);
    } else {
        m_progress.apply(payload);
    }
}

void BackgroundOperations::on_completed(OperationKind kind, quint64 run_id, const std::any& result) {
    if (!admit(kind, run_id, Signal::Completed)) {
        return;
    }
    OperationSlot& target = slot(kind);
    // Once a cancel has been accepted, a verification's completion is reported as cancelled.
    if (kind == OperationKind::Verification && target.m_cancel_requested) {
        handle_cancelled(target, run_id); // an accepted cancel request decides the outcome
        return;
    }
    // The terminal state is recorded before the callbacks run, so can_cancel turns false and later
    // signals of this run are rejected. Check keeps no pending result.
    target.m_terminal = {run_id, TerminalState::Completed};
    if (kind != OperationKind::Check) {
        target.m_pending_result = result;
        target.m_pending_error.reset();
        target.m_cancelled_mark = false;
        target.m_pending_mode = target.m_active_mode;
    }
    refresh_cancel_controls();
    // Copied: a page reaction may start the next run, which replaces the slot's callbacks.
    if (const auto completed = target.m_callbacks.completed) {
        completed(result);
    }
    // After a completion, the current operation is reported as "None".
    update_current_operation(u"None"_s);
}

void BackgroundOperations::on_failed(OperationKind kind, quint64 run_id, const QString& message) {
    if (!admit(kind, run_id, Signal::Failed)) {
        return;
    }
    OperationSlot& target = slot(kind);
    if (kind == OperationKind::Verification && target.m_cancel_requested) {
        handle_cancelled(target, run_id);
        return;
    }
    // Check and PdfExport keep no pending error.
    target.m_terminal = {run_id, TerminalState::Failed};
    if (kind == OperationKind::Verification || kind == OperationKind::Comparison ||
        kind == OperationKind::RecordExport) {
        target.m_pending_error = message;
        target.m_pending_result.reset();
        target.m_cancelled_mark = false;
        target.m_pending_mode = target.m_active_mode;
    }
    refresh_cancel_controls();
    if (const auto failed = target.m_callbacks.failed) {
        failed(message);
    }
    update_current_operation(u"None"_s);
}

void BackgroundOperations::on_cancelled(OperationKind kind, quint64 run_id) {
    if (!admit(kind, run_id, Signal::Cancelled)) {
        return;
    }
    handle_cancelled(slot(kind), run_id);
}

// Shared by on_cancelled and by a verification whose completion or failure arrives after an
// accepted cancel request.
void BackgroundOperations::handle_cancelled(OperationSlot& target, quint64 run_id) {
    const OperationKind kind = target.kind();
    target.m_terminal = {run_id, TerminalState::Cancelled};
    if (kind != OperationKind::Check) {
        target.m_cancelled_mark = true;
        target.m_pending_result.reset();
        target.m_pending_error.reset();
        target.m_pending_mode = target.m_active_mode;
    }
    refresh_cancel_controls();
    if (const auto cancelled = target.m_callbacks.cancelled) {
        cancelled();
    }
    if (kind != OperationKind::Verification) {
        update_current_operation(u"None"_s); // a cancelled verification returns to "None" in its clean-up
    }
}

void BackgroundOperations::on_thread_finished(OperationKind kind, QThread* thread) {
    // A finished signal is ignored unless it comes from the thread this slot currently holds.
    if (slot(kind).m_thread != thread) {
        return; // not the thread this slot holds
    }
    switch (kind) {
    case OperationKind::Check:
        _cleanup_worker();
        break;
    case OperationKind::Verification:
        _cleanup_manifest_worker();
        break;
    case OperationKind::Comparison:
        _cleanup_compare_worker();
        break;
    case OperationKind::PdfExport:
        _cleanup_pdf_worker();
        break;
    case OperationKind::RecordExport:
        cleanup_record_worker();
        break;
    }
}

// A snapshot for the page's finished callback. The run id is 0 when there is no active run, the
// mode comes from the pending outcome when one exists, and the terminal state is Unknown unless a
// terminal signal was handled.
OperationOutcome BackgroundOperations::take_outcome(OperationSlot& target) const {
    OperationOutcome outcome;
    outcome.run_id = target.m_active_run_id.value_or(0);
    outcome.mode = target.has_pending_outcome() ? target.m_pending_mode : target.m_active_mode;
    outcome.terminal_state = target.terminal_handled() ? target.m_terminal.state : TerminalState::Unknown;
    outcome.cancel_requested = target.m_cancel_requested;
    outcome.cancelled_mark = target.m_cancelled_mark;
    outcome.result = target.m_pending_result;
    outcome.error = target.m_pending_error;
    return outcome;
}

void BackgroundOperations::release(OperationSlot& target) {
    QThread* thread = target.m_thread;
    // The slot is emptied before the wait, so nothing reads the worker or the thread while they
    // are being torn down.
    QObject* worker = std::exchange(target.m_worker, nullptr);
    target.m_thread = nullptr;
    target.m_request_cancel = {};
    if (thread) {
        // Its finished signal has arrived; this only lets the thread's own last step end, so that
        // neither the worker nor the thread object is destroyed under it.
        thread->wait();
    }
    delete worker; // its thread has ended, so nothing can be running inside it
    if (thread) {
        thread->deleteLater();
    }
}

void BackgroundOperations::_cleanup_worker() {
    OperationSlot& target = slot(OperationKind::Check);
    // The close flag and the outcome are read before release. The callbacks are moved out so the
    // slot is empty before the finished callback, which may start the next run. The window is
    // closed last.
    const bool close_after = std::exchange(target.m_close_after_worker, false);
    const OperationOutcome outcome = take_outcome(target);
    const ErasedOperationCallbacks callbacks = std::exchange(target.m_callbacks, {});
    release(target);
    target.m_active_run_id.reset();
    target.m_cancel_requested = false;
    if (m_locks.check_locked()) {
        _set_running_state(false); // the page's terminal handler normally unlocked already
    }
    _update_run_enabled();
    if (callbacks.finished) {
        callbacks.finished(outcome);
    }
    if (close_after) {
        m_context.window_widget().close();
    }
}

// The pending outcome is cleared only after the snapshot. A cancelled verification returns to
// "None" here rather than in handle_cancelled.
void BackgroundOperations::_cleanup_manifest_worker() {
    OperationSlot& target = slot(OperationKind::Verification);
    const OperationOutcome outcome = take_outcome(target);
    const ErasedOperationCallbacks callbacks = std::exchange(target.m_callbacks, {});
    release(target);
    target.m_active_run_id.reset();
    target.m_cancel_requested = false;
    target.clear_pending_outcome();
    refresh_cancel_controls();
    _set_background_operation_state(false);
    _update_run_enabled();
    if (outcome.was_cancelled()) {
        update_current_operation(u"None"_s);
    }
    if (callbacks.finished) {
        callbacks.finished(outcome);
    }
}

void BackgroundOperations::_cleanup_compare_worker() {
    OperationSlot& target = slot(OperationKind::Comparison);
    const std::optional<quint64> run_id = target.m_active_run_id;
    const QString mode = target.m_active_mode;
    QString terminal_state = u"no_active_run"_s;
    // The logged terminal state is the recorded one only when m_terminal belongs to the active
    // run. Otherwise it is "unknown", or "no_active_run" when there is no run id.
    if (run_id) {
        terminal_state =
            target.m_terminal.run_id == run_id ? to_string(target.m_terminal.state) : u"unknown"_s;
    }
    log_info(u"Comparison thread finished; cleanup started"_s, u"compare_thread_cleanup_started"_s,
             {{u"run_id"_s, run_id_value(run_id)},
              {u"workflow_mode"_s, mode},
              {u"terminal_state"_s, terminal_state},
              {u"worker_reference_present"_s, target.m_worker != nullptr},
              {u"thread_reference_present"_s, target.m_thread != nullptr}});

    const OperationOutcome outcome = take_outcome(target);
    const ErasedOperationCallbacks callbacks = std::exchange(target.m_callbacks, {});
    release(target);
    target.m_active_run_id.reset();
    // m_terminal is emptied here as well, so the next comparison starts with no terminal state.
    target.m_terminal = {};
    target.clear_pending_outcome();
    _set_background_operation_state(false);
    _update_run_enabled();
    target.m_cancel_requested = false;
    refresh_cancel_controls();
    if (callbacks.finished) {
        callbacks.finished(outcome);
    }
    log_info(u"Comparison thread cleanup completed"_s, u"compare_thread_cleanup_completed"_s,
             {{u"run_id"_s, run_id_value(run_id)},
              {u"workflow_mode"_s, mode},
              {u"terminal_state"_s, terminal_state}});
}

// Same order as the other clean-ups: snapshot, release, unlock, then the finished callback.
void BackgroundOperations::_cleanup_pdf_worker() {
    OperationSlot& target = slot(OperationKind::PdfExport);
    const OperationOutcome outcome = take_outcome(target);
    const ErasedOperationCallbacks callbacks = std::exchange(target.m_callbacks, {});
    release(target);
    target.m_active_run_id.reset();
    target.clear_pending_outcome();
    _set_background_operation_state(false);
    _update_run_enabled();
    if (callbacks.finished) {
        callbacks.finished(outcome);
    }
}

// Besides the outcome, the terminal state and the cancel flag are also reset before the controls
// unlock.
void BackgroundOperations::cleanup_record_worker() {
    OperationSlot& target = slot(OperationKind::RecordExport);
    const OperationOutcome outcome = take_outcome(target);
    const ErasedOperationCallbacks callbacks = std::exchange(target.m_callbacks, {});
    release(target);
    target.m_active_run_id.reset();
    target.m_terminal = {};
    target.clear_pending_outcome();
    target.m_cancel_requested = false;
    _set_background_operation_state(false);
    _update_run_enabled();
    if (callbacks.finished) {
        callbacks.finished(outcome);
    }
}

// For each held thread, its signals and the worker's are disconnected first, so nothing reaches
// the pages. Then the worker's cancel is requested, the thread is told to quit, and the call
// blocks until it ends. Worker and thread are deleted at once. The callbacks are dropped without
// being called, so no page receives a finished outcome.
void BackgroundOperations::shutdown() {
    for (const auto& target : m_slots) {
        QThread* thread = target->m_thread;
        if (!thread) {
            continue;
        }
        // Nothing of this run may reach the pages any more: they are going away.
        disconnect(thread, nullptr, this, nullptr);
        if (target->m_worker) {
            disconnect(target->m_worker, nullptr, this, nullptr);
        }
        if (target->m_request_cancel) {
            target->m_request_cancel();
        }
        thread->quit();
        thread->wait();
        delete std::exchange(target->m_worker, nullptr);
        target->m_request_cancel = {};
        target->m_thread = nullptr;
        delete thread;
        target->m_active_run_id.reset();
        target->m_callbacks = {};
    }
    if (m_locks.background_locked()) {
        update_background_running(false); // the pages are going away; their controls stay as they are
    }
}

} // namespace norvale
