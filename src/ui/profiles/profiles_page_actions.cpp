/*
 * Implements the profile page's actions. Most handlers first return when busy(), then resolve a
 * profile path from the argument, the library selection, the Check page's path or an open-file
 * dialog, and check it with report_missing. They then pass the loaded profile to
 * ProfileEditorSessions, the sharing helpers or the page links. Load failures are split two ways:
 * a ProfileError shows its own message, while any other exception is logged with an error code and
 * shown as a fixed message. A save or an import finishes the same way each time: remember the
 * path, emit profile_saved, rebuild the library, reselect the path, then announce the change.
 */
#include "ui/profiles/profiles_page.h"

#include "diagnostics/customer_storage.h"
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "profiles/profile_errors.h"
#include "profiles/profile_format.h"
#include "profiles/profile_sharing.h"
#include "support/digest.h"
#include "support/fs_path.h"
#include "ui/help/action_dialog.h"
#include "ui/operations/background_operations.h"
#include "ui/profiles/profile_editor_sessions.h"
#include "ui/profiles/starter_templates_panel.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/export_flow.h"
#include "ui/shell/page_context.h"
#include "ui/shell/page_links.h"
#include "ui/shell/ui_error_code.h"
#include "workflows/file_kind.h"
#include "workflows/recent_history_store.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTabWidget>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

const QString PROFILE_MISSING = u"The selected profile is no longer available."_s;
const QString FILE_UNREADABLE = u"This profile file could not be read."_s;
const QString TEMPLATE_GONE = u"Starter template is not available."_s;
const QString REPLACE_PROFILE_ACTION = u"replace_profile"_s;
const QString IMPORT_AS_COPY_ACTION = u"import_as_copy"_s;

// An empty path is rejected before the filesystem is touched. A filesystem error (for example, no
// permission to read the folder) is reported through `ec` rather than thrown, so it counts as "not
// a file".
bool is_existing_file(const QString& path) {
    std::error_code ec;
    return !path.isEmpty() && std::filesystem::is_regular_file(to_fs_path(path), ec) && !ec;
}

} // namespace

// The library is rebuilt after the message so that the row for a file deleted outside the app
// disappears. Callers stop as soon as this returns true.
bool ProfilesPage::report_missing(const QString& path) {
    if (is_existing_file(path)) {
        return false;
    }
    m_context.show_error(PROFILE_MISSING);
    refresh_library();
    return true;
}

// Tries, in order: the remembered picker folder if it is still a directory; `profile_path` itself
// if it is a directory, or its parent if it is a file; then the user profiles folder. If that last
// lookup fails, the result is empty. Example: with no remembered folder and an existing
// "/a/b/p.json", the result is "/a/b".
QString ProfilesPage::save_start_dir(const QString& profile_path) const {
    if (const auto remembered =
            picker_location(m_context.history().current(), PickerCategory::ProfilesProfileFile);
        remembered && QFileInfo(*remembered).isDir()) {
        return *remembered;
    }
    if (!profile_path.isEmpty()) {
        const QFileInfo info(profile_path);
        if (info.isDir()) {
            return info.absoluteFilePath();
        }
        if (info.isFile()) {
            return info.absolutePath();
        }
    }
    try {
        return user_profiles_dir();
    } catch (const Error&) {
        return {};
    }
}

void ProfilesPage::use_selected_for_check() {
    if (busy()) {
        return;
    }
    const QString path = selected_path();
    // Unlike copy_location, this also needs a valid selection. A file deleted since it was listed
    // is reported instead of being sent to the Check page.
    if (path.isEmpty() || !m_selection_valid || report_missing(path)) {
        return;
    }
    emit m_context.links().use_profile_for_check(path);
}

void ProfilesPage::choose_profile_file() {
    if (busy()) {
        return;
    }
    // The picker starts from the Check page's current path. The choice is remembered as the picker
    // location before it is sent to the Check page.
    const QString chosen = m_context.dialogs().choose_open_file(
        &m_context.window_widget(),
        {u"Choose Profile File"_s, m_context.history().profile_picker_start_dir(m_check_profile_path),
         PROFILE_FILE_FILTER});
    if (chosen.isEmpty()) {
        return;
    }
    m_context.history().remember_picker_location(PickerCategory::ProfilesProfileFile, chosen, true);
    emit m_context.links().use_profile_for_check(chosen);
}

void ProfilesPage::copy_location() {
    // No busy or existence check: the listed path is copied to the clipboard as it stands.
    const QString path = selected_path();
    if (!path.isEmpty()) {
        QGuiApplication::clipboard()->setText(path);
    }
}

void ProfilesPage::edit_profile(const QString& path) {
    log_info(u"Edit Profile button handler entered"_s, u"edit_profile_button_handler_entered"_s);
    log_info(u"Edit Profile requested"_s, u"edit_profile_requested"_s);
    // The re-entry check comes before the busy check, so a second click while the first is still
    // loading or choosing a file is only logged.
    if (m_editors->edit_in_progress()) {
        log_info(u"Edit Profile already in progress"_s, u"edit_profile_duplicate_invocation_ignored"_s);
        return;
    }
    log_info(u"Edit Profile precheck"_s, u"edit_profile_precheck_completed"_s, {{u"busy"_s, busy()}});
    if (busy()) {
        return;
    }
    // The flag is raised before any dialog or load so that the modal file dialog cannot start a
    // second Edit. Every early return below lowers it again, and the final check lowers it when no
    // editor opened.
    m_editors->set_edit_in_progress(true);
    bool editor_open = false;
    try {
        const QString library_path = selected_path();
        const QString typed = m_check_profile_path.trimmed();
        log_info(
            u"Edit Profile selection read"_s, u"edit_profile_selection_read_completed"_s,
            {{u"has_library_selection"_s, !library_path.isEmpty()}, {u"has_typed_path"_s, !typed.isEmpty()}});
        // Resolution order: the explicit argument, the library selection, then the trimmed Check
        // page path. The argument and the Check path both keep the "path_field" source label; only
        // the file dialog case changes it again.
        QString resolved = path.trimmed();
        QString source = u"path_field"_s;
        if (resolved.isEmpty() && !library_path.isEmpty()) {
            resolved = library_path;
            source = u"library_selection"_s;
        } else if (resolved.isEmpty()) {
            resolved = typed;
        }
        if (resolved.isEmpty()) {
            source = u"file_dialog"_s;
        }
        log_info(u"Edit Profile source resolved"_s, u"edit_profile_selection_kind_resolved"_s,
                 {{u"source"_s, source}});
        // The dialog only opens when all three sources are empty. Cancelling it ends the flow
        // without an error.
        if (resolved.isEmpty()) {
            resolved = m_context.dialogs().choose_open_file(
                &m_context.window_widget(),
                {u"Choose Profile File"_s, m_context.history().profile_picker_start_dir(typed),
                 PROFILE_FILE_FILTER});
            log_info(u"Edit Profile path resolution completed"_s, u"edit_profile_path_resolution_completed"_s,
                     {{u"chosen"_s, !resolved.isEmpty()}});
            if (resolved.isEmpty()) {
                m_editors->set_edit_in_progress(false);
                return;
            }
            m_context.history().remember_picker_location(PickerCategory::ProfilesProfileFile, resolved, true);
        }
        const QFileInfo info(resolved);
        const bool exists = is_existing_file(resolved);
        const QString suffix = info.suffix().toLower();
        // The log records only the first 8 hex characters of a digest of the path, and a size of
        // -1 when the file is missing.
        log_info(u"Edit Profile file checked"_s, u"edit_profile_file_check_completed"_s,
                 {{u"path_exists"_s, exists},
                  {u"suffix"_s, suffix.isEmpty() ? u"none"_s : suffix},
                  {u"profile_ref"_s, Digest::hex_of(resolved.toUtf8()).left(8)},
                  {u"size_bytes"_s, exists ? info.size() : qint64{-1}}});
        if (report_missing(resolved)) {
            m_editors->set_edit_in_progress(false);
            return;
        }
        std::optional<PackageProfile> profile;
        log_info(u"Edit Profile load started"_s, u"edit_profile_load_started"_s);
        // Load failures are handled here and leave `profile` empty. The outer catch therefore only
        // sees failures while building or opening the editor.
        try {
            profile = load_profile(resolved);
        } catch (const ProfileError& error) {
            m_context.show_error(u"Unable to open profile editor: "_s + error.message());
        } catch (const std::exception&) {
            log_exception(u"Edit Profile load failed"_s, u"edit_profile_load_failed"_s,
                          {{u"error_code"_s, ui_error_code(FILE_UNREADABLE, std::current_exception())}});
            m_context.show_error(FILE_UNREADABLE);
        }
        if (!profile) {
            m_editors->set_edit_in_progress(false);
            return;
        }
        log_info(u"Edit Profile load completed"_s, u"edit_profile_load_completed"_s);
        ProfileEditorOptions options;
        options.profile = *profile;
        options.source_path = resolved;
        options.save_start_dir = save_start_dir(resolved);
        // Success is a non-null editor. In that case the edit flag is left raised for the open
        // editor.
        editor_open = m_editors->open(ProfileEditorSessions::Mode::Edit, std::move(options), {},
                                      m_templates->templates()) != nullptr;
    } catch (const std::exception&) {
        log_exception(u"Edit Profile could not be opened"_s, u"edit_profile_open_failed"_s,
                      {{u"error_code"_s, ui_error_code(safe_customer_message(), std::current_exception())}});
        m_context.show_error(safe_customer_message());
    }
    // Covers both a null editor and an exception caught above.
    if (!editor_open) {
        m_editors->set_edit_in_progress(false);
    }
}

void ProfilesPage::create_copy() {
    // Copy is refused while an Edit is being started, as well as while busy.
    if (busy() || m_editors->edit_in_progress()) {
        return;
    }
    const QString path = selected_path();
    if (path.isEmpty() || report_missing(path)) {
        return;
    }
    std::optional<PackageProfile> profile;
    try {
        profile = load_profile(path);
    } catch (const ProfileError& error) {
        m_context.show_error(u"Unable to create a copy of this profile: "_s + error.message());
        return;
    } catch (const std::exception&) {
        log_exception(u"Profile copy could not be loaded"_s, u"profile_copy_load_failed"_s,
                      {{u"error_code"_s, ui_error_code(FILE_UNREADABLE, std::current_exception())}});
        m_context.show_error(FILE_UNREADABLE);
        return;
    }
    // Unlike Edit, the options carry no source_path. The copy starts from the loaded profile, with
    // the proposed name "<name> (Copy)".
    ProfileEditorOptions options;
    options.profile = *profile;
    options.save_start_dir = save_start_dir(path);
    // Example: a profile named "Retail" in "retail.json" gives "Copy of Retail · source:
    // retail.json".
    options.origin_label = u"Copy of %1 · source: %2"_s.arg(profile->name, QFileInfo(path).fileName());
    try {
        m_editors->open(ProfileEditorSessions::Mode::Copy, std::move(options), profile->name + u" (Copy)"_s,
                        m_templates->templates());
    } catch (const std::exception&) {
        log_exception(u"Profile copy editor could not be opened"_s, u"profile_copy_open_failed"_s,
                      {{u"error_code"_s, ui_error_code(safe_customer_message(), std::current_exception())}});
        m_context.show_error(safe_customer_message());
    }
}

void ProfilesPage::open_new_profile() {
    if (busy()) {
        return;
    }
    log_info(u"New profile requested"_s, u"new_profile_requested"_s);
    try {
        // No save start folder: the guided save proposes "{id}.json" in the user profiles folder.
        m_editors->open(ProfileEditorSessions::Mode::GuidedCreation, {}, {}, m_templates->templates(),
                        GuidedStart{});
    } catch (const std::exception&) {
        log_exception(u"New profile editor could not be opened"_s, u"new_profile_open_failed"_s,
                      {{u"error_code"_s, ui_error_code(safe_customer_message(), std::current_exception())}});
        m_context.show_error(safe_customer_message());
    }
}

void ProfilesPage::export_profile() {
    if (busy()) {
        return;
    }
    // The source comes from the library selection, then the Check page path, then a file dialog.
    // Unlike Edit, there is no existence check here.
    QString source = selected_path();
    if (source.isEmpty()) {
        source = m_check_profile_path.trimmed();
    }
    if (source.isEmpty()) {
        source = m_context.dialogs().choose_open_file(
            &m_context.window_widget(),
            {u"Choose Profile to Export"_s, m_context.history().profile_picker_start_dir(QString()),
             PROFILE_FILE_FILTER});
        if (source.isEmpty()) {
            return;
        }
    }
    // The suggested file name uses the complete base name, so "retail.v2.json" becomes
    // "retail.v2_shared.json".
    const std::optional<ExportDestination> destination = choose_export_destination(
        m_context, {u"Export Profile"_s, QFileInfo(source).completeBaseName() + u"_shared.json"_s,
                    PROFILE_FILE_FILTER, QString()});
    if (!destination) {
        return;
    }
    QString written;
    try {
        // On failure the helper's message is shown and history is left unchanged. The paths are
        // only remembered after a successful write.
        written = export_profile_for_sharing(source, destination->path, destination->overwrite);
    } catch (const Error& error) {
        m_context.show_error(error.message());
        return;
    }
    m_context.history().remember_profile_path(source);
    m_context.history().remember_picker_location(PickerCategory::ProfilesProfileFile, source, true);
    finish_export(m_context, written, u"Profile exported successfully."_s);
}

std::optional<QString> ProfilesPage::ask_import_conflict(const QString& existing_path) {
    // The file's base name is the fallback if the existing profile cannot be parsed. Only
    // ProfileError is caught here.
    QString name = QFileInfo(existing_path).completeBaseName();
    try {
        name = load_profile(existing_path).name;
    } catch (const ProfileError&) {
        // The file name stands in for a name that cannot be read.
    }
    ActionDialogRequest request;
    request.title = u"Profile Already in Library"_s;
    request.heading = u"Profile Already in Library"_s;
    request.body = u"Your profile library already has a profile with this id: \""_s + name + u"\" ("_s +
                   QDir::toNativeSeparators(existing_path) +
                   u").\n\nReplace it with the imported profile, or import it as a copy with a new id "
                   u"and \"(copy)\" after its name."_s;
    request.actions = {{REPLACE_PROFILE_ACTION, u"Replace"_s, ActionRole::Danger},
                       {IMPORT_AS_COPY_ACTION, u"Import as Copy"_s, ActionRole::Secondary}};
    request.close_label = u"Cancel"_s;
    // Returns the key of the chosen action, which import_profile compares with
    // REPLACE_PROFILE_ACTION; any other key means import as a copy.
    return m_context.dialogs().ask_action(&m_context.window_widget(), request);
}

void ProfilesPage::import_profile() {
    if (busy()) {
        return;
    }
    const QString source = m_context.dialogs().choose_open_file(
        &m_context.window_widget(),
        {u"Import Profile"_s, m_context.history().profile_picker_start_dir(m_check_profile_path),
         PROFILE_FILE_FILTER});
    if (source.isEmpty()) {
        return;
    }
    QString imported;
    try {
        const QString folder = user_profiles_dir();
        // Refuse is what the import receives when no library file shares the source's id, so the
        // conflict question is only asked when there is a clash.
        ImportIdConflict on_conflict = ImportIdConflict::Refuse;
        if (const std::optional<QString> existing = library_profile_with_same_id(source, folder)) {
            const std::optional<QString> choice = ask_import_conflict(*existing);
            if (!choice) {
                // Cancel ends the import silently, before anything is written.
                return;
            }
            on_conflict =
                *choice == REPLACE_PROFILE_ACTION ? ImportIdConflict::Replace : ImportIdConflict::Copy;
        }
        imported = import_profile_for_sharing(source, folder, on_conflict).destination_path;
    } catch (const Error& error) {
        m_context.show_error(refused_file_message(source, JsonFileKind::Profile, error.message()));
        return;
    }
    // The imported file becomes the Check page's profile. The steps that follow match
    // on_profile_saved, and the information dialog comes last.
    m_check_profile_path = imported;
    m_context.history().remember_profile_path(imported);
    m_context.history().remember_picker_location(PickerCategory::ProfilesProfileFile, imported, true);
    emit m_context.links().profile_saved(imported);
    refresh_library();
    select_path(imported);
    announce_library_change();
    m_context.dialogs().show_information(
        &m_context.window_widget(), information_request(u"Import Complete"_s, u"Import Complete"_s,
                                                        u"Profile imported successfully:\n"_s + imported));
}

void ProfilesPage::use_template_for_check() {
    if (busy()) {
        return;
    }
    const StarterProfileTemplate* item = m_templates->selected_template();
    if (item == nullptr) {
        m_context.show_error(TEMPLATE_GONE);
        return;
    }
    // The name is copied while `item` is known to be valid. Only the copy is used after the
    // library refresh below.
    const QString name = item->name;
    QString created;
    try {
        created = create_user_profile_from_template(item->template_id);
    } catch (const Error& error) {
        m_context.show_error(u"Unable to use starter template: "_s + error.message());
        return;
    }
    refresh_library();
    announce_library_change();
    emit m_context.links().use_profile_for_check(created);
    // The status names the template, while the Check page receives the newly created user profile
    // file.
    m_context.operations().progress().set_status(u"Starter template ready for Check Package: "_s + name);
}

// Read-only, so it runs without the busy check.
void ProfilesPage::preview_template() {
    const StarterProfileTemplate* item = m_templates->selected_template();
    if (item == nullptr) {
        m_context.show_error(TEMPLATE_GONE);
        return;
    }
    m_context.dialogs().show_information(&m_context.window_widget(),
                                         information_request(u"Starter Template: "_s + item->name, item->name,
                                                             starter_template_preview_body(*item),
                                                             /*scrollable_body=*/true));
}

void ProfilesPage::customize_template() {
    if (busy()) {
        return;
    }
    const StarterProfileTemplate* item = m_templates->selected_template();
    if (item == nullptr) {
        m_context.show_error(TEMPLATE_GONE);
        return;
    }
    ProfileEditorOptions options;
    options.profile = item->profile;
    // The timestamps are cleared so the new draft does not carry the template's created and
    // modified times.
    options.profile->created_utc.reset();
    options.profile->modified_utc.reset();
    options.origin_label = u"Starter template: "_s + item->name;
    try {
        m_editors->open(ProfileEditorSessions::Mode::GuidedCustomize, std::move(options), {},
                        m_templates->templates(), GuidedStart{item->template_id, 1});
    } catch (const std::exception&) {
        log_exception(u"Starter template editor could not be opened"_s, u"new_profile_open_failed"_s,
                      {{u"error_code"_s, ui_error_code(safe_customer_message(), std::current_exception())}});
        m_context.show_error(safe_customer_message());
    }
}

void ProfilesPage::browse_starter_templates() {
    if (busy()) {
        return;
    }
    // Switches the tab widget to index 1 and then customizes the selected template. With nothing
    // selected, the TEMPLATE_GONE error is shown.
    m_tabs->setCurrentIndex(1);
    customize_template();
}

void ProfilesPage::on_profile_saved(const QString& path) {
    m_check_profile_path = path;
    m_context.history().remember_profile_path(path);
    m_context.history().remember_picker_location(PickerCategory::ProfilesProfileFile, path, true);
    emit m_context.links().profile_saved(path);
    // The library is rebuilt before select_path, because the rebuild replaces the rows that the
    // selection refers to.
    refresh_library();
    select_path(path);
    announce_library_change();
}

} // namespace norvale
