#pragma once

#include "core/coverage_ledger.h"
#include "integrity/manifest_verification.h"
#include "workflows/coverage_display.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace norvale {

struct RecipientModifiedFile {
    QString path;
    QString detail;

    bool operator==(const RecipientModifiedFile& other) const = default;
};

struct RecipientScanIssue {
    QString path; // "-" for an issue without a path
    QString message;

    bool operator==(const RecipientScanIssue& other) const = default;
};

// A self-contained account of one verification (against a saved record or a checksum list) for the
// person who receives the package.
// Immutable value; the verification HTML report is built from the same record.
struct VerificationRecipientReport {
    QString result_line; // "Verification incomplete", "No changes found" or "Changes found"
    QString folder_reference;
    QString saved_record_reference;
    QString generated_at_utc; // "YYYY-MM-DDTHH:MM:SS+00:00"
    qint64 expected_files = 0;
    qint64 actual_files = 0;
    qint64 matched_files = 0;
    std::vector<QString> missing_files;                // by folded path
    std::vector<QString> unexpected_files;             // by folded path
    std::vector<RecipientModifiedFile> modified_files; // by folded path
    std::vector<RecipientScanIssue> scan_issues;       // by folded path, then folded message
    // What the saved record itself does not stand for, with the reason, by folded path.
    std::vector<RecipientScanIssue> record_gaps = {};
    QString coverage_summary = {};
    QString coverage_exceptions = {};
    std::optional<QString> coverage_workflow_note = std::nullopt;
    std::optional<QString> coverage_warning = std::nullopt;
    std::vector<CheckCoverageDetailRow> coverage_detail_rows = {};
    std::optional<QString> coverage_details_note = std::nullopt;
    // What the folder was verified against, and with which digests; "saved_record_reference" names it.
    VerificationSource source = VerificationSource::SavedRecord;
    ChecksumAlgorithm algorithm = ChecksumAlgorithm::Sha256;
    std::optional<QString> algorithm_note = std::nullopt;          // MD5 and SHA-1: what they cannot prove
    std::optional<QString> checksum_list_in_folder = std::nullopt; // the list's own file, not checked

    bool operator==(const VerificationRecipientReport& other) const = default;
};

// "Verification incomplete" when the verification met any scan issue or the saved record does not
// cover the whole folder, else by its status.
QString verification_result_line(const ManifestVerificationResult& verification);

// The generation time defaults to now; a local time is converted to UTC and fractions of a second
// are dropped. Never fails.
VerificationRecipientReport
build_verification_recipient_report(const ManifestVerificationResult& verification,
                                    const QString& folder_reference, const QString& saved_record_reference,
                                    const std::optional<CoverageLedger>& ledger = std::nullopt,
                                    const std::optional<QDateTime>& generated_at = std::nullopt);

// "saved record" or "checksum list", and the same with a capital letter.
QString report_source_noun(const VerificationRecipientReport& report);
QString report_source_title(const VerificationRecipientReport& report);

// The sentence about the checksum list's own file in the folder, when it lies there.
std::optional<QString> recipient_report_list_in_folder_line(const VerificationRecipientReport& report);

// The sentences under "What matched" and "What this result means", shared by the text and HTML reports.
QString recipient_report_matched_line(const VerificationRecipientReport& report);
QString recipient_report_meaning_line(const VerificationRecipientReport& report);

// The report text: lines joined by line feeds, no final line feed.
QString render_verification_recipient_report(const VerificationRecipientReport& report);

// Builds and renders in one step.
QString build_verification_summary_message(const ManifestVerificationResult& verification,
                                           const QString& folder_reference = QStringLiteral("-"),
                                           const QString& saved_record_reference = QStringLiteral("-"),
                                           const std::optional<CoverageLedger>& ledger = std::nullopt,
                                           const std::optional<QDateTime>& generated_at = std::nullopt);

// Writes the text as UTF-8 exactly as given, through the export guard with `protected_folder`
// (the verified folder) as the path it must stay out of. Throws WorkflowValueError with the
// verification report messages of the guard.
void export_verification_report_text(const QString& report_text, const QString& destination_path,
                                     bool overwrite = false,
                                     const std::optional<QString>& protected_folder = std::nullopt);

} // namespace norvale
