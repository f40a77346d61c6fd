#pragma once

#include "core/audit_engine.h"
#include "core/audit_issue.h"
#include "core/scan_model.h"

#include <QString>

#include <optional>
#include <vector>

namespace norvale {

enum class OverallResult { PASS, PASS_WITH_WARNINGS, FAIL };

QString to_string(OverallResult result);
std::optional<OverallResult> parse_overall_result(const QString& text);
// On-screen wording: "PASS", "PASS WITH WARNINGS", "FAIL".
QString display_text(OverallResult result);

// FAIL with any FAIL finding, else PASS_WITH_WARNINGS with any WARN finding, else PASS.
OverallResult overall_result_of(const std::vector<AuditIssue>& issues);

// Counts and outcome of one check. Immutable value.
struct AuditSummary {
    int total_files_scanned = 0;
    int total_folders_scanned = 0; // the root folder included
    int info_issue_count = 0;
    int warn_issue_count = 0;
    int fail_issue_count = 0;
    int total_issue_count = 0;
    OverallResult overall_result = OverallResult::PASS;

    bool operator==(const AuditSummary& other) const = default;
};

// Counts exactly the findings of `result`; the caller merges any carried scan issues first.
AuditSummary build_audit_summary(const ScanInventory& inventory, const AuditResult& result);

} // namespace norvale
