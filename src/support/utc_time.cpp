/*
 * Turns UTC microsecond timestamps into calendar date and time text, and converts them to and from
 * QDateTime at millisecond resolution. to_civil splits a value by floor division into a day count,
 * which std::chrono's calendar types turn into year, month and day, and a second within that day.
 * format_date_time writes the shared "YYYY-MM-DDTHH:MM:SS" part, and each public formatter adds
 * its own suffix.
 */
#include "support/utc_time.h"

#include <chrono>
#include <cstdio>

namespace norvale {

namespace {

constexpr qint64 kMicrosPerSecond = 1'000'000;
constexpr qint64 kMicrosPerMilli = 1'000;

// Division rounding towards negative infinity, so times before 1970 land in the right second.
constexpr qint64 floor_div(qint64 value, qint64 divisor) {
    const qint64 quotient = value / divisor;
    // Example: value -1 and divisor 1'000'000 give a truncated quotient of 0 and a remainder of
    // -1, so the result is -1. The divisor is taken to be positive.
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

struct CivilTime {
    int year;
    unsigned month;
    unsigned day;
    int hour;
    int minute;
    int second;
    qint64 micros; // 0..999999
};

CivilTime to_civil(UtcMicros micros) {
    using namespace std::chrono;
    const qint64 seconds = floor_div(micros, kMicrosPerSecond);
    const qint64 days_since_epoch = floor_div(seconds, 86'400);
    // Because the day count is floored, this is always 0..86'399, even before 1970.
    const qint64 second_of_day = seconds - days_since_epoch * 86'400;
    const year_month_day date{sys_days{days{days_since_epoch}}};
    // The microsecond remainder is 0..999999 because `seconds` was floored. For example, -1 gives
    // second -1 and 999999 microseconds, which is 1969-12-31 at 23:59:59.999999.
    return CivilTime{static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()),
                     static_cast<int>(second_of_day / 3600),
                     static_cast<int>(second_of_day / 60 % 60),
                     static_cast<int>(second_of_day % 60),
                     micros - seconds * kMicrosPerSecond};
}

QString format_date_time(const CivilTime& t) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d", t.year, t.month,
                                     t.day, t.hour, t.minute, t.second);
    // The format writes only ASCII, so decoding the buffer as Latin-1 gives the same characters.
    return QString::fromLatin1(buffer, length);
}

} // namespace

UtcMicros now_utc_micros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QString format_utc_iso_seconds(UtcMicros micros) {
    return format_date_time(to_civil(micros)) + QStringLiteral("+00:00");
}

QString format_utc_iso_micros(UtcMicros micros) {
    const CivilTime t = to_civil(micros);
    // Padding to six digits makes 5 microseconds show as ".000005".
    return format_date_time(t) + QLatin1Char('.') +
           QString::number(t.micros).rightJustified(6, QLatin1Char('0')) + QStringLiteral("+00:00");
}

QString format_utc_log_time(UtcMicros micros) {
    return format_date_time(to_civil(micros)) + QLatin1Char('Z');
}

QDateTime to_qdatetime_utc(UtcMicros micros) {
    // Flooring to milliseconds drops the sub-millisecond part towards the earlier time, also
    // before the epoch.
    return QDateTime::fromMSecsSinceEpoch(floor_div(micros, kMicrosPerMilli), Qt::UTC);
}

UtcMicros from_qdatetime(const QDateTime& time) {
    // The result is always a whole number of milliseconds, so a round trip through QDateTime loses
    // any finer part.
    return time.toMSecsSinceEpoch() * kMicrosPerMilli;
}

} // namespace norvale
