/*
 * Implements two whole-package file count rules. Each evaluate first rejects a negative threshold
 * with a single profile error. It then compares the size of inventory.files with an inclusive
 * bound and returns either nothing or exactly one FAIL issue, carrying both numbers as text.
 */
#include "rules/file_count_rules.h"

using namespace Qt::StringLiterals;

namespace norvale {

MinTotalFileCountRule::MinTotalFileCountRule(qint64 min_count)
    : m_min_count(min_count) {}

QString MinTotalFileCountRule::rule_id() const {
    return u"min_total_file_count"_s;
}

std::vector<AuditIssue> MinTotalFileCountRule::evaluate(const ScanInventory& inventory) const {
    // A negative minimum is a configuration problem, so it is reported instead of compared.
    if (m_min_count < 0) {
        return {profile_error_issue(rule_id(), u"Minimum file count must be >= 0."_s)};
    }
    const auto count = static_cast<qint64>(inventory.files.size());
    // Inclusive: with a minimum of 3, exactly 3 files pass and 2 files yield one issue.
    if (count >= m_min_count) {
        return {};
    }
    // relative_path stays empty because the finding concerns the package as a whole, not one file.
    return {AuditIssue{
        .issue_code = IssueCode::FILE_COUNT_BELOW_MIN,
        .severity = Severity::FAIL,
        .relative_path = std::nullopt,
        .title = u"Total file count below minimum"_s,
        .explanation = u"The package contains fewer files than required."_s,
        .expected = QString::number(m_min_count),
        .actual = QString::number(count),
        .rule_id = rule_id(),
    }};
}

MaxTotalFileCountRule::MaxTotalFileCountRule(qint64 max_count)
    : m_max_count(max_count) {}

QString MaxTotalFileCountRule::rule_id() const {
    return u"max_total_file_count"_s;
}

std::vector<AuditIssue> MaxTotalFileCountRule::evaluate(const ScanInventory& inventory) const {
    if (m_max_count < 0) {
        return {profile_error_issue(rule_id(), u"Maximum file count must be >= 0."_s)};
    }
    const auto count = static_cast<qint64>(inventory.files.size());
    // Inclusive as well: a maximum of 0 accepts only an empty inventory.
    if (count <= m_max_count) {
        return {};
    }
    return {AuditIssue{
        .issue_code = IssueCode::FILE_COUNT_ABOVE_MAX,
        .severity = Severity::FAIL,
        .relative_path = std::nullopt,
        .title = u"Total file count above maximum"_s,
        .explanation = u"The package contains more files than allowed."_s,
        .expected = QString::number(m_max_count),
        .actual = QString::number(count),
        .rule_id = rule_id(),
    }};
}

} // namespace norvale
