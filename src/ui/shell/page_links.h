#pragma once

#include "profiles/starter_templates.h"
#include "ui/profiles/profile_library.h"

#include <QObject>
#include <QString>

#include <vector>

namespace norvale {

// Requests that travel between pages. A page emits what it wants done elsewhere; the page that can do it
// connects. Keeps the pages independent of each other's classes.
class PageLinks final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageLinks)

public:
    using QObject::QObject;

signals:
    // A check has started: other pages withdraw the exports of results they show.
    void check_started();
    // A saved record was written or chosen; the Verify page puts it into its saved record field.
    void saved_record_offered(const QString& path);
    // A profile file was saved (editor or import); results that name it are no longer current.
    void profile_saved(const QString& path);
    // An editor created a new profile file (after `profile_saved` for it); the Check page says so.
    void profile_created(const QString& path);
    // Show the Check page with this profile selected.
    void use_profile_for_check(const QString& path);
    // A check completed and its outcome is known (Home page summaries).
    void check_completed(const QString& folder, const QString& profile_path, const QString& outcome);
    // Open the Verify page for this folder and saved record (either may be empty: left as it is).
    void verify_setup_requested(const QString& folder, const QString& saved_record);
    // The window's Compare mode changed (sidebar, a link, a page): the Compare page shows that mode.
    void compare_mode_selected();
    // Open the Compare page in live mode with these folders (either may be empty).
    void live_compare_requested(const QString& before_folder, const QString& after_folder);
    // The profile library on disk changed (saved, copied, imported, deleted).
    void profile_library_changed();
    // The Check page's profile field now holds `path` (may be empty); the Profiles page lists it first.
    void check_profile_changed(const QString& path);
    // The Check page's folder field now holds `folder` (may be empty); a profile test starts there.
    void check_folder_changed(const QString& folder);
    // Open the profile editor for this profile through the Profiles page's Edit flow (empty: let it ask).
    void edit_profile_requested(const QString& path);
    // Start a new profile through the Profiles page's new-profile flow.
    void new_profile_requested();
    // A folder was chosen on the Check page; the Verify page puts it into its folder field.
    void verify_folder_offered(const QString& folder);
    // Open the Verify page and start its guided post-copy verification.
    void post_copy_verify_requested();
    // Show the Home page with its Getting Started guidance open.
    void getting_started_requested();
    // The recent activity was cleared: outcomes remembered since start are forgotten as well.
    void recent_activity_cleared();
    // Put these into the Check page's folder and profile fields (either may be empty: left as it is), nothing
    // more.
    void check_inputs_offered(const QString& folder, const QString& profile_path);
    // A recent check setup was restored: the Check page takes both inputs, drops its previous results, shows
    // its inputs and opens.
    void recent_check_setup_restored(const QString& folder, const QString& profile_path);
    // Reload the starter templates and rebuild the profile library.
    void profile_lists_refresh_requested();
    // The profile library was rebuilt; its entries in list order.
    void profile_library_refreshed(const std::vector<norvale::ProfileLibraryEntry>& entries);
    // The starter templates were loaded (empty when none could be).
    void starter_templates_refreshed(const std::vector<norvale::StarterProfileTemplate>& templates);
};

} // namespace norvale
