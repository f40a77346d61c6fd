/*
 * Renders one completed check as a single self-contained HTML page and writes that page to disk.
 * render_check_html builds the page as a list of lines, in this order: a fixed head with a
 * restrictive content security policy and an inline style sheet, the result badge and summary
 * metrics, the coverage totals and non-examined coverage entries, every finding, and a fixed
 * footer. Each variable text goes through html_escape. The helpers in the anonymous namespace each
 * return one finished HTML fragment. export_check_html takes the rendered text separately and
 * hands it to write_export, with the checked folder as a protected path.
 */
#include "reports/check_html_report.h"

#include "integrity/export_write.h"
#include "reports/report_errors.h"
#include "reports/report_text.h"
#include "support/utc_time.h"

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Placeholder shown wherever an optional text is absent or empty, or where an optional count is
// absent.
const QString NOT_AVAILABLE = u"Not available"_s;

// The style sheet is inline because the page's policy allows inline styles and nothing else. The
// print rules keep headings with the table that follows them and keep each row whole across pages.
const QString STYLE_SHEET = uR"(<style>
*, *::before, *::after { box-sizing: border-box; }
:root { color-scheme: light; font-family: "Segoe UI", Arial, sans-serif; color: #17283a; background: #f3f7fb; }
body { margin: 0; padding: 24px; }
main { max-width: 1180px; margin: 0 auto; background: #ffffff; border: 1px solid #d1deea; border-radius: 10px; padding: 28px; }
h1, h2 { color: #102b45; }
h1 { margin: 0; font-size: 28px; }
h2 { margin: 28px 0 10px; font-size: 19px; }
p { line-height: 1.5; }
.meta { color: #465c70; overflow-wrap: anywhere; word-break: break-word; }
.status { display: inline-block; margin: 16px 0 8px; padding: 8px 14px; border: 1px solid #60758a; border-radius: 7px; font-weight: 700; }
.status.pass { color: #13583b; background: #e6f5ed; border-color: #60a17c; }
.status.warn { color: #75500b; background: #fff5d8; border-color: #d0a648; }
.status.fail { color: #8a2530; background: #fdebed; border-color: #ca6872; }
.metrics { display: flex; flex-wrap: wrap; gap: 8px; margin: 10px 0; }
.metric { min-width: 115px; padding: 10px; background: #f1f6fa; border: 1px solid #d8e3ed; border-radius: 6px; }
.metric strong { display: block; font-size: 18px; }
table { width: 100%; border-collapse: collapse; table-layout: fixed; }
th, td { padding: 8px; border: 1px solid #cedbe7; vertical-align: top; text-align: left; overflow-wrap: anywhere; word-break: break-word; }
th { background: #eaf1f7; }
tbody tr:nth-child(even) { background: #f7fafc; }
.notice { padding: 10px 12px; border-left: 4px solid #d0a648; background: #fff8e7; }
@media print {
  body { padding: 0; background: #ffffff; }
  main { max-width: none; border: 0; border-radius: 0; padding: 0; }
  h2 { break-after: avoid; page-break-after: avoid; }
  tr { break-inside: avoid; page-break-inside: avoid; }
}
</style>)"_s;

const QString COVERAGE_NOTICE =
    u"A completed check is not a claim of complete filesystem coverage. Review the recorded coverage "
    u"exceptions below. This report does not claim package-wide hashing or certify professional, legal, "
    u"engineering, safety, or regulatory correctness. Hash-based work is only implied where the enabled "
    u"Check rules required it."_s;

const QString FOOTER_TEXT =
    u"Folder and profile references describe the inputs used for this completed Check run. Findings are "
    u"not filtered by the application\u2019s current table view. This report describes the folder at check "
    u"completion; it does not confirm the folder has remained unchanged since then. The profile file\u2019s "
    u"content hash was not retained, so its location does not prove that the profile has remained "
    u"unchanged. Missing required items are findings; inability to examine paths is reported separately as "
    u"coverage evidence."_s;

// An engaged optional that holds an empty string counts as absent, so both cases print the
// placeholder.
QString or_not_available(const std::optional<QString>& text) {
    return text && !text->isEmpty() ? *text : NOT_AVAILABLE;
}

QString or_not_available(const QString& text) {
    return text.isEmpty() ? NOT_AVAILABLE : text;
}

// Zero is a real count and prints "0"; only an absent count prints the placeholder.
QString count_or_not_available(const std::optional<qint64>& count) {
    return count ? QString::number(*count) : NOT_AVAILABLE;
}

// Maps the overall result to the CSS modifier that picks the badge colours in STYLE_SHEET: pass is
// green, warn is amber and fail is red.
QString status_class(OverallResult result) {
    switch (result) {
    case OverallResult::PASS:
        return u"pass"_s;
    case OverallResult::PASS_WITH_WARNINGS:
        return u"warn"_s;
    case OverallResult::FAIL:
        return u"fail"_s;
    }
    // Reached only if the result holds a value outside the three cases; such a value gets the fail
    // styling.
    return u"fail"_s;
}

// Every table cell escapes its text here, so callers pass raw strings.
QString cell(const QString& text) {
    return u"<td>"_s + html_escape(text) + u"</td>"_s;
}

// The column count must match the table's header so that the message spans the full width: 5 for
// the coverage table, 6 for the findings table.
QString spanning_row(int columns, const QString& text) {
    return u"<tr><td colspan=\""_s + QString::number(columns) + u"\">"_s + html_escape(text) +
           u"</td></tr>"_s;
}

QString header_row(const QStringList& labels) {
    QString row = u"<thead><tr>"_s;
    for (const QString& label : labels) {
        row += u"<th>"_s + html_escape(label) + u"</th>"_s;
    }
    return row + u"</tr></thead>"_s;
}

// The four discovered and examined totals are optional and may print the placeholder, while the
// five exception counts are always printed as numbers. For example, 12 discovered files with no
// examined total gives "Discovered files: 12; ... examined files: Not available; ...".
QString coverage_totals_sentence(const std::optional<CoverageLedger>& ledger) {
    if (!ledger) {
        return u"Coverage totals are not available in the completed result."_s;
    }
    const CoverageTotals& totals = ledger->totals();
    return u"Discovered files: %1; folders: %2; examined files: %3; examined folders: %4; excluded: %5; "
           u"skipped: %6; could not read: %7; unavailable: %8; errors: %9."_s.arg(
               count_or_not_available(totals.discovered_files_total),
               count_or_not_available(totals.discovered_directories_total),
               count_or_not_available(totals.examined_files_total),
               count_or_not_available(totals.examined_directories_total),
               QString::number(totals.excluded_count), QString::number(totals.skipped_count),
               QString::number(totals.could_not_read_count), QString::number(totals.unavailable_count),
               QString::number(totals.error_count));
}

// Lists only entries the scan could not fully examine. EXAMINED entries are skipped, so a ledger
// that holds only examined entries yields the single "No non-examined" row.
QString coverage_table(const std::optional<CoverageLedger>& ledger) {
    QString table = u"<table>"_s +
                    header_row({u"Category"_s, u"Path"_s, u"Reason code"_s, u"Item type"_s, u"Evidence"_s}) +
                    u"<tbody>"_s;
    if (!ledger) {
        table += spanning_row(5, u"Coverage details are not available in the completed result."_s);
    } else {
        // Set by the first non-examined entry; it tells an empty listing apart from an absent
        // ledger.
        bool any = false;
        for (const CoverageEntry& entry : ledger->entries()) {
            if (entry.category == CoverageCategory::EXAMINED) {
                continue;
            }
            any = true;
            table += u"<tr>"_s + cell(to_string(entry.category)) +
                     cell(or_not_available(entry.relative_path)) + cell(or_not_available(entry.reason_code)) +
                     cell(to_string(entry.item_type)) + cell(or_not_available(entry.explanation)) +
                     u"</tr>"_s;
        }
        if (!any) {
            table += spanning_row(5, u"No non-examined coverage entries were recorded."_s);
        }
    }
    return table + u"</tbody></table>"_s;
}

QString findings_table(const std::vector<AuditIssue>& issues) {
    QString table = u"<table>"_s +
                    header_row({u"Severity"_s, u"Problem / requirement"_s, u"File / path"_s, u"Details"_s,
                                u"Expected"_s, u"Actual"_s}) +
                    u"<tbody>"_s;
    // An empty list still gets its header and one spanning row, so the body is never empty.
    if (issues.empty()) {
        table += spanning_row(6, u"No findings were recorded."_s);
    }
    for (const AuditIssue& issue : issues) {
        // Title and explanation are written as they are, so an empty one leaves a blank cell; only
        // path, expected and actual fall back to the placeholder.
        table += u"<tr>"_s + cell(to_string(issue.severity)) + cell(issue.title) +
                 cell(or_not_available(issue.relative_path)) + cell(issue.explanation) +
                 cell(or_not_available(issue.expected)) + cell(or_not_available(issue.actual)) + u"</tr>"_s;
    }
    return table + u"</tbody></table>"_s;
}

// Builds a labelled number tile. Only the label needs escaping, because the value is a formatted
// integer.
QString metric(const QString& label, int value) {
    return u"<div class=\"metric\">"_s + html_escape(label) + u" <strong>"_s + QString::number(value) +
           u"</strong></div>"_s;
}

QString meta_entry(const QString& label, const QString& value) {
    return u"<strong>"_s + html_escape(label) + u"</strong> "_s + html_escape(value);
}

} // namespace

QString render_check_html(const CheckHtmlReportData& data, const QDateTime& generated_at,
                          const QString& application_version) {
    // Checked before any output is built, so an invalid time yields an exception rather than a
    // page.
    if (!generated_at.isValid()) {
        throw ReportValueError(u"HTML report generation time is not a valid time."_s);
    }
    // A local wall-clock time says nothing about which zone it was read in.
    if (generated_at.timeSpec() == Qt::LocalTime) {
        throw ReportValueError(u"HTML report generation time must include a timezone."_s);
    }
    // A zoned time, whether UTC or with an offset, goes through from_qdatetime to the UTC value
    // that format_utc_iso_seconds prints, so the caller's zone does not change the text.
    const QString generated = format_utc_iso_seconds(from_qdatetime(generated_at));
    // When path_last_component yields nothing, the title falls back to the whole root path.
    const QString folder_name = path_last_component(data.package_root);
    const AuditSummary& summary = data.summary;
    // An empty list reads as unknown scope rather than as a check run with no rules.
    const QString scope = data.enabled_checks.isEmpty() ? u"Not available in the completed result."_s
                                                        : data.enabled_checks.join(u", "_s);

    QStringList lines;
    // The policy blocks scripts, images, forms and base changes and allows only inline styles,
    // which is all STYLE_SHEET needs. The summary counts and the findings heading come from the
    // AuditSummary as recorded; they are not recomputed from the issue list.
    lines << u"<!DOCTYPE html>"_s << u"<html lang=\"en\">"_s << u"<head>"_s << u"<meta charset=\"utf-8\">"_s
          << u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"_s
          << u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
             u"'unsafe-inline'; img-src 'none'; base-uri 'none'; form-action 'none'\">"_s
          << u"<title>Check Folder Report - "_s +
                 html_escape(folder_name.isEmpty() ? data.package_root : folder_name) + u"</title>"_s
          << STYLE_SHEET << u"</head>"_s << u"<body><main>"_s << u"<h1>Check Folder Report</h1>"_s
          << u"<p class=\"meta\">Generated (UTC): "_s + html_escape(generated) +
                 u"<br>Application version: "_s + html_escape(application_version) + u"</p>"_s
          << u"<p class=\"status "_s + status_class(summary.overall_result) + u"\" role=\"status\">"_s +
                 html_escape(display_text(summary.overall_result)) + u"</p>"_s
          << u"<section aria-labelledby=\"summary\"><h2 id=\"summary\">Result summary</h2>"_s
          << u"<div class=\"metrics\">"_s << metric(u"Files scanned"_s, summary.total_files_scanned)
          << metric(u"Folders scanned"_s, summary.total_folders_scanned)
          << metric(u"INFO"_s, summary.info_issue_count) << metric(u"WARN"_s, summary.warn_issue_count)
          << metric(u"FAIL"_s, summary.fail_issue_count) << metric(u"Issues"_s, summary.total_issue_count)
          << u"</div>"_s << u"<p class=\"meta\">"_s + meta_entry(u"Folder:"_s, data.package_root) + u"<br>"_s
          << meta_entry(u"Profile:"_s, data.profile_name) + u"<br>"_s
          << meta_entry(u"Profile ID:"_s, data.profile_id) + u"<br>"_s
          << meta_entry(u"Profile location:"_s, or_not_available(data.profile_path)) + u"<br>"_s
          << meta_entry(u"Check completed (UTC):"_s, or_not_available(data.completed_utc)) + u"<br>"_s
          << meta_entry(u"Enabled check scope:"_s, scope) + u"</p>"_s << QString() << u"</section>"_s
          << u"<section aria-labelledby=\"coverage\"><h2 id=\"coverage\">Coverage and limitations</h2>"_s
          << u"<p>"_s + html_escape(coverage_totals_sentence(data.coverage_ledger)) + u"</p>"_s
          << u"<p class=\"notice\">"_s + html_escape(COVERAGE_NOTICE) + u"</p>"_s
          << coverage_table(data.coverage_ledger) << u"</section>"_s
          << u"<section aria-labelledby=\"findings\"><h2 id=\"findings\">All findings ("_s +
                 QString::number(summary.total_issue_count) + u")</h2>"_s
          << findings_table(data.issues) << u"</section>"_s
          << u"<footer><p class=\"meta\">"_s + html_escape(FOOTER_TEXT) + u"</p></footer>"_s
          << u"</main></body></html>"_s;
    // Each list element becomes one output line; elements that contain their own line breaks, such
    // as the style sheet, stay whole.
    return lines.join(u'\n') + u'\n';
}

void export_check_html(const QString& html_text, const QString& destination, bool overwrite,
                       const QString& audit_root) {
    // A blank root would leave nothing to protect, so the export is refused before any write.
    if (audit_root.trimmed().isEmpty()) {
        throw ReportValueError(u"HTML report export needs the checked folder root path."_s);
    }
    ExportRequest request;
    request.destination = destination;
    request.overwrite = overwrite;
    // write_export receives the checked folder so that it can refuse a destination inside it.
    request.protected_paths = {audit_root};
    request.variant = export_write_variant(Exporter::CheckHtml);
    request.messages = export_messages(Exporter::CheckHtml);
    try {
        // The lambda captures the text by reference and encodes it to UTF-8 only when write_export
        // calls it.
        write_export(request, [&html_text] { return html_text.toUtf8(); });
    } catch (const ExportWriteError& error) {
        // Callers see one exception type for both invalid input and write failures, and it carries
        // the exporter's message.
        throw ReportValueError(error.message());
    }
}

} // namespace norvale
