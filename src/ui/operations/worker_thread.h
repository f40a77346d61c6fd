#pragma once

#include "workflows/worker_protocol.h"
#include "workflows/workflow_progress.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

namespace norvale {

// Where a run's reports go. Each runs on the receiver's (GUI) thread, in the order the worker sent them;
// one left empty is not connected.
template <class Result> struct WorkerReceivers {
    std::function<void()> started;
    std::function<void(const QString&)> stage;
    std::function<void(const WorkflowProgress&)> progress;
    std::function<void(const Result&)> completed;
    std::function<void()> cancelled;
    std::function<void(const QString&)> failed;
    // After every report of the run, since all of them are queued to the receiver in order.
    std::function<void(QThread*)> thread_finished;
};

// A worker moved onto a thread of its own, connected but not started: the caller records the run first,
// then starts the thread. The caller owns the worker and deletes it once the thread has finished.
template <class Worker> struct WorkerThread {
    QThread* thread = nullptr;
    Worker* worker = nullptr;
};

// The one way the window runs a worker: a new thread (a child of `thread_owner`), the worker's `run` on
// it, its reports queued to `receiver`'s thread, and a terminal signal ending the thread from the
// worker's side at once.
template <BackgroundWorker Worker>
WorkerThread<Worker> prepare_worker_thread(QObject* thread_owner, QObject* receiver,
                                           std::unique_ptr<Worker> worker, const QString& thread_name,
                                           WorkerReceivers<worker_result_t<Worker>> receivers) {
    using Result = worker_result_t<Worker>;
    auto* thread = new QThread(thread_owner);
    thread->setObjectName(thread_name);
    Worker* raw = worker.release();
    raw->moveToThread(thread);

    QObject::connect(thread, &QThread::started, raw, &Worker::run, Qt::DirectConnection);
    if constexpr (requires { &Worker::started; }) {
        if (receivers.started) {
            QObject::connect(raw, &Worker::started, receiver, std::move(receivers.started),
                             Qt::QueuedConnection);
        }
    }
    if constexpr (requires { &Worker::stage_changed; }) {
        if (receivers.stage) {
            QObject::connect(raw, &Worker::stage_changed, receiver, std::move(receivers.stage),
                             Qt::QueuedConnection);
        }
    }
    if constexpr (requires { &Worker::progress_changed; }) {
        if (receivers.progress) {
            QObject::connect(raw, &Worker::progress_changed, receiver, std::move(receivers.progress),
                             Qt::QueuedConnection);
        }
    }
    if (receivers.completed) {
        QObject::connect(
            raw, &Worker::completed, receiver,
            [completed = std::move(receivers.completed)](const Result& result) { completed(result); },
            Qt::QueuedConnection);
    }
    if (receivers.failed) {
        QObject::connect(raw, &Worker::failed, receiver, std::move(receivers.failed), Qt::QueuedConnection);
    }
    QObject::connect(raw, &Worker::completed, thread, &QThread::quit, Qt::DirectConnection);
    QObject::connect(raw, &Worker::failed, thread, &QThread::quit, Qt::DirectConnection);
    if constexpr (requires { &Worker::cancelled; }) {
        if (receivers.cancelled) {
            QObject::connect(raw, &Worker::cancelled, receiver, std::move(receivers.cancelled),
                             Qt::QueuedConnection);
        }
        QObject::connect(raw, &Worker::cancelled, thread, &QThread::quit, Qt::DirectConnection);
    }
    if (receivers.thread_finished) {
        QObject::connect(
            thread, &QThread::finished, receiver,
            [thread, finished = std::move(receivers.thread_finished)] { finished(thread); },
            Qt::QueuedConnection);
    }
    return {thread, raw};
}

} // namespace norvale
