/*
 * Works out how far a progress payload has come and filters a worker's payloads so only real
 * changes go out. admit clamps the counts, then compares a key of stage, current, total and
 * determinate with the last payload it let through. A payload whose bytes alone moved is throttled
 * by the injected clock.
 */
#include "workflows/workflow_progress.h"

#include <QElapsedTimer>

#include <algorithm>

namespace norvale {

double WorkflowProgress::fraction_done() const {
    if (!determinate) {
        return 0.0;
    }
    if (counts_bytes()) {
        return std::clamp(static_cast<double>(bytes_done) / static_cast<double>(bytes_total), 0.0, 1.0);
    }
    if (total <= 0) {
        return 1.0; // a determinate stage with nothing to do is done
    }
    return std::clamp(static_cast<double>(current) / static_cast<double>(total), 0.0, 1.0);
}

qint64 steady_clock_ms() {
    // Started once, on the first call, through a function-local static whose initialisation the
    // language makes thread-safe; later calls measure from that moment.
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

WorkflowProgress indeterminate_progress(const QString& stage_key, const QString& stage_label,
                                        const QString& detail) {
    return WorkflowProgress{stage_key, stage_label, detail, false, 0, 0};
}

WorkflowProgressFilter::WorkflowProgressFilter(ProgressClock clock)
    : m_clock(std::move(clock)) {}

std::optional<WorkflowProgress> WorkflowProgressFilter::admit(WorkflowProgress payload) {
    payload.current = std::max<qint64>(payload.current, 0);
    payload.total = std::max<qint64>(payload.total, 0);
    payload.bytes_done = std::max<qint64>(payload.bytes_done, 0);
    payload.bytes_total = std::max<qint64>(payload.bytes_total, 0);
    auto key = std::make_tuple(payload.stage_key, payload.current, payload.total, payload.determinate);
    // Without a clock every payload reads as time 0, so a bytes-only move passes only when it
    // completes the stage's bytes.
    const qint64 now = m_clock ? m_clock() : 0;
    if (m_last_key && *m_last_key == key) {
        const bool bytes_moved = payload.bytes_done != m_last_bytes;
        const bool bytes_complete = payload.bytes_total > 0 && payload.bytes_done >= payload.bytes_total;
        // Example: same key, bytes 40 then 60 of 100, 30 ms after the last admitted payload: moved
        // but not complete and under 100 ms, so dropped; 100 of 100 passes at once; an unmoved
        // byte count is always dropped.
        if (!bytes_moved || (!bytes_complete && now - m_last_admitted_ms < BYTES_ONLY_INTERVAL_MS)) {
            return std::nullopt;
        }
    }
    m_last_key = std::move(key);
    m_last_bytes = payload.bytes_done;
    m_last_admitted_ms = now;
    return payload;
}

} // namespace norvale
