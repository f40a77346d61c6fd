/*
 * Implements three per-file size rules that walk inventory.files and add one FAIL issue, with the
 * file's relative path, for each file that breaks the rule. The minimum and maximum rules first
 * turn a negative threshold into a single profile error and skip the walk; both bounds are
 * inclusive. The empty-file rule has no setting and flags exactly the zero-byte records.
 */
#include "rules/file_size_rules.h"

using namespace Qt::StringLiterals;

namespace norvale {

MinFileSizeRule::MinFileSizeRule(qint64 min_size_bytes)
    : m_min_size_bytes(min_size_bytes) {}

QString MinFileSizeRule::rule_id() const {
    return u"min_file_size"_s;
}

std::vector<AuditIssue> MinFileSizeRule::evaluate(const ScanInventory& inventory) const {
    if (m_min_size_bytes < 0) {
        return {profile_error_issue(rule_id(), u"Minimum file size must be >= 0 bytes."_s)};
    }
    std::vector<AuditIssue> issues;
    for (const FileRecord& file : inventory.files) {
        // Inclusive: with a minimum of 1, a 0-byte file is reported and a 1-byte file passes.
        if (file.size_bytes >= m_min_size_bytes) {
            continue;
        }
        issues.push_back(AuditIssue{
            .issue_code = IssueCode::FILE_TOO_SMALL,
            .severity = Severity::FAIL,
            .relative_path = file.relative_path,
            .title = u"File below minimum size"_s,
            .explanation =
                u"File '%1' is smaller than the configured minimum size."_s.arg(file.relative_path),
            .expected = QString::number(m_min_size_bytes),
            .actual = QString::number(file.size_bytes),
            .rule_id = rule_id(),
        });
    }
    // Issues follow the order of inventory.files.
    return issues;
}

MaxFileSizeRule::MaxFileSizeRule(qint64 max_size_bytes)
    : m_max_size_bytes(max_size_bytes) {}

QString MaxFileSizeRule::rule_id() const {
    return u"max_file_size"_s;
}

std::vector<AuditIssue> MaxFileSizeRule::evaluate(const ScanInventory& inventory) const {
    if (m_max_size_bytes < 0) {
        return {profile_error_issue(rule_id(), u"Maximum file size must be >= 0 bytes."_s)};
    }
    std::vector<AuditIssue> issues;
    for (const FileRecord& file : inventory.files) {
        // A maximum of 0 reports every file with a positive size.
        if (file.size_bytes <= m_max_size_bytes) {
            continue;
        }
        issues.push_back(AuditIssue{
            .issue_code = IssueCode::FILE_TOO_LARGE,
            .severity = Severity::FAIL,
            .relative_path = file.relative_path,
            .title = u"File above maximum size"_s,
            .explanation = u"File '%1' is larger than the configured maximum size."_s.arg(file.relative_path),
            .expected = QString::number(m_max_size_bytes),
            .actual = QString::number(file.size_bytes),
            .rule_id = rule_id(),
        });
    }
    return issues;
}

QString EmptyFileRule::rule_id() const {
    return u"empty_file"_s;
}

std::vector<AuditIssue> EmptyFileRule::evaluate(const ScanInventory& inventory) const {
    std::vector<AuditIssue> issues;
    for (const FileRecord& file : inventory.files) {
        // Unlike the minimum rule, the expected and actual fields are fixed text, since the size
        // is known to be 0.
        if (file.size_bytes != 0) {
            continue;
        }
        issues.push_back(AuditIssue{
            .issue_code = IssueCode::EMPTY_FILE,
            .severity = Severity::FAIL,
            .relative_path = file.relative_path,
            .title = u"Empty file detected"_s,
            .explanation = u"File '%1' is zero bytes."_s.arg(file.relative_path),
            .expected = u"File size > 0 bytes"_s,
            .actual = u"0"_s,
            .rule_id = rule_id(),
        });
    }
    return issues;
}

} // namespace norvale
