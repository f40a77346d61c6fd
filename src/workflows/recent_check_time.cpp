/*
 * Turns a stored check completion timestamp into display and detail text. recent_check_time trims
 * the value and rewrites a trailing " UTC" or "Z" as +00:00. It then parses the value with
 * parse_iso, which returns the written clock time as an unconverted UTC QDateTime plus
 * microseconds and an optional offset. With an offset the time is moved to UTC and the details
 * give the normalized instant; without one it is shown as written. Blank or unparsable text yields
 * "Date unavailable".
 */
#include "workflows/recent_check_time.h"

#include <QDateTime>
#include <QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

inline const QString DATE_UNAVAILABLE = u"Date unavailable"_s;

struct ParsedTime {
    QDateTime local; // the written date and time, whole seconds, as UTC without conversion
    // Fraction of the second in microseconds; 0 when none was written.
    int micros = 0;
    // Signed offset from UTC in seconds; absent when the text carries none.
    std::optional<int> offset_seconds;
};

// Keeps six digits, padding on the right and truncating any beyond: "5" gives 500000 and "1234567"
// gives 123456.
int fraction_micros(const QString& digits) {
    return digits.isEmpty() ? 0 : digits.left(6).leftJustified(6, u'0').toInt();
}

std::optional<ParsedTime> parse_iso(const QString& text) {
    // Date, one separator, hours with optional minutes, seconds and fraction, then an optional offset.
    static const QRegularExpression pattern(
        uR"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2})(?::(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?)"
        uR"((?:([+-])(\d{2}):?(\d{2})(?::?(\d{2}))?)?$)"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // Groups that did not match read as 0, so hours alone give hh:00:00 and an offset without
    // seconds adds none.
    auto number = [&match](int group) {
        return match.captured(group).toInt();
    };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    // QDate and QTime reject impossible values such as month 13 or minute 60, and years below 1
    // are refused.
    if (number(1) < 1 || !date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    ParsedTime parsed;
    // Qt::UTC stores the written fields with no local-time conversion, so moving to UTC later is
    // plain second arithmetic.
    parsed.local = QDateTime(date, time, Qt::UTC);
    parsed.micros = fraction_micros(match.captured(7));
    if (match.hasCaptured(8)) {
        const int hours = number(9);
        const int minutes = number(10);
        const int seconds = number(11);
        if (hours > 23 || minutes > 59 || seconds > 59) {
            return std::nullopt;
        }
        const int magnitude = hours * 3600 + minutes * 60 + seconds;
        parsed.offset_seconds = match.captured(8) == u"-"_s ? -magnitude : magnitude;
    }
    return parsed;
}

QString display_text(const QDateTime& time, bool narrow) {
    static const std::array<QString, 12> months{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                                                u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
    const QDate date = time.date();
    // month() runs from 1 to 12, so subtracting 1 indexes the table; narrow puts a line feed
    // instead of a space before the time.
    return u"%1 %2, %3%4%5"_s.arg(months.at(static_cast<std::size_t>(date.month() - 1)))
        .arg(date.day())
        .arg(date.year())
        .arg(narrow ? u"\n"_s : u" "_s)
        .arg(time.time().toString(u"HH:mm"_s));
}

QString instant_text(const QDateTime& utc, int micros) {
    QString text = utc.toString(u"yyyy-MM-ddTHH:mm:ss"_s);
    // The fraction is written only when nonzero, padded to six digits: 5,000 µs gives ".005000".
    if (micros != 0) {
        text += u'.' + QString::number(micros).rightJustified(6, u'0');
    }
    return text + u"+00:00"_s;
}

} // namespace

RecentCheckTime recent_check_time(const std::optional<QString>& stored, bool narrow) {
    const QString value = stored.value_or(QString()).trimmed();
    if (value.isEmpty()) {
        return {DATE_UNAVAILABLE, u"No completion timestamp was retained; timezone is unavailable."_s};
    }
    const RecentCheckTime malformed{
        DATE_UNAVAILABLE, u"Stored timestamp: "_s + value +
                              u"\nThe timestamp is malformed or incomplete; timezone is unavailable."_s};
    // Without a T or space separator the pattern cannot match, so the value is rejected early; the
    // malformed text quotes the stored value back.
    if (!value.contains(u'T') && !value.contains(u' ')) {
        return malformed;
    }
    QString text = value;
    if (text.endsWith(u" UTC"_s)) {
        text = text.chopped(4) + u"+00:00"_s;
    } else if (text.endsWith(u'Z')) {
        text = text.chopped(1) + u"+00:00"_s;
    }
    const std::optional<ParsedTime> parsed = parse_iso(text);
    if (!parsed) {
        return malformed;
    }
    if (!parsed->offset_seconds) {
        return {
            display_text(parsed->local, narrow) + u" (timezone unknown)"_s,
            u"This legacy timestamp has no timezone or UTC offset, so its original timezone is unknown."_s};
    }
    // Subtracting the offset gives UTC: 10:00 written with -05:30 (-19,800 s) becomes 15:30.
    const QDateTime utc = parsed->local.addSecs(-*parsed->offset_seconds);
    return {display_text(utc, narrow) + u" UTC"_s, u"Normalized instant: "_s +
                                                       instant_text(utc, parsed->micros) +
                                                       u"\nCompletion time is shown in UTC."_s};
}

} // namespace norvale
