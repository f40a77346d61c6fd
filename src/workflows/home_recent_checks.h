#pragma once

#include "workflows/recent_history.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace norvale {

// The Home page shows at most this many retained outcomes.
inline constexpr int HOME_RECENT_RESULTS_LIMIT = 5;

// A stored outcome trimmed, upper-cased and with "_" turned into blanks.
QString normalized_recent_outcome(const QString& outcome);

// "PASS", "PASS WITH WARNINGS", "WARN", "WARNING" or "FAIL" once normalised; nothing else is shown as a
// result.
bool is_retained_recent_outcome(const std::optional<QString>& outcome);

// Background and text colour of a result cell; absent outside the retained outcomes.
struct OutcomeColors {
    QString background;
    QString text;
};
std::optional<OutcomeColors> recent_outcome_colors(const QString& normalized_outcome);

// The entries with a retained outcome, in history order, at most HOME_RECENT_RESULTS_LIMIT.
std::vector<RecentCheckEntry> retained_recent_checks(const std::vector<RecentCheckEntry>& entries);

// The seven-or-eight-line details of a recent check setup row. `display` and `time_details` come from
// recent_check_time for the entry's stored time.
QString recent_setup_details(const RecentCheckEntry& entry, const QString& display,
                             const QString& time_details);

// The details of a retained result row, with the names the table shows.
QString recent_result_details(const RecentCheckEntry& entry, const QString& folder_name,
                              const QString& profile_name, const QString& display,
                              const QString& time_details);

} // namespace norvale
