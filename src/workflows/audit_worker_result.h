#pragma once

#include "core/audit_issue.h"
#include "core/audit_summary.h"
#include "core/coverage_ledger.h"
#include "core/scan_model.h"
#include "profiles/profile_model.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace norvale {

// Everything one completed check produced; handed to the GUI thread whole and never changed.
struct AuditWorkerResult {
    QString package_root; // absolute, links resolved where possible
    QString profile_name;
    QString profile_id;
    ScanInventory inventory;
    std::vector<AuditIssue> issues; // in the finding order
    AuditSummary summary;
    std::optional<CoverageLedger> coverage_ledger; // always set by the check pipeline
    QStringList enabled_checks;
};

using AuditWorkerResultPtr = std::shared_ptr<const AuditWorkerResult>;

// Labels of the present and enabled settings in their fixed order ("Required files", ...,
// "Duplicate content").
QStringList enabled_check_labels(const ProfileRules& rules);

inline const QString SCANNER_RULE_ID = QStringLiteral("scanner");

// The FAIL finding that stands for one scan issue (rule id "scanner").
AuditIssue scan_issue_finding(const ScanIssue& issue);

// Adds findings to a list already in the finding order. The result equals a stable sort of the
// concatenation, at the cost of a galloping merge that folds only the texts it must compare.
void merge_into_finding_order(std::vector<AuditIssue>& sorted, std::vector<AuditIssue> added);

} // namespace norvale

Q_DECLARE_METATYPE(norvale::AuditWorkerResultPtr)
