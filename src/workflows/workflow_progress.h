#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <tuple>

namespace norvale {

// The progress payload every background worker sends with `progress_changed`. Immutable value.
struct WorkflowProgress {
    QString stage_key;   // stable identifier, e.g. "discover_files", "hash_duplicates"
    QString stage_label; // short human label, e.g. "Hashing content"
    QString detail;      // one status line; may be empty
    bool determinate = false;
    qint64 current = 0; // units done; never negative
    qint64 total = 0;   // units in the stage; 0 when unknown
    // A stage that reads files counts their bytes as well: done so far (within the file being read
    // too) and in the whole stage; 0 when the stage does not count bytes.
    qint64 bytes_done = 0;
    qint64 bytes_total = 0;

    bool operator==(const WorkflowProgress& other) const = default;

    bool counts_bytes() const { return determinate && bytes_total > 0; }
    // How far the stage has come, 0 to 1: by bytes where they are counted (a few large files then
    // move the bar as they are read), by units otherwise; 0 for an indeterminate stage.
    double fraction_done() const;
};

// Milliseconds of a monotonic clock; tests inject their own.
using ProgressClock = std::function<qint64()>;
qint64 steady_clock_ms();

// The payload of an indeterminate stage: current and total 0.
WorkflowProgress indeterminate_progress(const QString& stage_key, const QString& stage_label,
                                        const QString& detail);

// A worker's progress de-duplication and throttle: clamps the counts to 0 from below and lets a
// payload through only when its stage key, current, total and determinate differ from the last one let
// through (label and detail do not count). A payload that only moved its bytes (a large file being
// read) passes at most once per BYTES_ONLY_INTERVAL_MS, and always when it completes the stage's bytes.
// Used from the worker's own thread only.
class WorkflowProgressFilter {
public:
    static constexpr qint64 BYTES_ONLY_INTERVAL_MS = 100;

    explicit WorkflowProgressFilter(ProgressClock clock = steady_clock_ms);

    std::optional<WorkflowProgress> admit(WorkflowProgress payload);

private:
    ProgressClock m_clock;
    std::optional<std::tuple<QString, qint64, qint64, bool>> m_last_key;
    qint64 m_last_bytes = 0;
    qint64 m_last_admitted_ms = 0;
};

} // namespace norvale

Q_DECLARE_METATYPE(norvale::WorkflowProgress)
