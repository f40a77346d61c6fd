#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace norvale {

// Times are whole microseconds since the Unix epoch, UTC. QDateTime holds only
// milliseconds, so it is used for display and files only.
using UtcMicros = qint64;

UtcMicros now_utc_micros();

// "YYYY-MM-DDTHH:MM:SS+00:00", truncated to whole seconds.
QString format_utc_iso_seconds(UtcMicros micros);
// "YYYY-MM-DDTHH:MM:SS.ffffff+00:00".
QString format_utc_iso_micros(UtcMicros micros);
// "YYYY-MM-DDTHH:MM:SSZ", truncated to whole seconds (log lines).
QString format_utc_log_time(UtcMicros micros);

QDateTime to_qdatetime_utc(UtcMicros micros);
UtcMicros from_qdatetime(const QDateTime& time);

} // namespace norvale
