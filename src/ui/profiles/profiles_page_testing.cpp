/*
 * Runs the one-time test of a profile, given by path or taken from the library selection. Unlike
 * most actions, it explains why it refuses when busy. Load failures are reported the same way as
 * in Edit and Copy. The session runs the test dialog, and an empty result (no completed run)
 * counts as false.
 */
#include "diagnostics/log.h"
#include "profiles/profile_errors.h"
#include "profiles/profile_format.h"
#include "ui/profiles/profile_editor_sessions.h"
#include "ui/profiles/profiles_page.h"
#include "ui/shell/page_context.h"
#include "ui/shell/ui_error_code.h"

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
    // value_or(false) maps the dialog's empty result to false. A completed run returns the
    // session's own bool.
    return m_editors->run_profile_test(*profile, {}, &m_context.window_widget()).value_or(false);
}

} // namespace norvale
