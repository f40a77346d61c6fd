/*
 * Collects three lists of fit callbacks. dispatch() runs the immediate list on every call and
 * schedules at most one zero-delay timer per event-loop turn. That timer runs the deferred list
 * and then the last list.
 */
#include "ui/shell/resize_dispatch.h"

#include <QTimer>

namespace norvale {

ResizeFitDispatcher::ResizeFitDispatcher(QObject* parent)
    : QObject(parent) {}

void ResizeFitDispatcher::add_deferred(Fit fit) {
    m_deferred.push_back(std::move(fit));
}

void ResizeFitDispatcher::add_immediate(Fit fit) {
    m_immediate.push_back(std::move(fit));
}

void ResizeFitDispatcher::add_last(Fit fit) {
    m_last.push_back(std::move(fit));
}

void ResizeFitDispatcher::dispatch() {
    if (!m_pending) {
        m_pending = true;
        QTimer::singleShot(0, this, &ResizeFitDispatcher::run_deferred);
    }
    for (const Fit& fit : m_immediate) {
        fit();
    }
}

void ResizeFitDispatcher::run_deferred() {
    // Cleared before the fits run, so a dispatch() made from inside a fit schedules a fresh run
    // instead of being lost.
    m_pending = false;
    for (const Fit& fit : m_deferred) {
        fit();
    }
    for (const Fit& fit : m_last) {
        fit();
    }
}

} // namespace norvale
