/*
 * Runs the shared tail of an export. First it picks a destination through the window's dialog
 * responder and confirms replacing a file that already exists. After a successful write, it
 * records the folder in recent history and offers to open or reveal the written file. Callers get
 * a destination from choose_export_destination, write the file, then call finish_export with that
 * path. Every dialog and desktop call goes through PageContext, so tests can answer them.
 */
#include "ui/shell/export_flow.h"

#include "ui/help/action_dialog.h"
#include "ui/shell/desktop_services.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/page_context.h"
#include "workflows/recent_history_store.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace norvale {

QString save_dialog_initial_path(const QString& start_dir, const QString& default_name) {
    // With no start folder only the bare name is passed, which leaves the folder to the dialog.
    if (start_dir.isEmpty()) {
        return default_name;
    }
    // Example: start_dir "exports" and "report.csv" give "exports/report.csv", or
    // "exports\report.csv" on Windows.
    return QDir::toNativeSeparators(QDir(start_dir).filePath(default_name));
}

std::optional<ExportDestination> choose_export_destination(PageContext& context,
                                                           const SaveExportDialog& dialog) {
    // An explicit start folder wins over the one remembered in history.
    const QString start_dir =
        dialog.start_dir.isEmpty() ? context.history().export_picker_start_dir() : dialog.start_dir;
    const QString chosen = context.dialogs().choose_save_file(
        &context.window_widget(),
        FileDialogRequest{dialog.title, save_dialog_initial_path(start_dir, dialog.default_name),
                          dialog.filter});
    // An empty choice means the dialog was cancelled.
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    ExportDestination destination{chosen, false};
    // The check happens here rather than in the dialog, so the user's answer is carried in
    // overwrite. Declining returns nothing, the same as cancelling.
    if (QFileInfo::exists(chosen)) {
        const YesNoQuestion question{u"Replace Existing File"_s,
                                     u"The selected file already exists. Replace it?"_s, false};
        if (!context.dialogs().ask_yes_no(&context.window_widget(), question)) {
            return std::nullopt;
        }
        destination.overwrite = true;
    }
    return destination;
}

void finish_export(PageContext& context, const QString& destination, const QString& message,
                   bool remember_picker_location) {
    context.history().remember_export_dir(destination);
    // Passing false still records the export folder but leaves the picker's remembered location as
    // it was.
    if (remember_picker_location) {
        context.history().remember_picker_location(PickerCategory::ExportsDestination, destination,
                                                   /*treat_as_file=*/true);
    }
    show_export_complete(context, destination, message);
}

void show_export_complete(PageContext& context, const QString& destination, const QString& message) {
    // The absolute native path is used so that the message and both desktop calls name the same
    // full path, whatever form the destination came in.
    const QString path = QDir::toNativeSeparators(QFileInfo(destination).absoluteFilePath());
    ActionDialogRequest request;
    request.title = u"Export Complete"_s;
    request.heading = u"Export Complete"_s;
    request.body = message + u"\n\nSaved to: "_s + path;
    request.actions = {
        {OPEN_EXPORT_ACTION, u"Open"_s, ActionRole::Secondary},
        {SHOW_EXPORT_IN_FOLDER_ACTION, u"Show in Folder"_s, ActionRole::Secondary},
    };
    context.dialogs().open_action(
        &context.window_widget(), request,
        [&context, window = QPointer<QWidget>(&context.window_widget()),
         path](const std::optional<QString>& choice) {
            // The window pointer turns null if the window is destroyed before the user answers,
            // and context is captured by reference, so nothing is touched then. Closing without a
            // choice also does nothing.
            if (!window || !choice) {
                return;
            }
            if (*choice == OPEN_EXPORT_ACTION) {
                // The desktop's failure text is appended after the path.
                if (const std::optional<QString> failure = context.desktop().open_file(path)) {
                    context.show_error(u"Unable to open "_s + path + u": "_s + *failure);
                }
            } else if (*choice == SHOW_EXPORT_IN_FOLDER_ACTION) {
                if (const std::optional<QString> failure = context.desktop().reveal_file(path)) {
                    context.show_error(u"Unable to show "_s + path + u" in its folder: "_s + *failure);
                }
            }
        });
}

} // namespace norvale
