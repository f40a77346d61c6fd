/*
 * Builds the two path pickers of the Compare forms as bundles of three closures over the page
 * context: one opens the dialog, one records the chosen location and one offers recent paths in a
 * field. fill_if_empty drives a picker: it leaves a filled field alone, otherwise asks through
 * choose, writes the answer into the field and then calls remember, so the next picker of that
 * category starts there. The folder picker opens the folder dialog; the record picker opens the
 * open-file dialog filtered to .json files.
 */
#include "ui/compare/compare_path_picker.h"

#include "ui/shell/dialog_responder.h"
#include "ui/shell/page_context.h"
#include "ui/widgets/recent_paths.h"
#include "workflows/recent_history_store.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Both the Saved Record and JSON entries match *.json; the last entry lets any file be picked.
const QString SAVED_RECORD_FILTER = u"Saved Record (*.json);;JSON Files (*.json);;All Files (*)"_s;

} // namespace

// Only the surrounding blanks go: "  /data/a  " reads as "/data/a", and a field of blanks reads as
// empty.
QString path_field_text(const QLineEdit* field) {
    return field->text().trimmed();
}

bool fill_if_empty(const ComparePathPicker& picker, QLineEdit* field, PickerCategory category,
                   const QString& caption, const QLineEdit* peer) {
    // Any text counts as filled: no dialog opens and true is returned, whatever the text names.
    if (!path_field_text(field).isEmpty()) {
        return true;
    }
    // The field's own text and the peer's trimmed text are hints for the start directory; without
    // a peer the hint is an empty string.
    const QString chosen =
        picker.choose(category, caption, path_field_text(field), peer ? path_field_text(peer) : QString());
    // An empty answer means cancelled: the field stays empty and no location is remembered.
    if (chosen.isEmpty()) {
        return false;
    }
    field->setText(chosen);
    picker.remember(category, chosen);
    return true;
}

ComparePathPicker compare_folder_picker(PageContext& context) {
    // Each closure holds `context` by reference, so the returned picker must not outlive the page
    // context.
    return {[&context](PickerCategory category, const QString& caption, const QString& current,
                       const QString& peer) {
                // The history picks the start directory from the category and the two hint paths,
                // with default-constructed fallbacks.
                const QString start = context.history().package_picker_start_dir(category, current, peer,
                                                                                 PackagePickerFallbacks{});
                return context.dialogs().choose_folder(&context.window_widget(),
                                                       FileDialogRequest{caption, start, {}});
            },
            [&context](PickerCategory category, const QString& path) {
                // The folder picker passes false as the last argument here; the record picker
                // passes true.
                context.history().remember_picker_location(category, path, false);
            },
            [&context](QLineEdit* field) {
                offer_recent_paths(field, context.history(), RecentPathKind::Folders);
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
            },
            [&context](QLineEdit* field) {
                offer_recent_paths(field, context.history(), RecentPathKind::SavedRecords);
            }};
}

} // namespace norvale
