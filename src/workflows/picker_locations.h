#pragma once

#include "workflows/recent_history.h"

#include <QString>

#include <optional>

namespace norvale {

// Folder values of the window that a folder dialog may start in when nothing better is known.
struct PackagePickerFallbacks {
    QString check_folder;    // the Check page's folder field
    QString verify_folder;   // the Verify page's folder field
    QString last_check_root; // the root folder of the last completed check
};

// The folder a text names: itself when it is an existing folder, the parent of an existing file; else
// absent. Native separators.
std::optional<QString> folder_of_existing_path(const QString& value);

// The first of the system's Documents locations that exists as a folder.
std::optional<QString> documents_fallback_dir();

// The demo folder that test builds open by default; "C:/Temp/Selvane_Demo" on Windows, "Selvane_Demo"
// in the temporary folder elsewhere.
QString demo_package_folder();

// The folder to remember for a picked path (the path itself, or its parent when it names a file), in
// native form; absent when the selection is blank or that folder does not exist.
std::optional<QString> picker_location_folder(const QString& selected_path, bool treat_as_file);

// The folder that received an export: the destination's parent in native form; absent for a blank one.
std::optional<QString> export_folder_of(const QString& destination);

// Start folders of the window's file dialogs; empty lets the dialog choose. A remembered location that
// has gone is skipped and logged (event `picker_fallback`).
QString package_picker_start_dir(const RecentHistory& history, PickerCategory category,
                                 const QString& current_value, const QString& peer_value,
                                 const PackagePickerFallbacks& fallbacks);
QString record_picker_start_dir(const RecentHistory& history, PickerCategory category,
                                const QString& current_value, const QString& peer_value);
QString profile_picker_start_dir(const RecentHistory& history, const QString& current_value);
QString export_picker_start_dir(const RecentHistory& history);

} // namespace norvale
