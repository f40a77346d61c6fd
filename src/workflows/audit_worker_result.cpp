/*
 * Helpers for audit results: the labels of the enabled checks, the FAIL finding for a scan issue,
 * and a merge that adds findings to a list kept in finding order. The merge moves a cursor forward
 * through the sorted list, so each added finding searches only past where the one before it was
 * placed.
 */
#include "workflows/audit_worker_result.h"

#include "profiles/rule_kinds.h"
#include "support/text.h"

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

bool precedes(const AuditIssue& a, const AuditIssue& b) {
    return compare_in_finding_order(a, b) < 0;
}

} // namespace

QStringList enabled_check_labels(const ProfileRules& rules) {
    QStringList labels;
    for (const RuleKind& kind : rule_kinds()) {
        if (kind.is_enabled(rules)) {
            labels << kind.enabled_label;
        }
    }
    return labels;
}

// An issue code that does not parse after trimming falls back to SCAN_ERROR, so every scan issue
// still yields a finding.
AuditIssue scan_issue_finding(const ScanIssue& issue) {
    return AuditIssue{
        .issue_code = parse_issue_code(issue.issue_code.trimmed()).value_or(IssueCode::SCAN_ERROR),
        .severity = Severity::FAIL,
        .relative_path = issue.relative_path,
        .title = u"Scan error"_s,
        .explanation = issue.message,
        .expected = u"Readable package tree under selected folder"_s,
        .actual = u"Scanner reported an access or traversal problem"_s,
        .rule_id = SCANNER_RULE_ID,
    };
}

void merge_into_finding_order(std::vector<AuditIssue>& sorted, std::vector<AuditIssue> added) {
    if (added.empty()) {
        return;
    }
    // Added findings are stably sorted first so that ties among them keep the order they were
    // given in.
    if (!std::is_sorted(added.begin(), added.end(), precedes)) {
        std::stable_sort(added.begin(), added.end(), precedes);
    }
    std::vector<AuditIssue> merged;
    merged.reserve(sorted.size() + added.size());
    auto next = sorted.begin();
    for (AuditIssue& issue : added) {
        const auto after = [&issue](const AuditIssue& existing) {
            return precedes(issue, existing);
        };
        // Gallop to a window holding the first existing finding that sorts after this one; equal
        // existing findings stay in front, as a stable sort keeps them.
        auto low = next;
        auto high = sorted.end();
        // Probes fall at offsets 0, 2, 6 and 14 from the cursor. With 20 findings left and the
        // first later one at offset 5, the probe at 6 succeeds and upper_bound then searches only
        // offsets 3 to 6.
        for (std::ptrdiff_t step = 1; sorted.end() - low > step; step *= 2) {
            const auto probe = low + (step - 1);
            if (after(*probe)) {
                high = probe + 1;
                break;
            }
            low = probe + 1;
        }
        const auto bound = std::upper_bound(low, high, issue, precedes);
        std::move(next, bound, std::back_inserter(merged));
        merged.push_back(std::move(issue));
        next = bound;
    }
    std::move(next, sorted.end(), std::back_inserter(merged));
    sorted = std::move(merged);
}

} // namespace norvale
