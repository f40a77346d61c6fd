/*
 * Holds one in-memory RecentHistory and saves the whole record to disk after each change. Each
 * remember_* method copies the current record, updates one field through a helper and passes the
 * copy to replace. replace makes the copy current, writes it and, unless told otherwise, emits
 * recent_lists_changed. remember_picker_location edits the current record in place and writes it
 * without any signal. The start-directory queries only read the current record and forward it to
 * the namespace functions of the same name. Call load before the first change, or the first write
 * replaces the file with the default-constructed record.
 */
#include "workflows/recent_history_store.h"

#include "diagnostics/log.h"
#include "support/utc_time.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace norvale {

RecentHistoryStore::RecentHistoryStore(QObject* parent)
    : QObject(parent) {}

void RecentHistoryStore::load() {
    // This only assigns the current record, so unlike replace it emits no recent_lists_changed.
    m_current = load_recent_history();
}

// Any std::exception from saving is logged under the given message and event and then swallowed,
// so callers see only the boolean while m_current keeps the unsaved change.
bool RecentHistoryStore::write(const QString& failure_message, const QString& failure_event) {
    try {
        save_recent_history(m_current);
        return true;
    } catch (const std::exception&) {
        log_exception(failure_message, failure_event);
        return false;
    }
}

bool RecentHistoryStore::replace(const RecentHistory& history, bool lists_changed) {
    m_current = history;
    const bool written = write(u"Unable to save recent history"_s, u"recent_history_save_failed"_s);
    if (lists_changed) {
        // The signal follows the write whatever its outcome, so listeners see the in-memory lists
        // even when saving failed.
        emit recent_lists_changed();
    }
    return written;
}

void RecentHistoryStore::remember_package_path(const QString& path) {
    // Changing a copy means m_current changes only inside replace, in one assignment.
    RecentHistory next = m_current;
    next.packages = add_recent_path(next.packages, path);
    replace(next);
}

void RecentHistoryStore::remember_profile_path(const QString& path) {
    RecentHistory next = m_current;
    next.profiles = add_recent_path(next.profiles, path);
    replace(next);
}

void RecentHistoryStore::remember_manifest_path(const QString& path) {
    RecentHistory next = m_current;
    next.manifests = add_recent_path(next.manifests, path);
    replace(next);
}

void RecentHistoryStore::remember_export_dir(const QString& destination) {
    const std::optional<QString> folder = export_folder_of(destination);
    // When export_folder_of yields no folder, nothing is stored, written or signalled.
    if (!folder) {
        return;
    }
    RecentHistory next = m_current;
    next.export_dirs = add_recent_path(next.export_dirs, *folder);
    // The export folders are not among the lists the signal announces, so no refresh is requested.
    replace(next, /*lists_changed=*/false);
}

void RecentHistoryStore::remember_recent_check_setup(const QString& folder, const QString& profile,
                                                     const std::optional<QString>& checked_at,
                                                     const std::optional<QString>& outcome) {
    RecentHistory next = m_current;
    next.recent_checks = add_recent_check_entry(next.recent_checks, folder, profile, checked_at, outcome);
    replace(next);
}

bool RecentHistoryStore::remember_picker_location(PickerCategory category, const QString& selected_path,
                                                  bool treat_as_file) {
    const std::optional<QString> folder = picker_location_folder(selected_path, treat_as_file);
    if (!folder) {
        return false;
    }
    // This bypasses replace, so no recent_lists_changed is emitted.
    m_current.picker_locations =
        with_picker_location(m_current.picker_locations, to_string(category), *folder);
    // The write result is ignored, so true means the location was stored in memory, not that it
    // was saved.
    write(u"Unable to save remembered picker location"_s, u"picker_location_save_failed"_s);
    return true;
}

void RecentHistoryStore::set_first_run_dismissed(bool dismissed) {
    RecentHistory next = m_current;
    next.first_run_dismissed = dismissed;
    replace(next, /*lists_changed=*/false);
}

void RecentHistoryStore::clear_recent_activity() {
    replace(cleared_recent_activity(m_current));
}

QString RecentHistoryStore::package_picker_start_dir(PickerCategory category, const QString& current_value,
                                                     const QString& peer_value,
                                                     const PackagePickerFallbacks& fallbacks) const {
    // The qualified name selects the namespace-level function rather than recursing into this
    // member.
    return norvale::package_picker_start_dir(m_current, category, current_value, peer_value, fallbacks);
}

QString RecentHistoryStore::record_picker_start_dir(PickerCategory category, const QString& current_value,
                                                    const QString& peer_value) const {
    return norvale::record_picker_start_dir(m_current, category, current_value, peer_value);
}

QString RecentHistoryStore::profile_picker_start_dir(const QString& current_value) const {
    return norvale::profile_picker_start_dir(m_current, current_value);
}

QString RecentHistoryStore::export_picker_start_dir() const {
    return norvale::export_picker_start_dir(m_current);
}

QString recent_check_timestamp(const QDateTime& completed_at) {
    // The value goes through from_qdatetime before format_utc_iso_seconds renders it.
    return format_utc_iso_seconds(from_qdatetime(completed_at));
}

} // namespace norvale
