#pragma once

#include "core/audit_issue.h"
#include "core/rule.h"
#include "core/scan_model.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace norvale {

// What one run of the engine produced. Immutable value.
struct AuditResult {
    std::vector<AuditIssue> issues; // in finding order
    int rule_internal_error_count = 0;
    int rules_evaluated_count = 0;

    bool operator==(const AuditResult& other) const = default;
};

inline const QString SIZE_THRESHOLD_CONSISTENCY_RULE_ID = QStringLiteral("size_threshold_consistency");

// Runs the rules in order over the inventory. A rule that throws becomes one PROFILE_ERROR finding
// and the remaining rules still run; this never throws because of a rule.
AuditResult run_audit(const ScanInventory& inventory, const RuleList& rules);

// Category of a rule id (trimmed, case-folded) for logs and decision records: "required_file",
// "required_folder", "file_count", "extension", "file_size", "filename", "sequence", "duplicate",
// or "other" for anything else.
QString rule_category(const QString& rule_id);

// The named categories above in their fixed order ("other" excluded).
const QStringList& rule_categories();

} // namespace norvale
