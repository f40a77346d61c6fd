#pragma once

#include <QString>

#include <optional>

namespace norvale {

class PageContext;

// What the save dialog of an export shows.
struct SaveExportDialog {
    QString title;
    QString default_name;
    QString filter;
    QString start_dir; // empty: the export start folder (export_picker_start_dir)
};

struct ExportDestination {
    QString path;
    bool overwrite = false; // the user confirmed replacing an existing file
};

// The dialog's initial path: the start folder joined with the default name, or the bare name.
QString save_dialog_initial_path(const QString& start_dir, const QString& default_name);

// The save dialog, then for an existing file the "Replace Existing File" question (No by default).
// Nothing when the dialog was cancelled or the replacement declined; both end an export silently.
std::optional<ExportDestination> choose_export_destination(PageContext& context,
                                                           const SaveExportDialog& dialog);

// After a successful export: the destination's folder joins the recent export folders and, when asked,
// becomes the remembered export-destination location; then "Export Complete" (show_export_complete).
void finish_export(PageContext& context, const QString& destination, const QString& message,
                   bool remember_picker_location = true);

// The action keys of "Export Complete".
inline const QString OPEN_EXPORT_ACTION = QStringLiteral("open_export");
inline const QString SHOW_EXPORT_IN_FOLDER_ACTION = QStringLiteral("show_export_in_folder");

// "Export Complete": `message`, the file written, and the buttons "Open" and "Show in Folder", which
// hand the file to the desktop (an error message when it cannot).
void show_export_complete(PageContext& context, const QString& destination, const QString& message);

} // namespace norvale
