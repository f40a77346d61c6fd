/*
 * Turns a ManifestVerificationResult into a VerificationRecipientReport, then into the plain-text
 * report a recipient reads. build_verification_recipient_report copies the counts and phrases
 * modified files and record gaps as sentences. It sorts every list by folded text, so the output
 * does not depend on scan order, and takes the coverage text from build_verify_coverage_display.
 * The sentence helpers for the source noun, matched line, meaning line and list-in-folder line are
 * separate functions so other renderers can share them. render_verification_recipient_report lays
 * out fixed sections in a set order. export_verification_report_text writes finished text through
 * the export guard and turns its error into WorkflowValueError.
 */
#include "workflows/recipient_report.h"

#include "integrity/export_write.h"
#include "support/text.h"
#include "support/text_sort.h"
#include "workflows/workflow_errors.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// This note is printed under "Coverage Evidence" in every rendered report, whether or not a ledger
// was given.
const QString kCoverageCountsNote = u"Coverage exception counts represent recorded evidence entries, not "
                                    u"unique-file counts or a partition of all files."_s;

// Blank or whitespace-only references become "-", and others lose surrounding spaces; for example
// "  " gives "-" and " a/b " gives "a/b".
QString reference_or_dash(const QString& reference) {
    const QString trimmed = reference.trimmed();
    return trimmed.isEmpty() ? u"-"_s : trimmed;
}

QString report_modified_detail(const ModifiedFile& file) {
    // For a size mismatch, an unknown expected size prints as 0; for example, expected 10 and
    // actual 12 give "Size changed (10 -> 12).".
    if (file.reason == ModifiedKind::SIZE_MISMATCH) {
        return u"Size changed (%1 -> %2)."_s.arg(file.expected_size_bytes.value_or(0))
            .arg(file.actual_size_bytes);
    }
    QString detail = u"File contents changed."_s;
    // The fingerprint sentence is added only when an actual digest was recorded for the file.
    if (file.actual_digest) {
        detail += u" Digital fingerprint changed."_s;
    }
    return detail;
}

QString generation_time_text(const std::optional<QDateTime>& generated_at) {
    // A time without a zone is local time, which toUTC() takes care of; the format drops the fraction.
    const bool usable = generated_at && generated_at->isValid();
    // A missing or invalid time falls back to the current UTC time, so every report carries a
    // generation time.
    const QDateTime utc = (usable ? *generated_at : QDateTime::currentDateTimeUtc()).toUTC();
    // The format string has no offset field, so the fixed "+00:00" suffix is appended to mark the
    // time as UTC.
    return utc.toString(u"yyyy-MM-ddTHH:mm:ss"_s) + u"+00:00"_s;
}

} // namespace

QString verification_result_line(const ManifestVerificationResult& verification) {
    // Incompleteness takes precedence over status: an EXACT_MATCH result with one scan issue still
    // reads "Verification incomplete", and any status other than EXACT_MATCH reads "Changes
    // found".
    if (!verification.scan_issues.empty() || !verification.record_gaps.empty()) {
        return u"Verification incomplete"_s;
    }
    return verification.status == VerificationStatus::EXACT_MATCH ? u"No changes found"_s
                                                                  : u"Changes found"_s;
}

VerificationRecipientReport
build_verification_recipient_report(const ManifestVerificationResult& verification,
                                    const QString& folder_reference, const QString& saved_record_reference,
                                    const std::optional<CoverageLedger>& ledger,
                                    const std::optional<QDateTime>& generated_at) {
    VerificationRecipientReport report;
    report.result_line = verification_result_line(verification);
    report.folder_reference = reference_or_dash(folder_reference);
    report.saved_record_reference = reference_or_dash(saved_record_reference);
    report.generated_at_utc = generation_time_text(generated_at);
    report.expected_files = verification.expected_file_count;
    report.actual_files = verification.actual_file_count;
    report.matched_files = verification.matched_count;

    report.missing_files = verification.missing_files;
    // Plain path strings are their own sort key; the stable sort keeps input order for paths that
    // fold to the same text.
    stable_sort_by_folded_text(report.missing_files, [](const QString& path) { return path; });
    report.unexpected_files = verification.unexpected_files;
    stable_sort_by_folded_text(report.unexpected_files, [](const QString& path) { return path; });

    for (const ModifiedFile& file : verification.modified_files) {
        // Each modified file gets its detail sentence before sorting, and the sort key is the path
        // alone.
        report.modified_files.push_back({file.relative_path, report_modified_detail(file)});
    }
    stable_sort_by_folded_text(report.modified_files, &RecipientModifiedFile::path);

    for (const ScanIssue& issue : verification.scan_issues) {
        // An issue without a path is shown as "-", and that dash takes part in the folded sort
        // like any other path.
        report.scan_issues.push_back({issue.relative_path.value_or(u"-"_s), issue.message});
    }
    // The sort is by path and then by message, so several issues on one path appear in a stable,
    // message-ordered sequence.
    stable_sort_by_folded_columns(report.scan_issues, [](const RecipientScanIssue& issue) {
        return QStringList{issue.path, issue.message};
    });
    for (const RecordGap& gap : verification.record_gaps) {
        // Record gaps reuse the RecipientScanIssue shape, so they sort and render exactly as scan
        // issues do, with the reason text wrapped in a sentence.
        report.record_gaps.push_back({gap.relative_path, u"When the saved record was made, %1."_s.arg(
                                                             record_gap_reason_text(gap.reason))});
    }
    stable_sort_by_folded_columns(report.record_gaps, [](const RecipientScanIssue& issue) {
        return QStringList{issue.path, issue.message};
    });

    report.source = verification.source;
    report.algorithm = verification.algorithm;
    report.algorithm_note = tampering_note(verification.algorithm);
    report.checksum_list_in_folder = verification.checksum_list_in_folder;

    // The coverage strings and rows come from one display built from the optional ledger and the
    // verification source; the report keeps only its text fields.
    const CheckCoverageDisplay display = build_verify_coverage_display(ledger, verification.source);
    report.coverage_summary = display.summary_text;
    report.coverage_exceptions = display.exceptions_text;
    report.coverage_workflow_note = display.workflow_note_text;
    report.coverage_warning = display.warning_text;
    report.coverage_detail_rows = display.detail_rows;
    report.coverage_details_note = display.details_note_text;
    return report;
}

QString report_source_noun(const VerificationRecipientReport& report) {
    return verification_source_name(report.source);
}

QString report_source_title(const VerificationRecipientReport& report) {
    QString title = report_source_noun(report);
    // Only the first character is raised to upper case; for example "saved record" becomes "Saved
    // record".
    title[0] = title[0].toUpper();
    return title;
}

std::optional<QString> recipient_report_list_in_folder_line(const VerificationRecipientReport& report) {
    if (!report.checksum_list_in_folder) {
        return std::nullopt;
    }
    return u"The checksum list itself ('%1') lies in the folder; it cannot hold its own digest, so it was "
           u"not checked and is not counted as unexpected."_s.arg(*report.checksum_list_in_folder);
}

QString recipient_report_matched_line(const VerificationRecipientReport& report) {
    // Zero matches get a separate sentence without a count, instead of "0 file(s) matched".
    if (report.matched_files == 0) {
        return u"No files matched the %1."_s.arg(report_source_noun(report));
    }
    return u"%1 file(s) matched between the %2 and scanned folder."_s.arg(report.matched_files)
        .arg(report_source_noun(report));
}

QString recipient_report_meaning_line(const VerificationRecipientReport& report) {
    // Checks run in priority order: scan issues, then record gaps, then the result line text, so a
    // report that has both scan issues and gaps gets the scan-issue sentence.
    if (!report.scan_issues.empty()) {
        return u"Verification is incomplete because at least one file or folder could not be examined."_s;
    }
    if (!report.record_gaps.empty()) {
        return u"Verification is incomplete because the saved record does not cover the whole folder: "
               u"what it could not read when it was made cannot be confirmed."_s;
    }
    if (report.result_line == u"No changes found"_s) {
        // A checksum list carries no sizes, so its sentence names the digest algorithm and leaves
        // out file size.
        if (report.source == VerificationSource::ChecksumList) {
            return u"Checked files matched the checksum list for path identity and listed %1 values (a "
                   u"checksum list holds no file sizes)."_s.arg(algorithm_display_name(report.algorithm));
        }
        return u"Checked files matched the saved record for path identity, file size, and recorded SHA-256 "
               u"values."_s;
    }
    return u"Differences were found between the %1 and scanned folder for at least one checked "
           u"file."_s.arg(report_source_noun(report));
}

QString render_verification_recipient_report(const VerificationRecipientReport& report) {
    const QString& result = report.result_line;
    // The source chooses the heading of the reference section and the wording of the fingerprint
    // line.
    const bool list = report.source == VerificationSource::ChecksumList;
    QStringList lines{u"Verification Result"_s,
                      u"Result: "_s + result,
                      QString(),
                      list ? u"Folder / Checksum List Reference"_s : u"Folder / Saved Record Reference"_s,
                      u"Folder reference: "_s + report.folder_reference,
                      report_source_title(report) + u" reference: "_s + report.saved_record_reference,
                      u"Algorithm: "_s + algorithm_display_name(report.algorithm)};
    if (report.algorithm_note) {
        lines << u"Algorithm caveat: "_s + *report.algorithm_note;
    }
    // The result appears twice, once under the title and again under "Overall Result", and each
    // empty QString becomes a blank line after the join.
    lines << QString() << u"Date/Time"_s << u"Generated (UTC): "_s + report.generated_at_utc
          << u"Verification time: Not recorded in this result. Report generation time is not "
             u"verification time."_s
          << (list ? u"Checksum-list fingerprint: Not recorded in this result; the path identifies the "
                     u"selected list, not its later contents."_s
                   : u"Source-record fingerprint: Not recorded in this result; the path identifies the "
                     u"selected record, not its later contents."_s)
          << QString() << u"Overall Result"_s << u"Result: "_s + result << QString();
    // The coverage warning can appear up to three times: near the result, under the missing files
    // when any are listed, and under "Coverage Evidence".
    if (report.coverage_warning) {
        lines << u"Coverage caveat near result: "_s + *report.coverage_warning << QString();
    }
    lines << u"Summary Counts"_s << u"Expected files: %1"_s.arg(report.expected_files)
          << u"Actual files: %1"_s.arg(report.actual_files)
          << u"Matched files: %1"_s.arg(report.matched_files)
          << u"Missing files: %1"_s.arg(report.missing_files.size())
          << u"Unexpected files: %1"_s.arg(report.unexpected_files.size())
          << u"Modified files: %1"_s.arg(report.modified_files.size())
          << u"Scan issues: %1"_s.arg(report.scan_issues.size());
    // The gap count line appears only when there are gaps, matching the optional gap section
    // further down.
    if (!report.record_gaps.empty()) {
        lines << u"Not covered by the saved record: %1"_s.arg(report.record_gaps.size());
    }
    lines << QString();

    lines << u"What Matched"_s << recipient_report_matched_line(report);
    if (const auto in_folder = recipient_report_list_in_folder_line(report)) {
        lines << *in_folder;
    }
    lines << QString();

    lines << u"Missing Files"_s;
    for (const QString& path : report.missing_files) {
        lines << u"- "_s + path;
    }
    // "- None." keeps each list section non-empty, so a reader can tell an empty list from a
    // missing one.
    if (report.missing_files.empty()) {
        lines << u"- None."_s;
    } else if (report.coverage_warning) {
        lines << u"- Coverage caveat for missing-file interpretation: "_s + *report.coverage_warning;
    }
    lines << QString();

    lines << u"Unexpected Files"_s;
    for (const QString& path : report.unexpected_files) {
        lines << u"- "_s + path;
    }
    if (report.unexpected_files.empty()) {
        lines << u"- None."_s;
    }
    lines << QString();

    lines << u"Modified Files"_s;
    for (const RecipientModifiedFile& file : report.modified_files) {
        lines << u"- %1: %2"_s.arg(file.path, file.detail);
    }
    if (report.modified_files.empty()) {
        lines << u"- None."_s;
    }
    lines << QString();

    lines << u"Unresolved or Incomplete Scan Information"_s;
    for (const RecipientScanIssue& issue : report.scan_issues) {
        lines << u"- %1: %2"_s.arg(issue.path, issue.message);
    }
    if (report.scan_issues.empty()) {
        lines << u"- None."_s;
    }
    lines << QString();

    // This whole section is left out when there are no gaps, unlike the other list sections, which
    // always print.
    if (!report.record_gaps.empty()) {
        lines << u"Not Covered by the Saved Record"_s;
        for (const RecipientScanIssue& gap : report.record_gaps) {
            lines << u"- %1: %2"_s.arg(gap.path, gap.message);
        }
        lines << QString();
    }

    lines << u"Coverage Evidence"_s << report.coverage_summary << report.coverage_exceptions
          << kCoverageCountsNote;
    if (report.coverage_workflow_note) {
        lines << *report.coverage_workflow_note;
    }
    if (report.coverage_warning) {
        lines << *report.coverage_warning;
    }
    lines << QString();

    lines << u"Coverage Exception Details"_s;
    for (const CheckCoverageDetailRow& row : report.coverage_detail_rows) {
        lines << u"- %1 | %2 | %3"_s.arg(row.category_label, row.relative_path, row.reason_text)
              << u"  Technical evidence: "_s + row.evidence_text;
    }
    // When there are no detail rows, the details note, if present, takes the place of "- None.".
    if (report.coverage_detail_rows.empty()) {
        lines << (report.coverage_details_note ? u"- "_s + *report.coverage_details_note : u"- None."_s);
    }
    lines << QString();

    lines << u"Scope / Exclusions"_s
          << u"- This result covers only files and checks included in the selected %1 and scanned "
             u"folder."_s.arg(report_source_noun(report))
          << u"- If scan issues are listed, some files or folders could not be examined."_s << QString();

    lines << u"What this result means"_s << u"- "_s + recipient_report_meaning_line(report);
    lines << QString();

    lines << u"What this result does not prove"_s
          << u"- It does not confirm legal, regulatory, engineering, or professional correctness."_s
          << u"- It does not confirm authorship, ownership, or source origin."_s
          << u"- It does not evaluate hidden context outside checked files and configured rules."_s;
    // Names are shown with any direction controls made visible, as in every other report.
    return show_bidi_controls(lines.join(u'\n'));
}

QString build_verification_summary_message(const ManifestVerificationResult& verification,
                                           const QString& folder_reference,
                                           const QString& saved_record_reference,
                                           const std::optional<CoverageLedger>& ledger,
                                           const std::optional<QDateTime>& generated_at) {
    // This runs the two steps back to back, and the "-" defaults flow through reference_or_dash
    // unchanged.
    return render_verification_recipient_report(build_verification_recipient_report(
        verification, folder_reference, saved_record_reference, ledger, generated_at));
}

void export_verification_report_text(const QString& report_text, const QString& destination_path,
                                     bool overwrite, const std::optional<QString>& protected_folder) {
    ExportRequest request;
    request.destination = destination_path;
    request.overwrite = overwrite;
    // A blank or whitespace-only protected folder is dropped, so no empty path enters the guard's
    // protected list.
    if (protected_folder && !protected_folder->trimmed().isEmpty()) {
        request.protected_paths.push_back(*protected_folder);
    }
    request.variant = export_write_variant(Exporter::VerificationReport);
    request.messages = export_messages(Exporter::VerificationReport);
    try {
        // The report is handed to write_export as UTF-8 bytes produced by a callback, with no
        // further processing of the text.
        write_export(request, [&report_text] { return report_text.toUtf8(); });
    } catch (const ExportWriteError& error) {
        throw WorkflowValueError(error.message());
    }
}

} // namespace norvale
