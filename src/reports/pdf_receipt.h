#pragma once

#include "core/audit_issue.h"
#include "core/audit_summary.h"
#include "reports/pdf_receipt_errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace norvale {

// Findings shown in detail; the rest are counted only.
inline constexpr int PDF_RECEIPT_MAX_DETAILED_FINDINGS = 50;

// Findings handed from the check to the receipt without copying them: a large check has many.
using SharedAuditIssues = std::shared_ptr<const std::vector<AuditIssue>>;

// The findings moved into a shared list.
SharedAuditIssues share_audit_issues(std::vector<AuditIssue> issues);

// Everything the Package Readiness Receipt shows of one completed check. Immutable value; made by
// build_pdf_receipt_data, which validates it.
struct PdfReceiptData {
    QString package_display_name;
    std::optional<QString> package_root_path;
    QString profile_name;
    std::optional<QString> profile_id;
    std::optional<QString> audit_completed_at;
    QStringList checks_performed; // de-duplicated
    int total_files = 0;
    int total_folders = 0;
    OverallResult overall_result = OverallResult::PASS;
    int info_count = 0;
    int warn_count = 0;
    int fail_count = 0;
    int total_issue_count = 0;
    SharedAuditIssues issues;  // never null once built; shared with the input
    QString generated_utc_iso; // "YYYY-MM-DDTHH:MM:SS+00:00"
    QString tolvern_version;   // the application version
    std::optional<QString> manifest_reference;
    QStringList extra_does_not_confirm; // de-duplicated
};

// The named arguments of build_pdf_receipt_data.
struct PdfReceiptInput {
    QString package_root;
    AuditSummary summary;
    SharedAuditIssues issues; // absent: no findings
    QString profile_name;
    std::optional<QString> profile_id = std::nullopt;
    std::optional<QString> manifest_reference = std::nullopt;
    std::optional<QDateTime> generated_utc = std::nullopt; // absent: now
    std::optional<QString> package_display_name = std::nullopt;
    std::optional<QString> package_root_path = std::nullopt;
    std::optional<QString> audit_completed_at = std::nullopt;
    QStringList checks_performed = {};
    QStringList extra_does_not_confirm = {};
};

// Counts and outcome from the summary, the display name given or taken from the package root,
// the root path made absolute and resolved, the generation time in UTC to whole seconds, text lists
// de-duplicated. Throws PdfReceiptValidationError.
PdfReceiptData build_pdf_receipt_data(const PdfReceiptInput& input);

// Throws PdfReceiptValidationError with the first rule the data breaks.
void validate_pdf_receipt_data(const PdfReceiptData& data);

// Validates and renders the receipt (US Letter). Needs a QGuiApplication; may run on a worker
// thread. Throws PdfReceiptValidationError or PdfReceiptRenderError.
QByteArray build_pdf_receipt_bytes(const PdfReceiptData& data);

// Validates, then writes the receipt through the export procedure: never into `audit_root`, never
// over an existing file unless `overwrite`, replaced in one step. Returns the destination as an
// absolute resolved path. Throws PdfReceiptValidationError, PdfReceiptRenderError or PdfReceiptIOError.
QString export_pdf_receipt(const PdfReceiptData& data, const QString& destination, bool overwrite = false,
                           const std::optional<QString>& audit_root = std::nullopt);

// Readable name of a rule for a finding's technical details ("Required files"; an unknown id in
// title case with blanks for underscores).
QString pdf_receipt_rule_label(const QString& rule_id);

} // namespace norvale
