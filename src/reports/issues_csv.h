#pragma once

#include "core/audit_issue.h"
#include "support/error.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace norvale {

inline const QStringList CSV_COLUMNS = {QStringLiteral("issue_code"),    QStringLiteral("severity"),
                                        QStringLiteral("relative_path"), QStringLiteral("rule_id"),
                                        QStringLiteral("title"),         QStringLiteral("explanation"),
                                        QStringLiteral("expected"),      QStringLiteral("actual")};

class CsvReportError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("CsvReportError"); }
};

// The destination was refused or writing it failed.
class CsvReportIOError : public CsvReportError {
public:
    using CsvReportError::CsvReportError;
    QString type_name() const override { return QStringLiteral("CsvReportIOError"); }
};

// One row per finding: FAIL, WARN, INFO, then the case-folded code, path, rule id, title,
// explanation, expected and actual value.
QString build_issues_csv_text(const std::vector<AuditIssue>& issues);

// Never into `audit_root` or anything inside it, never over an existing file unless `overwrite`.
// Throws CsvReportIOError; the destination is then unchanged.
void export_issues_csv(const std::vector<AuditIssue>& issues, const QString& destination,
                       bool overwrite = false, const std::optional<QString>& audit_root = std::nullopt);

} // namespace norvale
