#pragma once

#include "core/audit_issue.h"
#include "core/audit_summary.h"
#include "core/coverage_ledger.h"
#include "diagnostics/version.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace norvale {

// What the check HTML report shows of one completed check. Immutable value.
struct CheckHtmlReportData {
    QString package_root;
    QString profile_name;
    QString profile_id;
    std::optional<QString> profile_path = std::nullopt;
    std::optional<QString> completed_utc = std::nullopt; // as the Check page recorded it
    AuditSummary summary = {};
    std::vector<AuditIssue> issues = {}; // in the order of the completed result
    std::optional<CoverageLedger> coverage_ledger = std::nullopt;
    QStringList enabled_checks = {};
};

// The whole self-contained document (no scripts, images or external resources; every variable
// text escaped), ending in a line feed. `generated_at` must carry a zone: a local wall-clock
// time throws ReportValueError "HTML report generation time must include a timezone."
QString render_check_html(const CheckHtmlReportData& data,
                          const QDateTime& generated_at = QDateTime::currentDateTimeUtc(),
                          const QString& application_version = norvale::application_version());

// Writes the document as UTF-8 through a uniquely named temporary file beside `destination`; never
// into `audit_root` (the checked folder) and never over an existing file unless `overwrite`.
// Throws ReportValueError with the exporter's message.
void export_check_html(const QString& html_text, const QString& destination, bool overwrite,
                       const QString& audit_root);

} // namespace norvale
