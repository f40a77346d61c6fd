/*
 * Builds the fixed configuration-error finding a rule reports, and the key used to compare texts
 * with or without regard to case.
 */
#include "rules/rule.h"

#include "support/text.h"

using namespace Qt::StringLiterals;

namespace norvale {

// The finding has no relative path and fails the check, so it stands for the rule's settings
// rather than for any file.
AuditIssue profile_error_issue(const QString& rule_id, const QString& message) {
    return AuditIssue{
        .issue_code = IssueCode::PROFILE_ERROR,
        .severity = Severity::FAIL,
        .relative_path = std::nullopt,
        .title = u"Invalid rule configuration"_s,
        .explanation = message,
        .expected = u"A valid rule configuration"_s,
        .actual = u"Invalid or ambiguous configuration"_s,
        .rule_id = rule_id,
    };
}

QString rule_case_key(const QString& text, bool case_sensitive) {
    return case_sensitive ? text : fold_case(text);
}

} // namespace norvale
