#pragma once

#include "workflows/picker_locations.h"
#include "workflows/recent_history.h"

#include <QObject>

#include <optional>

namespace norvale {

// The window's current recent history. Every change builds a new record from the current one, makes it
// current and writes the file; a failed write is logged and the change stays in memory, so the next
// successful write carries it. GUI thread only.
class RecentHistoryStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecentHistoryStore)

public:
    explicit RecentHistoryStore(QObject* parent = nullptr);

    // Reads the file (never fails) and makes its content current without writing it back.
    void load();
    const RecentHistory& current() const { return m_current; }

    // Makes `history` current and writes it; `lists_changed` tells whether the recent lists need a refresh.
    // Returns whether the file was written.
    bool replace(const RecentHistory& history, bool lists_changed = true);

    void remember_package_path(const QString& path);
    void remember_profile_path(const QString& path);
    void remember_manifest_path(const QString& path);
    // The destination's folder goes to the export folders; the lists shown are not refreshed.
    void remember_export_dir(const QString& destination);
    void remember_recent_check_setup(const QString& folder, const QString& profile,
                                     const std::optional<QString>& checked_at,
                                     const std::optional<QString>& outcome);
    // Remembers the folder of the picked path for the category; false when nothing was remembered (blank
    // path or missing folder). A failed write is logged as `picker_location_save_failed`.
    bool remember_picker_location(PickerCategory category, const QString& selected_path, bool treat_as_file);

    void set_first_run_dismissed(bool dismissed);
    // Empties the lists, the recent checks and the picker locations; keeps the Getting Started choice.
    void clear_recent_activity();

    QString package_picker_start_dir(PickerCategory category, const QString& current_value,
                                     const QString& peer_value,
                                     const PackagePickerFallbacks& fallbacks) const;
    QString record_picker_start_dir(PickerCategory category, const QString& current_value,
                                    const QString& peer_value) const;
    QString profile_picker_start_dir(const QString& current_value) const;
    QString export_picker_start_dir() const;

signals:
    // The recent folders, profiles, records or check setups changed: the Home lists refresh.
    void recent_lists_changed();

private:
    bool write(const QString& failure_message, const QString& failure_event);

    RecentHistory m_current;
};

// The `checked_at` text of a recent check: UTC, ISO 8601, whole seconds, "+00:00".
QString recent_check_timestamp(const QDateTime& completed_at);

} // namespace norvale
