#pragma once

#include <QString>

#include <optional>

namespace norvale {

// How a recent check's stored `checked_at` reads on the Home page: the display text and the explanation
// that goes into the details.
struct RecentCheckTime {
    QString display;
    QString details;

    bool operator==(const RecentCheckTime&) const = default;
};

// The stored value (trimmed) read as ISO 8601 with " UTC" and "Z" taken as +00:00. A value with an offset
// shows in UTC, one without shows as it is with "(timezone unknown)", and anything blank or unreadable
// shows "Date unavailable". `narrow` puts the time on a second line.
RecentCheckTime recent_check_time(const std::optional<QString>& stored, bool narrow);

} // namespace norvale
