/*
 * Flattens a manifest comparison into CSV rows, one for each file in each of the five change
 * groups, and hands them to build_sorted_csv_report for ordering and serialisation.
 * export_comparison_csv builds the same text inside the shared CSV export path.
 */
#include "reports/comparison_csv.h"

#include "reports/csv_safety.h"
#include "reports/csv_writer.h"

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// The enumerator values are the group ranks, so the row order follows this declaration order.
enum ChangeRank { Added, Removed, Modified, LikelyRenamed, Unchanged };

// The change type goes only into the cells. sort_texts holds the six data values, because the rank
// already separates the groups.
CsvReportRow make_row(int rank, const QString& change_type, const QStringList& values) {
    return CsvReportRow{.rank = rank, .cells = QStringList{change_type} + values, .sort_texts = values};
}

// Sizes are written through serialize_csv_value rather than formatted directly.
QString number(qint64 value) {
    return serialize_csv_value(value);
}

} // namespace

QString build_comparison_csv_text(const ManifestComparisonResult& comparison) {
    std::vector<CsvReportRow> rows;
    // Cells follow COMPARISON_CSV_COLUMNS after change_type. An added file has no old side, so
    // old_path, old_size and old_sha256 stay empty; a removed file mirrors this on the new side.
    for (const ComparedFile& file : comparison.added_files) {
        rows.push_back(make_row(Added, u"ADDED"_s,
                                {{}, file.relative_path, {}, number(file.size_bytes), {}, file.sha256}));
    }
    for (const ComparedFile& file : comparison.removed_files) {
        rows.push_back(make_row(Removed, u"REMOVED"_s,
                                {file.relative_path, {}, number(file.size_bytes), {}, file.sha256, {}}));
    }
    for (const ModifiedComparisonFile& file : comparison.modified_files) {
        rows.push_back(make_row(Modified, u"MODIFIED"_s,
                                {file.relative_path, file.relative_path, number(file.old_size_bytes),
                                 number(file.new_size_bytes), file.old_sha256, file.new_sha256}));
    }
    // Rename rows repeat the same size and digest on both sides, because matching content is what
    // pairs the two paths.
    for (const LikelyRenamedFile& file : comparison.likely_renamed_files) {
        rows.push_back(make_row(LikelyRenamed, u"LIKELY_RENAMED"_s,
                                {file.old_relative_path, file.new_relative_path, number(file.size_bytes),
                                 number(file.size_bytes), file.sha256, file.sha256}));
    }
    for (const ComparedFile& file : comparison.unchanged_files) {
        rows.push_back(make_row(Unchanged, u"UNCHANGED"_s,
                                {file.relative_path, file.relative_path, number(file.size_bytes),
                                 number(file.size_bytes), file.sha256, file.sha256}));
    }
    return build_sorted_csv_report(COMPARISON_CSV_COLUMNS, std::move(rows));
}

void export_comparison_csv(const ManifestComparisonResult& comparison, const QString& destination,
                           bool overwrite, const std::vector<QString>& protected_roots) {
    write_csv_export<ComparisonCsvReportIOError>(
        Exporter::ComparisonCsv, destination, overwrite, protected_roots,
        [&comparison] { return build_comparison_csv_text(comparison); });
}

} // namespace norvale
