/*
 * Names and orders findings. Severity and IssueCode convert to and from fixed upper-case texts,
 * the IssueCode texts coming from one table that also yields all_issue_codes. Findings are ordered
 * by severity rank, then by issue code text, path, rule id, title, explanation, expected and
 * actual, each case-folded: sort_key builds that order as folded strings, while
 * compare_in_finding_order folds only what a comparison reaches. sort_audit_issues finds the
 * already sorted runs and merges them pairwise through an index vector, moving each finding only
 * once at the end.
 */
#include "core/audit_issue.h"

#include "support/text.h"

#include <algorithm>
#include <numeric>
#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

struct IssueCodeName {
    IssueCode code;
    QString name;
};

const std::vector<IssueCodeName>& issue_code_names() {
    // Every enumerator needs a row, or to_string reaches Q_UNREACHABLE; the row order is the order
    // all_issue_codes returns.
    static const std::vector<IssueCodeName> names = {
        {IssueCode::MISSING_REQUIRED_FILE, u"MISSING_REQUIRED_FILE"_s},
        {IssueCode::MISSING_REQUIRED_FOLDER, u"MISSING_REQUIRED_FOLDER"_s},
        {IssueCode::FILE_COUNT_BELOW_MIN, u"FILE_COUNT_BELOW_MIN"_s},
        {IssueCode::FILE_COUNT_ABOVE_MAX, u"FILE_COUNT_ABOVE_MAX"_s},
        {IssueCode::FORBIDDEN_EXTENSION, u"FORBIDDEN_EXTENSION"_s},
        {IssueCode::REQUIRED_EXTENSION_MISSING, u"REQUIRED_EXTENSION_MISSING"_s},
        {IssueCode::FILE_TOO_LARGE, u"FILE_TOO_LARGE"_s},
        {IssueCode::FILE_TOO_SMALL, u"FILE_TOO_SMALL"_s},
        {IssueCode::EMPTY_FILE, u"EMPTY_FILE"_s},
        {IssueCode::INVALID_FILENAME, u"INVALID_FILENAME"_s},
        {IssueCode::MISSING_SEQUENCE_ITEM, u"MISSING_SEQUENCE_ITEM"_s},
        {IssueCode::DUPLICATE_CONTENT, u"DUPLICATE_CONTENT"_s},
        {IssueCode::UNEXPECTED_FILE, u"UNEXPECTED_FILE"_s},
        {IssueCode::UNEXPECTED_FOLDER, u"UNEXPECTED_FOLDER"_s},
        {IssueCode::NON_PORTABLE_NAME, u"NON_PORTABLE_NAME"_s},
        {IssueCode::CONTENT_TYPE_MISMATCH, u"CONTENT_TYPE_MISMATCH"_s},
        {IssueCode::EXECUTABLE_CONTENT, u"EXECUTABLE_CONTENT"_s},
        {IssueCode::PROFILE_ERROR, u"PROFILE_ERROR"_s},
        {IssueCode::SCAN_ERROR, u"SCAN_ERROR"_s},
    };
    return names;
}

} // namespace

QString to_string(Severity severity) {
    switch (severity) {
    case Severity::INFO:
        return u"INFO"_s;
    case Severity::WARN:
        return u"WARN"_s;
    case Severity::FAIL:
        return u"FAIL"_s;
    }
    // Reached only for a value outside the enumeration.
    Q_UNREACHABLE();
    return QString();
}

// Exact and case-sensitive: "WARN" parses, "warn" gives nullopt.
std::optional<Severity> parse_severity(const QString& text) {
    for (const Severity severity : {Severity::INFO, Severity::WARN, Severity::FAIL}) {
        if (text == to_string(severity)) {
            return severity;
        }
    }
    return std::nullopt;
}

int severity_order(Severity severity) {
    switch (severity) {
    case Severity::FAIL:
        return 0;
    case Severity::WARN:
        return 1;
    case Severity::INFO:
        return 2;
    }
    Q_UNREACHABLE();
    return 2;
}

QString to_string(IssueCode code) {
    for (const auto& entry : issue_code_names()) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    Q_UNREACHABLE();
    return QString();
}

// Exact, case-sensitive match against the table texts; anything else gives nullopt.
std::optional<IssueCode> parse_issue_code(const QString& text) {
    for (const auto& entry : issue_code_names()) {
        if (entry.name == text) {
            return entry.code;
        }
    }
    return std::nullopt;
}

const std::vector<IssueCode>& all_issue_codes() {
    // Built once from the table on first use; the static initialisation is thread-safe in C++.
    static const std::vector<IssueCode> codes = [] {
        std::vector<IssueCode> result;
        for (const auto& entry : issue_code_names()) {
            result.push_back(entry.code);
        }
        return result;
    }();
    return codes;
}

// A lower rank sorts first, so FAIL (0) precedes INFO (2); texts are compared by code point in the
// fixed sequence issue code, path, rule id, title, explanation, expected, actual, and the first
// difference decides.
std::strong_ordering AuditIssueSortKey::operator<=>(const AuditIssueSortKey& other) const {
    if (severity_rank != other.severity_rank) {
        return severity_rank <=> other.severity_rank;
    }
    const std::pair<const QString*, const QString*> texts[] = {
        {&issue_code, &other.issue_code},   {&relative_path, &other.relative_path},
        {&rule_id, &other.rule_id},         {&title, &other.title},
        {&explanation, &other.explanation}, {&expected, &other.expected},
        {&actual, &other.actual},
    };
    for (const auto& [mine, theirs] : texts) {
        const int order = compare_code_points(*mine, *theirs);
        if (order != 0) {
            // Maps the integer result of compare_code_points onto strong_ordering.
            return order < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
        }
    }
    return std::strong_ordering::equal;
}

bool AuditIssueSortKey::operator==(const AuditIssueSortKey& other) const {
    // Equal means all folded texts match, so findings that differ only in case are equal keys.
    return (*this <=> other) == std::strong_ordering::equal;
}

AuditIssueSortKey AuditIssue::sort_key() const {
    // An absent path, expected or actual becomes an empty string, so it compares equal to an empty
    // one and before any non-empty text.
    return AuditIssueSortKey{
        .severity_rank = severity_order(severity),
        .issue_code = fold_case(to_string(issue_code)),
        .relative_path = fold_case(relative_path.value_or(QString())),
        .rule_id = fold_case(rule_id),
        .title = fold_case(title),
        .explanation = fold_case(explanation),
        .expected = fold_case(expected.value_or(QString())),
        .actual = fold_case(actual.value_or(QString())),
    };
}

namespace {

QStringView text_of(const std::optional<QString>& text) {
    // An absent text becomes an empty view and compares like an empty string, matching
    // value_or(QString()) in sort_key.
    return text ? QStringView(*text) : QStringView();
}

} // namespace

// The order of sort_key(), folding only the texts a comparison reaches and only when they are not
// plain ASCII: most comparisons end in the first few units of the path.
int compare_in_finding_order(const AuditIssue& a, const AuditIssue& b) {
    // Has to give the same order as AuditIssueSortKey; a change to one order belongs in the other
    // as well.
    const int rank_a = severity_order(a.severity);
    const int rank_b = severity_order(b.severity);
    if (rank_a != rank_b) {
        return rank_a < rank_b ? -1 : 1;
    }
    // Equal codes skip the comparison; different codes whose texts fold the same go on to the next
    // field.
    if (a.issue_code != b.issue_code) {
        const int order = compare_folded(to_string(a.issue_code), to_string(b.issue_code));
        if (order != 0) {
            return order;
        }
    }
    const std::pair<QStringView, QStringView> texts[] = {
        {text_of(a.relative_path), text_of(b.relative_path)},
        {a.rule_id, b.rule_id},
        {a.title, b.title},
        {a.explanation, b.explanation},
        {text_of(a.expected), text_of(b.expected)},
        {text_of(a.actual), text_of(b.actual)},
    };
    for (const auto& [mine, theirs] : texts) {
        const int order = compare_folded(mine, theirs);
        if (order != 0) {
            return order;
        }
    }
    return 0;
}

void sort_audit_issues(std::vector<AuditIssue>& issues) {
    // Strict "less", so neighbouring equal findings stay in one run and keep their order.
    const auto before = [&](std::size_t a, std::size_t b) {
        return compare_in_finding_order(issues[a], issues[b]) < 0;
    };
    // Each rule reports in inventory order, so the findings arrive as a few long sorted runs:
    // merging those runs is far cheaper than sorting from scratch, and just as stable.
    std::vector<std::size_t> bounds{0};
    // bounds collects the start of each ascending run: for keys A, C, B, D the only break is at
    // index 2 (B before C), giving bounds {0, 2}, then {0, 2, 4} with the end added.
    for (std::size_t i = 1; i < issues.size(); ++i) {
        if (before(i, i - 1)) {
            bounds.push_back(i);
        }
    }
    // A single run means the list is already in order and nothing is moved.
    if (bounds.size() == 1) {
        return;
    }
    bounds.push_back(issues.size());
    std::vector<std::size_t> order(issues.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Each pass merges neighbouring pairs of runs and carries an odd last run over unchanged: {0,
    // 2, 4} becomes {0, 4} after one pass, and the loop stops once one run is left.
    while (bounds.size() > 2) {
        std::vector<std::size_t> merged{0};
        for (std::size_t run = 0; run + 1 < bounds.size(); run += 2) {
            if (run + 2 < bounds.size()) {
                // Merges positions rather than findings, so `before` keeps reading the untouched
                // issues vector; std::inplace_merge is stable, which keeps the earlier run's
                // element first among equals.
                std::inplace_merge(order.begin() + static_cast<std::ptrdiff_t>(bounds[run]),
                                   order.begin() + static_cast<std::ptrdiff_t>(bounds[run + 1]),
                                   order.begin() + static_cast<std::ptrdiff_t>(bounds[run + 2]), before);
                merged.push_back(bounds[run + 2]);
            } else {
                merged.push_back(bounds[run + 1]);
            }
        }
        bounds = std::move(merged);
    }
    // Moves each finding once, in merged order, then replaces the whole vector.
    std::vector<AuditIssue> sorted;
    sorted.reserve(issues.size());
    for (const std::size_t index : order) {
        sorted.push_back(std::move(issues[index]));
    }
    issues = std::move(sorted);
}

} // namespace norvale
