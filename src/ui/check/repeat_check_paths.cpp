/*
 * Settles the folder and profile paths needed to repeat a recent check. Each resolver trims the
 * stored path and returns it if it is still usable; otherwise it asks through a one-action dialog
 * whether to pick a replacement. It then opens a picker at a start folder that the recent history
 * suggests, and gives nullopt when the user declines or cancels. A replacement profile must also
 * load, and its load error goes to the context's show_error.
 */
#include "ui/check/repeat_check_paths.h"

#include "profiles/profile_errors.h"
#include "profiles/profile_format.h"
#include "ui/shell/dialog_responder.h"
#include "workflows/recent_history_store.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

const QString REPEAT_TITLE = u"Repeat Recent Check"_s;

bool loads_as_profile(const QString& path) {
    // The loaded profile is discarded; only a ProfileError counts as unusable, and any other
    // exception passes to the caller.
    try {
        load_profile(path);
        return true;
    } catch (const ProfileError&) {
        return false;
    }
}

// Asks whether to pick a replacement; true when the user chose the action.
bool wants_replacement(const RepeatCheckContext& context, const QString& heading, const QString& body,
                       const QString& action) {
    ActionDialogRequest request;
    request.title = REPEAT_TITLE;
    request.heading = heading;
    request.body = body;
    request.actions = {{u"replace"_s, action, ActionRole::Primary}};
    // Any answer other than the "replace" id, including no answer when the dialog is closed,
    // counts as declining.
    return context.dialogs.ask_action(context.parent, request) == std::optional<QString>(u"replace"_s);
}

} // namespace

std::optional<QString> resolve_repeat_package_path(const QString& path, const RepeatCheckContext& context) {
    const QString stored = path.trimmed();
    // An empty stored path, or one that now names a file, is treated like a missing folder.
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) {
        return stored;
    }
    const QString action = u"Choose Replacement Folder"_s;
    if (!wants_replacement(
            context, u"Folder Is Not Available"_s,
            u"The previously checked folder is unavailable. Choose a replacement folder to continue, "
            "or close this dialog to cancel."_s,
            action)) {
        return std::nullopt;
    }
    const QString start = context.history.package_picker_start_dir(PickerCategory::CheckPackageFolder, stored,
                                                                   {}, context.fallbacks);
    const QString chosen = context.dialogs.choose_folder(context.parent, {action, start, {}});
    // An empty result means the picker was cancelled.
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

std::optional<QString> resolve_repeat_profile_path(const QString& path, const RepeatCheckContext& context) {
    const QString stored = path.trimmed();
    // The cheap existence checks run before the profile is parsed.
    if (!stored.isEmpty() && QFileInfo(stored).isFile() && loads_as_profile(stored)) {
        return stored;
    }
    const QString action = u"Choose Replacement Profile"_s;
    if (!wants_replacement(
            context, u"Profile Is Not Available"_s,
            u"The previously used profile is unavailable or cannot be read. Choose a replacement "
            "profile to continue, or close this dialog to cancel."_s,
            action)) {
        return std::nullopt;
    }
    const QString start = context.history.profile_picker_start_dir(stored);
    const QString chosen = context.dialogs.choose_open_file(
        context.parent, {action, start, u"Norvale Profile (*.json);;JSON Files (*.json);;All Files (*)"_s});
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    // The picker does not check contents, so the chosen file is loaded once more. A failure is
    // reported only when show_error is set, with no exception pointer.
    try {
        load_profile(chosen);
    } catch (const ProfileError& error) {
        if (context.show_error) {
            context.show_error(u"Selected profile is not usable: "_s + error.message(), nullptr);
        }
        return std::nullopt;
    }
    return chosen;
}

} // namespace norvale
