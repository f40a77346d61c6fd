/*
 * Runs a job on its own QThread while the calling thread spins an event loop whose 50 ms timer
 * forwards one cancel on the first interrupt and draws the newest posted progress. The loop quits
 * when the thread finishes, then the thread is joined, the progress line cleared, and an exception
 * caught on the worker thread is rethrown here.
 */
#include "cli/cli_background.h"

#include "cli/cli_interrupt.h"

#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

namespace norvale::cli {

namespace {
constexpr int kPollIntervalMs = 50;
}

void run_in_background(const std::function<void()>& work, ProgressBoard& board,
                       const std::function<void()>& cancel, TerminalProgress& progress) {
    std::exception_ptr failure;
    // Captures by reference; failure is read only after wait() below, so the worker's write is
    // seen.
    std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    QEventLoop loop;
    QTimer poll;
    bool cancel_sent = false;
    const auto tick = [&] {
        if (!cancel_sent && interrupted()) {
            cancel_sent = true;
            if (cancel) {
                cancel();
            }
        }
        if (const auto payload = board.take()) {
            progress.show(*payload);
        }
    };
    QObject::connect(&poll, &QTimer::timeout, &loop, tick);
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    poll.start(kPollIntervalMs);
    thread->start();
    // An interrupt that came before the work started still cancels it at its first test.
    tick();
    loop.exec();
    thread->wait();
    poll.stop();
    progress.clear();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace norvale::cli
