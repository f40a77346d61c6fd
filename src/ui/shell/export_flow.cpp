#include "ui/shell/export_flow.h"

#include "ui/help/action_dialog.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/main_window.h"
#include "workflows/recent_history_store.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace norvale {

QString save_dialog_initial_path(const QString& start_dir, const QString& default_name) {
    if (start_dir.isEmpty()) {
        return default_name;
    }
    return QDir::toNativeSeparators(QDir(start_dir).filePath(default_name));
}

std::optional<ExportDestination> choose_export_destination(MainWindow& window,
                                                           const SaveExportDialog& dialog) {
    const QString start_dir =
        dialog.start_dir.isEmpty() ? window.history().export_picker_start_dir() : dialog.start_dir;
    const QString chosen = window.dialogs().choose_save_file(
        &window, FileDialogRequest{dialog.title, save_dialog_initial_path(start_dir, dialog.default_name),
                                   dialog.filter});
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    ExportDestination destination{chosen, false};
    if (QFileInfo::exists(chosen)) {
        const YesNoQuestion question{u"Replace Existing File"_s,
                                     u"The selected file already exists. Replace it?"_s, false};
        if (!window.dialogs().ask_yes_no(&window, question)) {
            return std::nullopt;
        }
        destination.overwrite = true;
    }
    return destination;
}

void finish_export(MainWindow& window, const QString& destination, const QString& message,
                   bool remember_picker_location) {
    window.history().remember_export_dir(destination);
    if (remember_picker_location) {
        window.history().remember_picker_location(PickerCategory::ExportsDestination, destination,
                                                  /*treat_as_file=*/true);
    }
    window.dialogs().show_information(
        &window, information_request(u"Export Complete"_s, u"Export Complete"_s, message));
}

} // namespace norvale
