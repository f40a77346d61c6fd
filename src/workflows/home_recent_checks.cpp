/*
 * Filters and formats the recent-check history that the Home page shows. Outcomes are normalised,
 * and recent_outcome_colors is the single list of recognised outcomes. is_retained_recent_outcome
 * accepts exactly what that function colours, so adding a case there also widens what is retained.
 * The two details builders produce newline-joined text for setup rows and result rows.
 */
#include "workflows/home_recent_checks.h"

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// An absent value and an empty string both read "Not recorded".
QString or_not_recorded(const std::optional<QString>& value) {
    const QString text = value.value_or(QString());
    return text.isEmpty() ? u"Not recorded"_s : text;
}

} // namespace

QString normalized_recent_outcome(const QString& outcome) {
    // For example, " pass_with_warnings " becomes "PASS WITH WARNINGS".
    return outcome.trimmed().toUpper().replace(u'_', u' ');
}

std::optional<OutcomeColors> recent_outcome_colors(const QString& normalized_outcome) {
    if (normalized_outcome == u"PASS"_s) {
        return OutcomeColors{u"#144233"_s, u"#8DE7C3"_s};
    }
    if (normalized_outcome == u"PASS WITH WARNINGS"_s || normalized_outcome == u"WARN"_s ||
        normalized_outcome == u"WARNING"_s) {
        return OutcomeColors{u"#4A3C1C"_s, u"#F5D78E"_s};
    }
    if (normalized_outcome == u"FAIL"_s) {
        return OutcomeColors{u"#4A2028"_s, u"#FFB1BE"_s};
    }
    return std::nullopt;
}

bool is_retained_recent_outcome(const std::optional<QString>& outcome) {
    return outcome.has_value() && recent_outcome_colors(normalized_recent_outcome(*outcome)).has_value();
}

std::vector<RecentCheckEntry> retained_recent_checks(const std::vector<RecentCheckEntry>& entries) {
    std::vector<RecentCheckEntry> kept;
    for (const RecentCheckEntry& entry : entries) {
        // The limit is tested before each entry, so the loop stops once five entries are kept.
        // Entries with an unrecognised or absent outcome are skipped and do not count toward the
        // limit.
        if (static_cast<int>(kept.size()) == HOME_RECENT_RESULTS_LIMIT) {
            break;
        }
        if (is_retained_recent_outcome(entry.outcome)) {
            kept.push_back(entry);
        }
    }
    return kept;
}

QString recent_setup_details(const RecentCheckEntry& entry, const QString& display,
                             const QString& time_details) {
    auto path_or_not_recorded = [](const QString& path) {
        return path.isEmpty() ? u"Not recorded"_s : path;
    };
    // time_details is inserted as given, between the stored timestamp and the previous result. The
    // previous result shows the outcome in its stored form, not normalised.
    return QStringList{
        u"Folder: "_s + path_or_not_recorded(entry.package_path),
        u"Profile: "_s + path_or_not_recorded(entry.profile_path),
        u"Last check: "_s + display,
        u"Stored timestamp: "_s + or_not_recorded(entry.checked_at),
        time_details,
        u"Previous result: "_s + or_not_recorded(entry.outcome),
        u"Restoring fills Folder and Profile only; run Check again to assess current contents."_s,
    }
        .join(u'\n');
}

QString recent_result_details(const RecentCheckEntry& entry, const QString& folder_name,
                              const QString& profile_name, const QString& display,
                              const QString& time_details) {
    // Unlike the setup details, an absent outcome leaves the line as "Recorded result: " with
    // nothing after it.
    return QStringList{
        u"Action: Check Folder"_s,
        u"Folder: "_s + folder_name,
        u"Profile: "_s + profile_name,
        u"Recorded result: "_s + entry.outcome.value_or(QString()),
        u"Stored timestamp: "_s + or_not_recorded(entry.checked_at),
        u"Date & time: "_s + display,
        time_details,
        u"This is a retained historical outcome; it does not restore results or enable exports."_s,
    }
        .join(u'\n');
}

} // namespace norvale
