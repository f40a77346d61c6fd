/*
 * Implements WorkerTerminal's locked state changes and the exception-to-message mapping that
 * run_to_end uses. request_cancel, enter_commit and decide all take m_lock, so whichever of
 * cancel, commit or decide gets the lock first settles how the run ends.
 */
#include "workflows/worker_protocol.h"

#include <exception>

namespace norvale {

bool WorkerTerminal::request_cancel() {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_decided || m_committing) {
        return false;
    }
    m_cancel.store(true);
    return true;
}

bool WorkerTerminal::enter_commit() {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_cancel.load()) {
        return false;
    }
    m_committing = true;
    return true;
}

std::optional<WorkerTerminal::End> WorkerTerminal::decide(End wanted) {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_decided) {
        return std::nullopt;
    }
    m_decided = true;
    // m_cancel is read under the lock, so a cancel accepted before this point turns a wanted
    // Completed or Failed into Cancelled.
    return m_cancel.load() ? End::Cancelled : wanted;
}

QString failure_message_of(const std::exception_ptr& error, const QString& unexpected) {
    try {
        std::rethrow_exception(error);
    } catch (const Error& failure) {
        return failure.message();
    } catch (const std::exception& failure) {
        return QString::fromLocal8Bit(failure.what());
    } catch (...) {
        return unexpected;
    }
}

} // namespace norvale
