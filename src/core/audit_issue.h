#pragma once

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

namespace norvale {

// How serious a finding is. Values carry fixed upper-case texts.
enum class Severity { INFO, WARN, FAIL };

QString to_string(Severity severity);
std::optional<Severity> parse_severity(const QString& text);
// Most severe first: FAIL 0, WARN 1, INFO 2.
int severity_order(Severity severity);

// Stable finding codes; each text equals the enumerator's name.
enum class IssueCode {
    MISSING_REQUIRED_FILE,
    MISSING_REQUIRED_FOLDER,
    FILE_COUNT_BELOW_MIN,
    FILE_COUNT_ABOVE_MAX,
    FORBIDDEN_EXTENSION,
    REQUIRED_EXTENSION_MISSING,
    FILE_TOO_LARGE,
    FILE_TOO_SMALL,
    EMPTY_FILE,
    INVALID_FILENAME,
    MISSING_SEQUENCE_ITEM,
    DUPLICATE_CONTENT,
    UNEXPECTED_FILE,
    UNEXPECTED_FOLDER,
    NON_PORTABLE_NAME,
    CONTENT_TYPE_MISMATCH,
    EXECUTABLE_CONTENT,
    PROFILE_ERROR,
    SCAN_ERROR,
};

QString to_string(IssueCode code);
std::optional<IssueCode> parse_issue_code(const QString& text);
// Every code in declaration order.
const std::vector<IssueCode>& all_issue_codes();

// Position of a finding in the finding order: severity, then the texts case-folded and compared
// by code point. No exact-text tie-break, so findings that differ only in case keep their order
// under a stable sort.
struct AuditIssueSortKey {
    int severity_rank = 0;
    QString issue_code;
    QString relative_path;
    QString rule_id;
    QString title;
    QString explanation;
    QString expected;
    QString actual;

    std::strong_ordering operator<=>(const AuditIssueSortKey& other) const;
    bool operator==(const AuditIssueSortKey& other) const;
};

// One problem a rule found. Immutable value.
struct AuditIssue {
    IssueCode issue_code = IssueCode::PROFILE_ERROR;
    Severity severity = Severity::FAIL;
    // Forward-slash, root-relative; absent for findings about the whole package or the configuration.
    std::optional<QString> relative_path;
    QString title;
    QString explanation;
    std::optional<QString> expected;
    std::optional<QString> actual;
    QString rule_id;

    AuditIssueSortKey sort_key() const;

    bool operator==(const AuditIssue& other) const = default;
};

// Stable sort into the finding order.
void sort_audit_issues(std::vector<AuditIssue>& issues);

// The finding order: negative when `a` comes first, 0 for findings the order does not tell apart.
int compare_in_finding_order(const AuditIssue& a, const AuditIssue& b);

} // namespace norvale
