/*
 * Turns audit issues into a sorted CSV report and exports it. Each issue becomes one CsvReportRow
 * whose rank is its severity order, and build_sorted_csv_report sorts the rows and sanitises every
 * cell.
 */
#include "reports/issues_csv.h"

#include "reports/csv_safety.h"
#include "reports/csv_writer.h"

namespace norvale {

QString build_issues_csv_text(const std::vector<AuditIssue>& issues) {
    std::vector<CsvReportRow> rows;
    rows.reserve(issues.size());
    for (const AuditIssue& issue : issues) {
        const QString code = to_string(issue.issue_code);
        // An absent path, expected value or actual value serialises to empty text, so in the file
        // it cannot be told apart from an empty one.
        const QString path = serialize_csv_value(csv_value(issue.relative_path));
        const QString expected = serialize_csv_value(csv_value(issue.expected));
        const QString actual = serialize_csv_value(csv_value(issue.actual));
        rows.push_back(CsvReportRow{
            .rank = severity_order(issue.severity),
            .cells = {code, to_string(issue.severity), path, issue.rule_id, issue.title, issue.explanation,
                      expected, actual},
            .sort_texts = {code, path, issue.rule_id, issue.title, issue.explanation, expected, actual},
        });
    }
    return build_sorted_csv_report(CSV_COLUMNS, std::move(rows));
}

void export_issues_csv(const std::vector<AuditIssue>& issues, const QString& destination, bool overwrite,
                       const std::optional<QString>& audit_root) {
    write_csv_export<CsvReportIOError>(Exporter::IssuesCsv, destination, overwrite,
                                       protected_path_list(audit_root),
                                       [&issues] { return build_issues_csv_text(issues); });
}

} // namespace norvale
