/*
 * Names the overall result and condenses an audit into counts. overall_result_of gives FAIL if any
 * finding fails, PASS_WITH_WARNINGS if any warns, and PASS otherwise; build_audit_summary counts
 * the files, folders and findings of each severity and applies that result.
 */
#include "core/audit_summary.h"

using namespace Qt::StringLiterals;

namespace norvale {

QString to_string(OverallResult result) {
    switch (result) {
    case OverallResult::PASS:
        return u"PASS"_s;
    case OverallResult::PASS_WITH_WARNINGS:
        return u"PASS_WITH_WARNINGS"_s;
    case OverallResult::FAIL:
        return u"FAIL"_s;
    }
    Q_UNREACHABLE();
    return QString();
}

// Exact, case-sensitive match on the fixed texts, so the display form "PASS WITH WARNINGS" does
// not parse.
std::optional<OverallResult> parse_overall_result(const QString& text) {
    for (const OverallResult result :
         {OverallResult::PASS, OverallResult::PASS_WITH_WARNINGS, OverallResult::FAIL}) {
        if (text == to_string(result)) {
            return result;
        }
    }
    return std::nullopt;
}

QString display_text(OverallResult result) {
    // Only PASS_WITH_WARNINGS differs from its fixed text, with spaces in place of underscores.
    return result == OverallResult::PASS_WITH_WARNINGS ? u"PASS WITH WARNINGS"_s : to_string(result);
}

OverallResult overall_result_of(const std::vector<AuditIssue>& issues) {
    // Returns at the first FAIL without looking further; an empty list gives PASS.
    bool any_warn = false;
    for (const AuditIssue& issue : issues) {
        if (issue.severity == Severity::FAIL) {
            return OverallResult::FAIL;
        }
        any_warn = any_warn || issue.severity == Severity::WARN;
    }
    return any_warn ? OverallResult::PASS_WITH_WARNINGS : OverallResult::PASS;
}

AuditSummary build_audit_summary(const ScanInventory& inventory, const AuditResult& result) {
    AuditSummary summary;
    // Sizes are narrowed to int.
    summary.total_files_scanned = static_cast<int>(inventory.files.size());
    summary.total_folders_scanned = static_cast<int>(inventory.directories.size());
    for (const AuditIssue& issue : result.issues) {
        switch (issue.severity) {
        case Severity::INFO:
            ++summary.info_issue_count;
            break;
        case Severity::WARN:
            ++summary.warn_issue_count;
            break;
        case Severity::FAIL:
            ++summary.fail_issue_count;
            break;
        }
    }
    // Equals the sum of the three severity counts, since every finding has exactly one severity.
    summary.total_issue_count = static_cast<int>(result.issues.size());
    summary.overall_result = overall_result_of(result.issues);
    return summary;
}

} // namespace norvale
