/*
 * Turns a comparison of two saved records into what the user sees: a path check done before
 * loading, the sorted results table, and the plain-text summary. The summary is built in layers.
 * comparison_result_text gives the headline, build_comparison_outcome_summary_message adds the
 * counts, and build_comparison_summary_message appends the coverage evidence taken from the
 * ledger.
 */
#include "workflows/compare_service.h"

#include "support/text_sort.h"
#include "workflows/coverage_display.h"

#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace norvale {

// Only file tests are made: a path naming a folder or nothing fails. When both paths fail, the
// earlier record's message is the one returned.
std::optional<QString> validate_compare_request(const QString& old_manifest_path,
                                                const QString& new_manifest_path) {
    if (!QFileInfo(old_manifest_path).isFile()) {
        return u"Selected earlier saved record is invalid or missing."_s;
    }
    if (!QFileInfo(new_manifest_path).isFile()) {
        return u"Selected newer saved record is invalid or missing."_s;
    }
    return std::nullopt;
}

ComparisonRows build_comparison_rows(const ManifestComparisonResult& comparison) {
    const QString dash = u"-"_s;
    std::vector<ComparisonRow> rows;
    for (const ComparedFile& file : comparison.added_files) {
        rows.push_back({u"Added"_s, dash, file.relative_path, u"New file added"_s});
    }
    for (const ComparedFile& file : comparison.removed_files) {
        rows.push_back({u"Removed"_s, file.relative_path, dash, u"File removed"_s});
    }
    for (const ModifiedComparisonFile& file : comparison.modified_files) {
        // A size difference is reported when there is one; with equal sizes the change is known
        // only from the fingerprint. For example, 100 and 120 bytes give "Size changed 100 ->
        // 120".
        const QString details =
            file.old_size_bytes != file.new_size_bytes
                ? u"Size changed %1 -> %2"_s.arg(file.old_size_bytes).arg(file.new_size_bytes)
                : u"File contents changed. Digital fingerprint changed."_s;
        rows.push_back({u"Modified"_s, file.relative_path, file.relative_path, details});
    }
    for (const LikelyRenamedFile& file : comparison.likely_renamed_files) {
        rows.push_back({u"Possible rename/move"_s, file.old_relative_path, file.new_relative_path,
                        u"Possible rename or move - matching recorded content."_s});
    }
    for (const ComparedFile& file : comparison.unchanged_files) {
        rows.push_back({u"Unchanged"_s, file.relative_path, file.relative_path, u"No changes"_s});
    }

    // Rows are appended grouped by kind, then sorted on all four columns after folding; the
    // grouping order only shows for rows that compare equal once folded.
    stable_sort_by_folded_columns(rows, [](const ComparisonRow& row) {
        return QStringList{row.change_label, row.old_path, row.new_path, row.details};
    });
    return ComparisonRows{std::move(rows)};
}

QString comparison_result_text(const ManifestComparisonResult& result, bool complete) {
    // Any status other than IDENTICAL reads as a change whatever `complete` says; `complete` only
    // changes the wording when no change was found.
    if (result.status != ComparisonStatus::IDENTICAL) {
        return u"Changes found"_s;
    }
    return complete ? u"No changes found"_s
                    : u"No changes found in what could be compared; the comparison is incomplete"_s;
}

QString build_comparison_outcome_summary_message(const ManifestComparisonResult& result, bool complete) {
    // The empty QString entries become blank lines after the join, separating the headline, the
    // totals and the change counts.
    const QStringList lines{
        u"Result: "_s + comparison_result_text(result, complete),
        QString(),
        u"Old files: %1"_s.arg(result.old_total_files),
        u"New files: %1"_s.arg(result.new_total_files),
        QString(),
        u"Added files: %1"_s.arg(result.added_files.size()),
        u"Removed files: %1"_s.arg(result.removed_files.size()),
        u"Modified files: %1"_s.arg(result.modified_files.size()),
        u"Possible rename/move candidates: %1"_s.arg(result.likely_renamed_files.size()),
        u"Unchanged files: %1"_s.arg(result.unchanged_files.size()),
    };
    return lines.join(u'\n');
}

QString build_comparison_summary_message(const ManifestComparisonResult& result,
                                         const std::optional<CoverageLedger>& ledger) {
    // With no ledger, the comparison counts as complete and the display is built for an absent
    // ledger.
    const CheckCoverageDisplay display = build_saved_record_compare_coverage_display(ledger);
    // Entries in a saved-record comparison are parts of the folders the records do not cover.
    const bool complete = !ledger || ledger->entries().empty();
    QStringList lines{
        build_comparison_outcome_summary_message(result, complete),
        QString(),
        u"Coverage Evidence"_s,
        display.summary_text,
        display.exceptions_text,
        u"Coverage exception counts represent recorded evidence entries, not unique-file counts "
        u"or a partition of all files."_s};
    // The note and warning lines are added only when the display supplies them, and always after
    // the fixed coverage lines.
    if (display.workflow_note_text) {
        lines << *display.workflow_note_text;
    }
    if (display.warning_text) {
        lines << *display.warning_text;
    }
    // Each detail row yields two lines: the summary line and an indented evidence line. The
    // details note is shown only when there are no rows.
    if (!display.detail_rows.empty()) {
        lines << u"Coverage Exception Details"_s;
        for (const CheckCoverageDetailRow& row : display.detail_rows) {
            lines << u"- %1 | %2 | %3"_s.arg(row.category_label, row.relative_path, row.reason_text)
                  << u"  Technical evidence: "_s + row.evidence_text;
        }
    } else if (display.details_note_text) {
        lines << u"Coverage Exception Details"_s << u"- "_s + *display.details_note_text;
    }
    return lines.join(u'\n');
}

} // namespace norvale
