#pragma once

#include "support/error.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <concepts>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace norvale {

// The protocol every background worker follows, in the window and on the command line: created
// without a parent and run on a thread of its own through `run`; signals `completed(result)` or
// `failed(text)`, and `started`, `stage_changed`, `progress_changed` and `cancelled` where it has
// them; a cancellable worker has `request_cancel`. Its end is chosen by a WorkerTerminal.
template <class Worker>
concept BackgroundWorker = std::derived_from<Worker, QObject> && requires(Worker& worker) {
    worker.run();
    &Worker::completed;
    &Worker::failed;
};

namespace detail {

template <class Signal> struct signal_argument;
template <class Owner, class Argument> struct signal_argument<void (Owner::*)(Argument)> {
    using type = std::remove_cvref_t<Argument>;
};

} // namespace detail

// The result record a worker's `completed` signal carries.
template <class Worker>
using worker_result_t = typename detail::signal_argument<decltype(&Worker::completed)>::type;

// How every background worker ends. Accepting a cancel request and choosing the terminal signal share
// one lock, so a run emits exactly one terminal signal, and once a cancel request was accepted it ends
// as cancelled, whatever it was about to report.
class WorkerTerminal {
public:
    enum class End { Completed, Cancelled, Failed };

    // Callable from any thread. False when the run has already chosen its end, or is committing.
    bool request_cancel();
    // Callable from the run's thread just before it makes its work permanent (moves a written file
    // into place): false when a cancel request was accepted already, and the run must then leave
    // everything as it was; true otherwise, and from then on cancel requests are refused, so a run
    // never reports "cancelled" for work it has made permanent.
    bool enter_commit();
    // Callable from any thread; what the run's cancellation points test.
    bool cancel_requested() const noexcept { return m_cancel.load(); }
    // Chooses the end once: `wanted`, or Cancelled once a cancel request was accepted. Empty when the
    // end was chosen before.
    std::optional<End> decide(End wanted);

private:
    std::atomic<bool> m_cancel{false};
    std::mutex m_lock;
    bool m_decided = false;    // under m_lock
    bool m_committing = false; // under m_lock
};

// The message a failed run reports for the exception in flight; `unexpected` for one that carries none.
QString failure_message_of(const std::exception_ptr& error, const QString& unexpected);

// Runs `execute` and ends the run through `terminal` with exactly one of the callbacks: `completed`
// with its result, `failed` with the message of what it threw, or `cancelled` when a cancel request
// was accepted first (a cancelled service throws, which then reads as cancelled, not failed).
template <typename Execute, typename Completed, typename Cancelled, typename Failed>
void run_to_end(WorkerTerminal& terminal, Execute&& execute, const QString& unexpected, Completed&& completed,
                Cancelled&& cancelled, Failed&& failed) {
    std::optional<decltype(execute())> result;
    QString message;
    try {
        result.emplace(std::forward<Execute>(execute)());
    } catch (...) {
        message = failure_message_of(std::current_exception(), unexpected);
    }
    const std::optional<WorkerTerminal::End> end =
        terminal.decide(result ? WorkerTerminal::End::Completed : WorkerTerminal::End::Failed);
    if (!end) {
        return;
    }
    switch (*end) {
    case WorkerTerminal::End::Completed:
        completed(std::move(*result));
        return;
    case WorkerTerminal::End::Cancelled:
        cancelled();
        return;
    case WorkerTerminal::End::Failed:
        failed(message);
        return;
    }
}

} // namespace norvale
