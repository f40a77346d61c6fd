/*
 * Measures the throughput of a byte-counting stage and turns byte counts, rates and time left into
 * short status text. ProgressRate holds (clock ms, bytes done) samples of one stage, which must be
 * fed in order through observe. bytes_per_second and seconds_left only read those samples, and
 * byte_progress_text combines what they report with the formatters.
 */
#include "workflows/progress_rate.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace norvale {

ProgressRate::ProgressRate(ProgressClock clock)
    : m_clock(std::move(clock)) {}

void ProgressRate::reset() {
    m_stage_key.clear();
    m_bytes_total = 0;
    m_samples.clear();
}

void ProgressRate::observe(const WorkflowProgress& payload) {
    if (!payload.counts_bytes()) {
        reset();
        return;
    }
    // With no clock every sample is taken at 0 ms, so the samples merge into one and no rate is
    // ever reported.
    const qint64 now = m_clock ? m_clock() : 0;
    // A new stage key or total, or bytes going backwards, restarts the measurement so that two
    // runs never mix into one rate or produce a negative one.
    if (payload.stage_key != m_stage_key || payload.bytes_total != m_bytes_total ||
        (!m_samples.empty() && payload.bytes_done < m_samples.back().bytes)) {
        reset();
        m_stage_key = payload.stage_key;
        m_bytes_total = payload.bytes_total;
    }
    // Payloads in the same millisecond update the last sample instead of adding one, so no two
    // samples share a time and the span never comes from duplicates.
    if (!m_samples.empty() && m_samples.back().ms == now) {
        m_samples.back().bytes = payload.bytes_done;
    } else {
        m_samples.push_back(Sample{now, payload.bytes_done});
    }
    // The oldest sample kept is the last one at or before the window's start.
    while (m_samples.size() > 2 && m_samples[1].ms <= now - WINDOW_MS) {
        m_samples.pop_front();
    }
}

std::optional<double> ProgressRate::bytes_per_second() const {
    if (m_samples.size() < 2) {
        return std::nullopt;
    }
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    const qint64 span = last.ms - first.ms;
    if (span < MIN_SPAN_MS) {
        return std::nullopt;
    }
    // Example: 0 bytes at 0 ms and 5,000,000 bytes at 2,000 ms give 5,000,000 × 1000 / 2,000 =
    // 2,500,000 bytes per second.
    return static_cast<double>(last.bytes - first.bytes) * 1000.0 / static_cast<double>(span);
}

std::optional<qint64> ProgressRate::seconds_left() const {
    const std::optional<double> rate = bytes_per_second();
    if (!rate || *rate <= 0.0) {
        return std::nullopt;
    }
    // A rate exists only with two or more samples, so back() is valid here; bytes beyond the total
    // count as none left. Example: 3,000,000 bytes left at 2,000,000 per second gives ceil(1.5) =
    // 2 s.
    const qint64 remaining = std::max<qint64>(m_bytes_total - m_samples.back().bytes, 0);
    return static_cast<qint64>(std::ceil(static_cast<double>(remaining) / *rate));
}

QString format_byte_count(qint64 bytes) {
    if (bytes < 1024) {
        // Negative counts print as "0 bytes".
        return bytes == 1 ? u"1 byte"_s : u"%1 bytes"_s.arg(std::max<qint64>(bytes, 0));
    }
    static const QStringList units{u"KB"_s, u"MB"_s, u"GB"_s, u"TB"_s, u"PB"_s};
    double value = static_cast<double>(bytes);
    qsizetype unit = -1;
    // Example: 1,288,490,189 bytes divided three times gives 1.2 with unit GB; since bytes are at
    // least 1024 the loop runs once or more, so unit ends at 0 or above.
    while (value >= 1024.0 && unit + 1 < units.size()) {
        value /= 1024.0;
        ++unit;
    }
    // One decimal below ten, where it tells something; none above.
    const int decimals = value < 9.95 ? 1 : 0;
    return QString::number(value, 'f', decimals) + u" "_s + units[unit];
}

QString format_byte_rate(double bytes_per_second) {
    return format_byte_count(static_cast<qint64>(std::llround(std::max(bytes_per_second, 0.0)))) + u"/s"_s;
}

QString format_time_left(qint64 seconds) {
    if (seconds < 10) {
        return u"a few seconds left"_s;
    }
    if (seconds < 60) {
        // Example: 11 s becomes 15 s, while 56 s rounds to 60 and reads as one minute.
        const qint64 rounded = (seconds + 4) / 5 * 5; // up to the next 5 s
        return rounded >= 60 ? u"about 1 min left"_s : u"about %1 s left"_s.arg(rounded);
    }
    // Nearest minute: 89 s gives 1 min and 90 s gives 2; 4,830 s gives 81 min, shown as 1 h 21
    // min.
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60) {
        return u"about %1 min left"_s.arg(minutes);
    }
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    return rest == 0 ? u"about %1 h left"_s.arg(hours) : u"about %1 h %2 min left"_s.arg(hours).arg(rest);
}

QString byte_progress_text(const WorkflowProgress& payload, const ProgressRate& rate) {
    if (!payload.counts_bytes()) {
        return {};
    }
    QString text = u"%1 of %2"_s.arg(format_byte_count(std::min(payload.bytes_done, payload.bytes_total)),
                                     format_byte_count(payload.bytes_total));
    if (const auto per_second = rate.bytes_per_second()) {
        text += u", "_s + format_byte_rate(*per_second);
        if (const auto left = rate.seconds_left()) {
            text += u", "_s + format_time_left(*left);
        }
    }
    return text;
}

} // namespace norvale
