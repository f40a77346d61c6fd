#include "ui/compare/compare_path_picker.h"

#include "ui/shell/dialog_responder.h"
#include "ui/shell/page_context.h"
#include "workflows/recent_history_store.h"

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

const QString SAVED_RECORD_FILTER = u"Saved Record (*.json);;JSON Files (*.json);;All Files (*)"_s;

} // namespace

ComparePathPicker compare_folder_picker(PageContext& context) {
    return {[&context](PickerCategory category, const QString& caption, const QString& current,
                       const QString& peer) {
                const QString start = context.history().package_picker_start_dir(category, current, peer,
                                                                                 PackagePickerFallbacks{});
                return context.dialogs().choose_folder(&context.window_widget(),
                                                       FileDialogRequest{caption, start, {}});
            },
            [&context](PickerCategory category, const QString& path) {
                context.history().remember_picker_location(category, path, false);
            }};
}

ComparePathPicker compare_record_picker(PageContext& context) {
    return {[&context](PickerCategory category, const QString& caption, const QString& current,
                       const QString& peer) {
                const QString start = context.history().record_picker_start_dir(category, current, peer);
                return context.dialogs().choose_open_file(
                    &context.window_widget(), FileDialogRequest{caption, start, SAVED_RECORD_FILTER});
            },
            [&context](PickerCategory category, const QString& path) {
                context.history().remember_picker_location(category, path, true);
            }};
}

} // namespace norvale
