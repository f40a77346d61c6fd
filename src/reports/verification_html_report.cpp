/*
 * Produces and writes the HTML verification report. render_verification_html appends fragments
 * from the html_* helpers to one list in page order: head with a content security policy and
 * title, style, result line and warnings, provenance, counts, finding tables, coverage evidence,
 * scope and limits, then closing tags. It joins them with line feeds. export_verification_html
 * builds an ExportRequest for the verification report exporter and turns the writer's
 * ExportWriteError into ReportValueError.
 */
#include "reports/verification_html_report.h"

#include "integrity/export_write.h"
#include "reports/html_fragments.h"
#include "reports/report_errors.h"

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Shared by empty finding tables and by the coverage details section when that section has neither
// rows nor a note.
const QString NONE_TEXT = u"None."_s;

// Fetches nothing by default and permits only inline styles, so the embedded style fragment
// applies. It also forbids a base element and form submission.
const QString CONTENT_SECURITY_POLICY =
    u"default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'"_s;

// A table, or "None." when there is nothing to list.
QString table_or_none(const QString& caption, const QStringList& columns,
                      const std::vector<QStringList>& rows) {
    // Builds the table only for non-empty rows, so html_table is never called with an empty row
    // list from here.
    return rows.empty() ? html_paragraph(NONE_TEXT) : html_table(caption, columns, rows);
}

// One single-cell row per path, in the given order.
std::vector<QStringList> path_rows(const std::vector<QString>& paths) {
    std::vector<QStringList> rows;
    rows.reserve(paths.size());
    for (const QString& path : paths) {
        rows.push_back({path});
    }
    return rows;
}

} // namespace

QString render_verification_html(const VerificationRecipientReport& report,
                                 const QString& application_version, const QString& source_record,
                                 const QString& target_folder, bool post_copy) {
    const QString product = application_name();
    const bool list = report.source == VerificationSource::ChecksumList;
    // The workflow label appears in the title and in the provenance table; post-copy adds a suffix
    // to the provenance entry only.
    const QString workflow = list ? u"Checksum List Verify"_s : u"Saved Record Verify"_s;
    // The title joins the product, an em dash, the workflow and "report", for example "<product> —
    // Checksum List Verify report".
    QStringList fragments =
        html_head_fragments(CONTENT_SECURITY_POLICY, product + u" \u2014 "_s + workflow + u" report"_s);
    fragments << plain_report_style_fragment(
        {.main_max_width = u"72rem"_s,
         .cell_padding = u"0.55rem"_s,
         .font_family = u"system-ui, sans-serif"_s,
         .own_rules = u".result { font-size: 1.4rem; font-weight: bold; }"_s});
    // The result line gets the "result" class, which own_rules makes large and bold.
    fragments << html_heading(1, product + u" \u2014 Verification report"_s)
              << html_paragraph(report.result_line, u"result"_s);
    // The coverage warning can appear three times: here, under a non-empty missing table, and in
    // the coverage evidence section.
    if (report.coverage_warning) {
        fragments << html_paragraph(*report.coverage_warning, u"warning"_s);
    }

    if (report.algorithm_note) {
        fragments << html_paragraph(*report.algorithm_note, u"warning"_s);
    }

    // The verification time and fingerprint rows are fixed texts, because the result carries
    // neither; only the generation time comes from the report.
    fragments
        << html_heading(2, u"Report provenance"_s)
        << html_table(
               u"Workflow and recorded references"_s, {u"Evidence"_s, u"Value"_s},
               {{u"Workflow"_s, post_copy ? workflow + u" (post-copy destination)"_s : workflow},
                {u"Application version"_s, application_version},
                {list ? u"Source checksum list"_s : u"Source Saved Record"_s, source_record},
                {u"Algorithm"_s, algorithm_display_name(report.algorithm)},
                {u"Target folder"_s, target_folder},
                {u"Report generated (UTC)"_s, report.generated_at_utc},
                {u"Verification time"_s,
                 u"Not recorded in this result. Report generation time is not verification time."_s},
                {list ? u"Checksum-list fingerprint"_s : u"Source-record fingerprint"_s,
                 list ? u"Not recorded in this result; the path identifies the selected list, not its later "
                        u"contents."_s
                      : u"Not recorded in this result; the path identifies the "
                        u"selected record, not its later contents."_s}});
    fragments << html_paragraph(
        u"Sharing notice: filenames and paths may contain sensitive information. Review "
        u"this report before sharing it."_s);

    // The first three counts are stored numbers and the rest are lengths of the finding lists, so
    // they match the tables below.
    fragments << html_heading(2, u"Summary counts"_s)
              << html_table(u"Recorded result counts"_s, {u"Count"_s, u"Value"_s},
                            {{u"Expected files"_s, QString::number(report.expected_files)},
                             {u"Actual files"_s, QString::number(report.actual_files)},
                             {u"Matched files"_s, QString::number(report.matched_files)},
                             {u"Missing files"_s, QString::number(report.missing_files.size())},
                             {u"Unexpected files"_s, QString::number(report.unexpected_files.size())},
                             {u"Modified files"_s, QString::number(report.modified_files.size())},
                             {u"Scan issues"_s, QString::number(report.scan_issues.size())}});
    // The gap count is kept out of the summary table and shown as a warning paragraph; for
    // example, 3 gaps give "...: 3 part(s) of the folder."
    if (!report.record_gaps.empty()) {
        fragments << html_paragraph(
            u"Not covered by the saved record: %1 part(s) of the folder."_s.arg(report.record_gaps.size()),
            u"warning"_s);
    }
    fragments << html_heading(2, u"What matched"_s) << html_paragraph(recipient_report_matched_line(report));
    // An optional line; nothing is written when the helper returns no value.
    if (const auto in_folder = recipient_report_list_in_folder_line(report)) {
        fragments << html_paragraph(*in_folder);
    }

    fragments << html_heading(2, u"Missing files"_s)
              << table_or_none(u"Missing expected paths"_s, {u"Path"_s}, path_rows(report.missing_files));
    if (!report.missing_files.empty() && report.coverage_warning) {
        fragments << html_paragraph(*report.coverage_warning, u"warning"_s);
    }
    fragments << html_heading(2, u"Unexpected files"_s)
              << table_or_none(u"Unexpected paths"_s, {u"Path"_s}, path_rows(report.unexpected_files));

    std::vector<QStringList> modified_rows;
    modified_rows.reserve(report.modified_files.size());
    // Each modification is shown with its prepared detail text rather than raw sizes or digests.
    for (const RecipientModifiedFile& file : report.modified_files) {
        modified_rows.push_back({file.path, file.detail});
    }
    fragments << html_heading(2, u"Modified files"_s)
              << table_or_none(u"Recorded modifications"_s, {u"Path"_s, u"Finding"_s}, modified_rows);

    std::vector<QStringList> issue_rows;
    issue_rows.reserve(report.scan_issues.size());
    for (const RecipientScanIssue& issue : report.scan_issues) {
        issue_rows.push_back({issue.path, issue.message});
    }
    fragments << html_heading(2, u"Unresolved or incomplete scan information"_s)
              << table_or_none(u"Scan issues"_s, {u"Path"_s, u"Recorded issue"_s}, issue_rows);
    // The whole section is skipped when there are no gaps, so table_or_none below always receives
    // rows here.
    if (!report.record_gaps.empty()) {
        std::vector<QStringList> gap_rows;
        gap_rows.reserve(report.record_gaps.size());
        for (const RecipientScanIssue& gap : report.record_gaps) {
            gap_rows.push_back({gap.path, gap.message});
        }
        fragments << html_heading(2, u"Not covered by the saved record"_s)
                  << html_paragraph(u"The saved record could not read these parts of the folder when it was "
                                    u"made, so what they hold now cannot be confirmed."_s,
                                    u"warning"_s)
                  << table_or_none(u"Parts not covered by the saved record"_s, {u"Path"_s, u"Reason"_s},
                                   gap_rows);
    }

    // The coverage summary and exceptions are always printed, even if empty, followed by the fixed
    // note on how to read the counts.
    fragments << html_heading(2, u"Coverage evidence"_s) << html_paragraph(report.coverage_summary)
              << html_paragraph(report.coverage_exceptions)
              << html_paragraph(
                     u"Coverage exception counts represent recorded evidence entries, not unique-file "
                     u"counts or a partition of all files."_s);
    if (report.coverage_workflow_note) {
        fragments << html_paragraph(*report.coverage_workflow_note);
    }
    if (report.coverage_warning) {
        fragments << html_paragraph(*report.coverage_warning, u"warning"_s);
    }

    // The heading is always written. With rows, the note follows the table; without rows, the note
    // stands in for the table, or "None." does when there is no note.
    fragments << html_heading(2, u"Coverage exception details"_s);
    if (!report.coverage_detail_rows.empty()) {
        std::vector<QStringList> detail_rows;
        detail_rows.reserve(report.coverage_detail_rows.size());
        for (const CheckCoverageDetailRow& row : report.coverage_detail_rows) {
            detail_rows.push_back(
                {row.category_label, row.relative_path, row.reason_text, row.evidence_text});
        }
        fragments << html_table(u"Recorded coverage exceptions"_s,
                                {u"Category"_s, u"Path"_s, u"Reason"_s, u"Technical evidence"_s},
                                detail_rows);
        if (report.coverage_details_note) {
            fragments << html_paragraph(*report.coverage_details_note);
        }
    } else {
        fragments << html_paragraph(report.coverage_details_note.value_or(NONE_TEXT));
    }

    // report_source_noun supplies the noun for the selected source in the scope sentence.
    fragments << html_heading(2, u"Scope / exclusions"_s)
              << html_paragraph(u"This result covers only files and checks included in the selected %1 "
                                u"and scanned folder."_s.arg(report_source_noun(report)))
              << html_paragraph(u"If scan issues are listed, some files or folders could not be examined."_s);
    fragments << html_heading(2, u"What this result means"_s)
              << html_paragraph(recipient_report_meaning_line(report));
    fragments << html_heading(2, u"What this result does not prove"_s)
              << html_bullet_list(
                     {u"It does not confirm legal, regulatory, engineering, or professional "
                      u"correctness."_s,
                      u"It does not confirm authorship, ownership, or source origin."_s,
                      u"It does not evaluate hidden context outside checked files and configured "
                      u"rules."_s});
    // Post-copy runs get one more limit, after the three general ones.
    if (post_copy) {
        fragments << html_paragraph(
            u"This result does not certify the copy process itself or prove who performed it."_s);
    }
    // The closing tags are appended as a raw fragment, not escaped, after the last paragraph.
    fragments << html_paragraph(
                     u"All recorded findings are included; no rows are truncated. This offline report "
                     u"contains no scripts or remote assets."_s)
              << u"</main></body></html>"_s;
    // Joined with single line feeds, so the text ends with the closing tag and no line feed.
    return fragments.join(u'\n');
}

void export_verification_html(const QString& html_text, const QString& destination, bool overwrite,
                              const std::optional<QString>& audit_root) {
    ExportRequest request;
    request.destination = destination;
    request.overwrite = overwrite;
    // A blank or whitespace-only root is treated as absent, so nothing is protected for it.
    if (audit_root && !audit_root->trimmed().isEmpty()) {
        request.protected_paths.push_back(*audit_root);
    }
    // Both the variant and the messages come from the verification report exporter, which ties
    // this write to the plain-text report's rules.
    request.variant = export_write_variant(Exporter::VerificationReport);
    request.messages = export_messages(Exporter::VerificationReport);
    try {
        // The bytes are produced inside write_export by the lambda, as the UTF-8 encoding of the
        // given text.
        write_export(request, [&html_text] { return html_text.toUtf8(); });
    } catch (const ExportWriteError& error) {
        throw ReportValueError(error.message());
    }
}

} // namespace norvale
