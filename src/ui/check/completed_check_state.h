#pragma once

#include "core/audit_summary.h"
#include "integrity/manifest_model.h"
#include "workflows/audit_worker_result.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace norvale {

// What the Check page keeps of its last completed check, read by the page and its exports. GUI thread only.
// The findings, inventory and coverage stay inside the shared worker result; nothing large is copied.
struct CompletedCheckState {
    bool has_completed_check = false;
    AuditWorkerResultPtr last_worker_result;
    // The result the HTML export may use; withdrawn by any edit of the folder or profile field.
    AuditWorkerResultPtr check_html_result;

    QString last_package_root; // resolved, absolute
    QString last_profile_name;
    QString last_profile_id;
    QString last_profile_path; // resolved, absolute
    QString last_profile_content_hash;
    std::optional<AuditSummary> last_summary;
    QString last_checked_at;          // local "yyyy-MM-dd HH:mm"
    QString last_check_completed_utc; // ISO 8601 UTC, whole seconds, "+00:00"

    QString last_saved_record_path; // written from this check by "Save Record"
    std::shared_ptr<const Sha256Manifest> last_saved_record_snapshot;

    QString active_run_profile_path;
    QString active_run_profile_content_hash;

    // Checked folder root -> display text of its last outcome (Home page summaries).
    std::map<QString, QString> recent_package_outcomes;
    std::optional<quint64> recorded_recent_check_run_id;

    const std::vector<AuditIssue>* last_issues() const {
        return last_worker_result ? &last_worker_result->issues : nullptr;
    }
    const ScanInventory* last_inventory() const {
        return last_worker_result ? &last_worker_result->inventory : nullptr;
    }

    // Forgets the result and everything derived from it (the saved record and snapshot included), and the
    // active run's profile; keeps the outcome map and the recorded run.
    void clear_result() {
        has_completed_check = false;
        last_worker_result.reset();
        check_html_result.reset();
        last_package_root.clear();
        last_profile_name.clear();
        last_profile_id.clear();
        last_profile_path.clear();
        last_profile_content_hash.clear();
        last_summary.reset();
        last_checked_at.clear();
        last_check_completed_utc.clear();
        last_saved_record_path.clear();
        last_saved_record_snapshot.reset();
        active_run_profile_path.clear();
        active_run_profile_content_hash.clear();
    }
};

} // namespace norvale
