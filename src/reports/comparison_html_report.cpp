/*
 * Renders a manifest comparison, from live folders or from saved records, as one self-contained
 * HTML page and writes it out. render_comparison_html picks the side labels from the mode, then
 * assembles fragments from the shared HTML helpers. The fragments are provenance, summary counts,
 * one result row and one fingerprint row per file, and coverage evidence. The coverage wording
 * depends on whether the comparison was live and whether a ledger was supplied.
 * export_comparison_html writes the text separately, dropping blank protected paths and
 * translating write failures into report errors.
 */
#include "reports/comparison_html_report.h"

#include "integrity/export_write.h"
#include "reports/html_fragments.h"
#include "reports/report_errors.h"
#include "support/utc_time.h"

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

const QString NOT_PRESENT = u"Not present"_s;
const QString NONE_RECORDED = u"None recorded."_s;

// Only inline styles are allowed; scripts, images, forms and base changes are blocked, which
// matches the report's statement that it has no scripts or external assets.
const QString CONTENT_SECURITY_POLICY =
    u"default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'; img-src 'none';"_s;

// Passed as own_rules to the shared style fragment, for the status line and the collapsible
// fingerprint section.
const QString OWN_RULES = u".status { font-size: 1.2rem; font-weight: 700; }\n"
                          u"details { margin: 0.7rem 0; }\n"
                          u"summary { font-weight: 600; cursor: pointer; }"_s;

// Labels for the two sides of the comparison; live decides which coverage wording applies.
struct Sides {
    bool live = false;
    QString mode_name;
    QString old_label;
    QString new_label;
};

Sides sides_for(const QString& mode) {
    // Only the live-folders mode string selects the live labels; any other mode string, including
    // an unknown one, is reported as a saved-records comparison.
    if (mode == COMPARISON_MODE_LIVE_FOLDERS) {
        return {true, u"Compare Live Folders"_s, u"Folder A"_s, u"Folder B"_s};
    }
    return {false, u"Compare Saved Versions"_s, u"Earlier Saved Record"_s, u"Newer Saved Record"_s};
}

// Whole seconds without a fraction, otherwise six digits; "Z" for the zone.
QString generation_time_text(const QDateTime& generated_at) {
    // A remainder of zero modulo one million means a whole second. For example, 1500000 micros
    // leaves 500000 and keeps a six-digit fraction, while 2000000 prints whole seconds only.
    const UtcMicros micros = from_qdatetime(generated_at);
    QString text = micros % 1000000 == 0 ? format_utc_iso_seconds(micros) : format_utc_iso_micros(micros);
    // Only a trailing +00:00 is replaced, so any other suffix stays as the formatter wrote it.
    if (text.endsWith(u"+00:00"_s)) {
        text.chop(6);
        text += u'Z';
    }
    return text;
}

QString size_text(qint64 size) {
    return QString::number(size);
}

// One entry per listed file: its result row and its fingerprint row, grouped as the report lists them.
void append_rows(const ManifestComparisonResult& comparison, std::vector<QStringList>& result_rows,
                 std::vector<QStringList>& fingerprint_rows) {
    // Each call pushes to both vectors together, so row i of the result table and row i of the
    // fingerprint table describe the same file.
    const auto add = [&](const QString& classification, const QString& old_path, const QString& new_path,
                         const QString& old_size, const QString& new_size, const QString& evidence,
                         const QString& fingerprints) {
        result_rows.push_back({classification, old_path, new_path, old_size, new_size, evidence});
        fingerprint_rows.push_back({classification, old_path, new_path, fingerprints});
    };
    for (const ComparedFile& file : comparison.added_files) {
        add(u"Added"_s, NOT_PRESENT, file.relative_path, NOT_PRESENT, size_text(file.size_bytes),
            u"File added in the newer side."_s, u"New SHA-256: "_s + file.sha256);
    }
    for (const ComparedFile& file : comparison.removed_files) {
        add(u"Removed"_s, file.relative_path, NOT_PRESENT, size_text(file.size_bytes), NOT_PRESENT,
            u"File removed from the newer side."_s, u"Old SHA-256: "_s + file.sha256);
    }
    for (const ModifiedComparisonFile& file : comparison.modified_files) {
        // A size difference takes precedence: sizes 10 and 12 give "Size changed 10 -> 12". Equal
        // sizes fall back to the contents-changed wording.
        const QString evidence =
            file.old_size_bytes != file.new_size_bytes
                ? u"Size changed %1 -> %2"_s.arg(file.old_size_bytes).arg(file.new_size_bytes)
                : u"File contents changed. Digital fingerprint changed."_s;
        add(u"Modified"_s, file.relative_path, file.relative_path, size_text(file.old_size_bytes),
            size_text(file.new_size_bytes), evidence,
            u"Old SHA-256: %1; New SHA-256: %2"_s.arg(file.old_sha256, file.new_sha256));
    }
    // One size and one digest fill both sides, because the pair was matched on recorded content.
    for (const LikelyRenamedFile& file : comparison.likely_renamed_files) {
        add(u"Possible Rename/Move"_s, file.old_relative_path, file.new_relative_path,
            size_text(file.size_bytes), size_text(file.size_bytes),
            u"Possible rename or move inferred from matching recorded content; not a confirmed filesystem "
            u"action."_s,
            u"Recorded SHA-256: "_s + file.sha256);
    }
    for (const ComparedFile& file : comparison.unchanged_files) {
        add(u"Unchanged"_s, file.relative_path, file.relative_path, size_text(file.size_bytes),
            size_text(file.size_bytes), u"Recorded size and SHA-256 fingerprint match."_s,
            u"Recorded SHA-256: "_s + file.sha256);
    }
}

// An absent total prints "Unknown" rather than zero, so a missing count is not read as none.
QString total_or_unknown(const std::optional<qint64>& total) {
    return total ? QString::number(*total) : u"Unknown"_s;
}

// Returns the coverage section as fragments, for the caller to append after its heading.
QStringList coverage_fragments(const ComparisonHtmlReportData& data, const Sides& sides) {
    const QStringList evidence_columns{u"Evidence"_s, u"Value"_s};
    if (!sides.live) {
        // Saved records carry no scan evidence, whatever ledger a caller passes.
        const QString not_recorded = u"Not recorded"_s;
        return {
            html_paragraph(u"Coverage completeness is unknown. Saved Versions compares the recorded states "
                           u"only; this action does not rescan current folders. Coverage, skipped/excluded "
                           u"entries, and scan errors are not recorded in this comparison result."_s,
                           u"warning"_s),
            html_table(u"Coverage totals in this comparison result"_s, evidence_columns,
                       {{u"Discovered files"_s, not_recorded},
                        {u"Discovered directories"_s, not_recorded},
                        {u"Examined files"_s, not_recorded},
                        {u"Skipped/excluded/unreadable/error entries"_s, not_recorded}},
                       NONE_RECORDED)};
    }
    // A live comparison without a ledger gets only the warning paragraph and no tables.
    if (!data.coverage_ledger) {
        return {html_paragraph(
            u"Coverage evidence is unavailable for this completed live comparison; completeness is unknown."_s,
            u"warning"_s)};
    }
    const CoverageLedger& ledger = *data.coverage_ledger;
    const CoverageTotals& totals = ledger.totals();
    // Sums the five exception counts. For example, 2 excluded and 1 error give 3, which selects
    // the incomplete-coverage wording; a sum of 0 selects the wording that still withholds any
    // claim of complete coverage.
    const qint64 exceptions = totals.excluded_count + totals.skipped_count + totals.could_not_read_count +
                              totals.unavailable_count + totals.error_count;
    QStringList fragments;
    fragments << html_paragraph(
        exceptions > 0
            ? u"Coverage is incomplete or limited: the comparison recorded excluded, skipped, unreadable, "
              u"unavailable, or error evidence. These examination limits are separate from ordinary file "
              u"differences."_s
            : u"No coverage exception entries were recorded. Directory totals remain unknown, and zero "
              u"recorded "
              u"errors alone does not establish complete coverage."_s,
        u"warning"_s);
    // The discovered and examined file totals cover both folders together, and the exception
    // counts print as numbers even when they are zero.
    fragments << html_table(
        u"Recorded live scan coverage"_s, evidence_columns,
        {{u"Discovered files (both folders)"_s, total_or_unknown(totals.discovered_files_total)},
         {u"Discovered directories"_s, total_or_unknown(totals.discovered_directories_total)},
         {u"Examined files (both folders)"_s, total_or_unknown(totals.examined_files_total)},
         {u"Excluded evidence entries"_s, QString::number(totals.excluded_count)},
         {u"Skipped evidence entries"_s, QString::number(totals.skipped_count)},
         {u"Could not read evidence entries"_s, QString::number(totals.could_not_read_count)},
         {u"Unavailable evidence entries"_s, QString::number(totals.unavailable_count)},
         {u"Error evidence entries"_s, QString::number(totals.error_count)}},
        NONE_RECORDED);
    std::vector<QStringList> entry_rows;
    // Every ledger entry becomes one row of the table, in the ledger's order.
    entry_rows.reserve(ledger.entries().size());
    for (const CoverageEntry& entry : ledger.entries()) {
        entry_rows.push_back({entry.source_context, to_string(entry.category), entry.relative_path,
                              entry.reason_code, entry.explanation});
    }
    fragments << html_table(u"Recorded coverage exceptions"_s,
                            {u"Side/source"_s, u"Category"_s, u"Path"_s, u"Reason"_s, u"Explanation"_s},
                            entry_rows, NONE_RECORDED);
    return fragments;
}

} // namespace

QString render_comparison_html(const ComparisonHtmlReportData& data, const QDateTime& generated_at,
                               const QString& application_version) {
    // Same time rules as the check report: invalid times and local wall-clock times are refused
    // before anything is rendered.
    if (!generated_at.isValid()) {
        throw ReportValueError(u"Comparison report generation time is not a valid time."_s);
    }
    // A local wall-clock time says nothing about which zone it was read in.
    if (generated_at.timeSpec() == Qt::LocalTime) {
        throw ReportValueError(u"Comparison report generation time must include a timezone."_s);
    }
    const Sides sides = sides_for(data.mode);
    const ManifestComparisonResult& comparison = data.comparison;
    // The status text appears both under the title and as the first summary row.
    const QString status = to_string(comparison.status);
    const QString title = application_name() + u" \u2014 "_s + sides.mode_name + u" report"_s;

    // The shared head fragments receive the policy and the title; the last fragment appended below
    // closes the page body.
    QStringList fragments = html_head_fragments(CONTENT_SECURITY_POLICY, title);
    fragments << plain_report_style_fragment({.main_max_width = u"76rem"_s,
                                              .cell_padding = u"0.5rem"_s,
                                              .font_family = u"system-ui, \"Segoe UI\", sans-serif"_s,
                                              .extra_wrapping_selectors = u"summary"_s,
                                              .own_rules = OWN_RULES});
    fragments << html_heading(1, title) << html_paragraph(u"Result: "_s + status, u"status"_s);

    // The comparison or scan time is reported as not recorded for both live and saved comparisons,
    // because the result carries no such time.
    fragments << html_heading(2, u"Comparison provenance"_s)
              << html_table(
                     u"Workflow inputs and timestamps"_s, {u"Evidence"_s, u"Value"_s},
                     {{u"Application version"_s, application_version},
                      {u"Comparison mode"_s, sides.mode_name},
                      {u"Direction"_s, sides.old_label + u" \u2192 "_s + sides.new_label},
                      {sides.old_label, data.old_input_identity},
                      {sides.new_label, data.new_input_identity},
                      {u"Comparison/scan time"_s, u"Not recorded in the completed comparison result."_s},
                      sides.live ? QStringList{u"Saved Record creation time"_s,
                                               u"Not applicable to this live-folder comparison."_s}
                                 : QStringList{u"Saved Record creation times"_s,
                                               u"Not recorded in these comparison inputs."_s},
                      {u"Report generated (UTC)"_s, generation_time_text(generated_at)}},
                     NONE_RECORDED);
    fragments << html_paragraph(
        u"This report describes the completed comparison result only. It does not "
        u"automatically detect later filesystem changes. Review paths before sharing; "
        u"they may contain sensitive information."_s,
        u"warning"_s);

    // Counts come from the lengths of the five lists and from the result's own totals, not from
    // the rows built below.
    fragments << html_heading(2, u"Summary counts"_s)
              << html_table(
                     u"Recorded classification counts"_s, {u"Classification"_s, u"Count"_s},
                     {{u"Result"_s, status},
                      {sides.old_label + u" files"_s, QString::number(comparison.old_total_files)},
                      {sides.new_label + u" files"_s, QString::number(comparison.new_total_files)},
                      {u"Added"_s, QString::number(comparison.added_files.size())},
                      {u"Removed"_s, QString::number(comparison.removed_files.size())},
                      {u"Modified"_s, QString::number(comparison.modified_files.size())},
                      {u"Unchanged"_s, QString::number(comparison.unchanged_files.size())},
                      {u"Possible Rename/Move"_s, QString::number(comparison.likely_renamed_files.size())}},
                     NONE_RECORDED);

    std::vector<QStringList> result_rows;
    std::vector<QStringList> fingerprint_rows;
    // Sum of the five group sizes, so each row vector is reserved once, for exactly one row per
    // listed file.
    const std::size_t row_count = comparison.added_files.size() + comparison.removed_files.size() +
                                  comparison.modified_files.size() + comparison.likely_renamed_files.size() +
                                  comparison.unchanged_files.size();
    result_rows.reserve(row_count);
    fingerprint_rows.reserve(row_count);
    append_rows(comparison, result_rows, fingerprint_rows);
    // The old and new path headers name the sides, for example "Old path (Folder A)" in a live
    // comparison.
    fragments << html_heading(2, u"File comparison results"_s)
              << html_table(u"Every recorded comparison row; sizes are bytes"_s,
                            {u"Classification"_s, u"Old path (%1)"_s.arg(sides.old_label),
                             u"New path (%1)"_s.arg(sides.new_label), u"Old size"_s, u"New size"_s,
                             u"Evidence wording"_s},
                            result_rows, NONE_RECORDED);
    // The result rows are no longer needed once their table is built, so their storage is released
    // before the fingerprint table is assembled.
    result_rows = {};
    // The fingerprints sit in a details element without the open attribute, so the main table
    // stays readable. The digests are copied from the comparison, not recomputed.
    fragments << u"<details><summary>Technical fingerprint details</summary>"_s
              << html_paragraph(
                     u"SHA-256 values below are taken from the comparison result. No digest is derived "
                     u"during report generation."_s)
              << html_table(u"Recorded SHA-256 values"_s,
                            {u"Classification"_s, u"Old path"_s, u"New path"_s, u"Recorded fingerprints"_s},
                            fingerprint_rows, NONE_RECORDED)
              << u"</details>"_s;

    fragments << html_heading(2, u"Coverage and examination limits"_s) << coverage_fragments(data, sides);
    fragments << html_heading(2, u"Scope"_s)
              << html_paragraph(
                     u"Comparison classifications reflect the stored file rows and SHA-256 evidence "
                     u"available to this workflow. A possible rename or move is evidence-based "
                     u"inference from matching recorded content, not confirmation of a filesystem "
                     u"action."_s)
              << html_paragraph(
                     u"This self-contained report works offline, includes no scripts or external "
                     u"assets, and does not claim legal, professional, or engineering correctness."_s)
              << u"</main></body></html>"_s;
    // Fragments are joined with line feeds, and the returned text has no trailing line feed.
    return fragments.join(u'\n');
}

void export_comparison_html(const QString& html_text, const QString& destination, bool overwrite,
                            const std::vector<QString>& protected_paths) {
    ExportRequest request;
    request.destination = destination;
    request.overwrite = overwrite;
    // Blank or whitespace-only paths are dropped, so a list of only blank paths leaves
    // request.protected_paths empty.
    for (const QString& path : protected_paths) {
        if (!path.trimmed().isEmpty()) {
            request.protected_paths.push_back(path);
        }
    }
    request.variant = export_write_variant(Exporter::ComparisonHtml);
    request.messages = export_messages(Exporter::ComparisonHtml);
    try {
        // The text is encoded to UTF-8 only when write_export invokes the lambda.
        write_export(request, [&html_text] { return html_text.toUtf8(); });
    } catch (const ExportWriteError& error) {
        // Only a failed write maps to ComparisonHtmlWriteError; refusals and other failure kinds
        // become ReportValueError with the exporter's message.
        if (error.kind() == ExportFailureKind::WriteFailed) {
            throw ComparisonHtmlWriteError(error.message());
        }
        throw ReportValueError(error.message());
    }
}

} // namespace norvale
