#pragma once

#include "core/audit_issue.h"
#include "core/rule.h"

#include <QString>

namespace norvale {

// The configuration finding every rule returns, alone, when its settings are unusable.
AuditIssue profile_error_issue(const QString& rule_id, const QString& message);

// Comparison key of a text: as it is when case-sensitive, else its full Unicode case folding.
QString rule_case_key(const QString& text, bool case_sensitive);

} // namespace norvale
