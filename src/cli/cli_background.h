#pragma once

#include "cli/cli_console.h"
#include "cli/cli_interrupt.h"
#include "cli/cli_progress.h"
#include "workflows/worker_protocol.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace norvale::cli {

// Runs `work` on a thread of its own while this thread's event loop draws the progress posted to
// `board` and watches for an interrupt, calling `cancel` once when one arrives. Returns when the
// work has finished; rethrows whatever it threw.
void run_in_background(const std::function<void()>& work, ProgressBoard& board,
                       const std::function<void()>& cancel, TerminalProgress& progress);

// Runs a worker of the workflows as the window does, on a thread of its own, drawing its progress and
// cancelling it on an interrupt when it can be cancelled. Returns its result; a cancelled run (or an
// interrupt the worker could not act on) throws InterruptedError(`cancelled_message`), a failed one
// Error(`failure_prefix` + its message).
template <BackgroundWorker Worker>
worker_result_t<Worker> drive_worker(Worker& worker, const QString& cancelled_message,
                                     const QString& failure_prefix = {}) {
    ProgressBoard board;
    TerminalProgress progress(stderr_is_terminal());
    std::optional<worker_result_t<Worker>> result;
    std::optional<QString> failure;
    bool cancelled = false;
    // The worker runs on the background thread and its signals are taken there, at once.
    if constexpr (requires { &Worker::progress_changed; }) {
        QObject::connect(
            &worker, &Worker::progress_changed, &worker,
            [&board](const WorkflowProgress& payload) { board.post(payload); }, Qt::DirectConnection);
    }
    QObject::connect(
        &worker, &Worker::completed, &worker,
        [&result](const worker_result_t<Worker>& completed) { result = completed; }, Qt::DirectConnection);
    if constexpr (requires { &Worker::cancelled; }) {
        QObject::connect(
            &worker, &Worker::cancelled, &worker, [&cancelled] { cancelled = true; }, Qt::DirectConnection);
    }
    QObject::connect(
        &worker, &Worker::failed, &worker, [&failure](const QString& message) { failure = message; },
        Qt::DirectConnection);
    std::function<void()> cancel;
    if constexpr (requires { worker.request_cancel(); }) {
        cancel = [&worker] {
            worker.request_cancel();
        };
    }
    run_in_background([&worker] { worker.run(); }, board, cancel, progress);
    if (cancelled || interrupted()) {
        throw InterruptedError(cancelled_message);
    }
    if (failure) {
        throw Error(failure_prefix + *failure);
    }
    if (!result) {
        throw Error(failure_prefix + QStringLiteral("the work ended without a result."));
    }
    return std::move(*result);
}

} // namespace norvale::cli
