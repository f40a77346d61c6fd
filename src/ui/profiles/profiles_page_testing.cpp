#include "diagnostics/log.h"
#include "profiles/profile_errors.h"
#include "profiles/profile_format.h"
#include "ui/profiles/editor/profile_test_dialog.h"
#include "ui/profiles/profiles_page.h"
#include "ui/shell/page_context.h"
#include "ui/shell/ui_error_code.h"

#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace norvale {

bool ProfilesPage::test_profile(const QString& path) {
    if (busy()) {
        m_context.show_error(u"Wait for the current operation to finish before testing a profile."_s);
        return false;
    }
    const QString source = path.isEmpty() ? selected_path() : path;
    if (source.isEmpty()) {
        return false;
    }
    std::optional<PackageProfile> profile;
    try {
        profile = load_profile(source);
    } catch (const ProfileError& error) {
        m_context.show_error(u"Unable to test this profile: "_s + error.message());
        return false;
    } catch (const std::exception&) {
        const QString message = u"This profile file could not be read."_s;
        log_exception(u"Profile test could not load the profile"_s, u"profile_test_load_failed"_s,
                      {{u"error_code"_s, ui_error_code(message, std::current_exception())}});
        m_context.show_error(message);
        return false;
    }
    return run_profile_test(*profile, {}, &m_context.window_widget()).value_or(false);
}

std::optional<bool> ProfilesPage::run_profile_test(const PackageProfile& profile, const QString& start_folder,
                                                   QWidget* parent) {
    if (busy()) {
        m_context.show_error(u"Wait for the current operation to finish before testing a profile."_s);
        return std::nullopt;
    }
    QPointer<ProfileTestDialog> dialog =
        new ProfileTestDialog(profile, start_folder, m_context.dialogs(), parent);
    emit test_dialog_opened(dialog);
    dialog->exec();
    // The parent may have gone away while the dialog ran; then no result is available.
    const bool completed = dialog && dialog->has_completed_result();
    delete dialog.data();
    return completed;
}

void ProfilesPage::on_editor_test_requested(ProfileEditorDialog* editor, const PackageProfile& profile) {
    QPointer<ProfileEditorDialog> alive(editor);
    // The guided creation dialog carries a sample folder; the plain editor has none and wants the outcome.
    const auto* sample = editor->findChild<QLineEdit*>(u"guidedProfileSampleFolder"_s);
    const bool plain_editor = sample == nullptr;
    const QString start = plain_editor ? QString() : sample->text().trimmed();
    const bool completed = run_profile_test(profile, start, editor).value_or(false);
    if (alive && plain_editor) {
        alive->record_profile_test_result(completed);
    }
}

} // namespace norvale
