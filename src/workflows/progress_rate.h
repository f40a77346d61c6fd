#pragma once

#include "workflows/workflow_progress.h"

#include <QString>
#include <QtGlobal>

#include <deque>
#include <optional>

namespace norvale {

// The rate and the time left of a stage that counts bytes, worked out from the payloads of one run as
// they arrive, on its own clock. One per progress display (a window's panels, the command line's line).
class ProgressRate {
public:
    // The rate is taken over about this much of the recent past, so that it follows a change of pace
    // (small files, then large ones) without jumping with every payload.
    static constexpr qint64 WINDOW_MS = 10'000;
    // Less than this much measured time says nothing reliable yet.
    static constexpr qint64 MIN_SPAN_MS = 1'000;

    explicit ProgressRate(ProgressClock clock = steady_clock_ms);

    // Takes a payload at the clock's present time. A new stage, a stage that does not count bytes, or
    // fewer bytes than before start the measurement afresh.
    void observe(const WorkflowProgress& payload);
    void reset();

    // Bytes per second over the recent past; absent until MIN_SPAN_MS was measured.
    std::optional<double> bytes_per_second() const;
    // Whole seconds left at that rate, rounded up; absent when the rate is, or is 0.
    std::optional<qint64> seconds_left() const;

private:
    struct Sample {
        qint64 ms = 0;
        qint64 bytes = 0;
    };

    ProgressClock m_clock;
    QString m_stage_key;
    qint64 m_bytes_total = 0;
    std::deque<Sample> m_samples;
};

// "512 bytes", "18 KB", "212 MB", "1.2 GB": powers of 1,024, as the size limits of a profile count them.
QString format_byte_count(qint64 bytes);
// "212 MB/s".
QString format_byte_rate(double bytes_per_second);
// "a few seconds left", "about 45 s left", "about 2 min left", "about 1 h 20 min left".
QString format_time_left(qint64 seconds);
// What a stage that counts bytes adds to its status: "1.2 GB of 4.0 GB, 212 MB/s, about 2 min left",
// the rate and time left once `rate` knows them. Empty for a stage that does not count bytes.
QString byte_progress_text(const WorkflowProgress& payload, const ProgressRate& rate);

} // namespace norvale
