/*
 * Builds the CSV of a verification result. Each finding list becomes rows of seven cells: a
 * status, then path, reason, two sizes and two digests, each row tagged with a rank from
 * StatusRank. build_sorted_csv_report receives these rows along with the column names chosen for
 * the result's algorithm. export_verification_csv writes that text through the shared CSV export
 * path and stays out of the verified folder.
 */
#include "reports/verification_csv.h"

#include "reports/csv_safety.h"
#include "reports/csv_writer.h"

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// These are ranks 0 to 5, carried by each row. Both NOT_EXAMINED kinds, the checksum list itself
// and non-regular paths, share rank 5 even though they are added at different points.
enum StatusRank { Missing, Unexpected, Modified, ScanIssueRank, NotInRecord, NotExamined };

CsvReportRow make_row(int rank, const QString& status, const QStringList& values) {
    // The status leads the cells but is left out of sort_texts, so only the six values are handed
    // on as sort texts.
    return CsvReportRow{.rank = rank, .cells = QStringList{status} + values, .sort_texts = values};
}

} // namespace

// Seven names, one for each cell that make_row produces. For the name "md5", the last two are
// expected_md5 and actual_md5.
QStringList verification_csv_columns(ChecksumAlgorithm algorithm) {
    const QString name = algorithm_option_name(algorithm);
    return {u"status"_s,      u"relative_path"_s,    u"reason"_s,        u"expected_size"_s,
            u"actual_size"_s, u"expected_"_s + name, u"actual_"_s + name};
}

QString build_verification_csv_text(const ManifestVerificationResult& verification) {
    const QString source = verification_source_name(verification.source);
    // Chooses between checksum-list and saved-record wording in the missing and unexpected
    // reasons.
    const bool list = verification.source == VerificationSource::ChecksumList;
    std::vector<CsvReportRow> rows;
    for (const QString& path : verification.missing_files) {
        rows.push_back(make_row(Missing, u"MISSING"_s,
                                {path,
                                 list ? u"File is named in the checksum list but is missing now"_s
                                      : u"File was present in the saved record but is missing now"_s,
                                 {},
                                 {},
                                 {},
                                 {}}));
    }
    for (const QString& path : verification.unexpected_files) {
        rows.push_back(make_row(Unexpected, u"UNEXPECTED"_s,
                                {path,
                                 list ? u"File is not named in the checksum list"_s
                                      : u"File was not present in the saved record"_s,
                                 {},
                                 {},
                                 {},
                                 {}}));
    }
    for (const ModifiedFile& file : verification.modified_files) {
        const bool size_changed = file.reason == ModifiedKind::SIZE_MISMATCH;
        // When the size changed, the actual digest is replaced by an empty optional, so that cell
        // is built from nothing even if a digest was recorded.
        const std::optional<QString> actual_digest = size_changed ? std::nullopt : file.actual_digest;
        rows.push_back(
            make_row(Modified, u"MODIFIED"_s,
                     {file.relative_path, size_changed ? u"File size changed"_s : u"File contents changed"_s,
                      serialize_csv_value(csv_value(file.expected_size_bytes)),
                      serialize_csv_value(file.actual_size_bytes), file.expected_digest,
                      serialize_csv_value(csv_value(actual_digest))}));
    }
    // Added only when the checksum list sits inside the verified folder, since that file cannot
    // hold its own digest. The noun in the reason comes from verification_source_name.
    if (verification.checksum_list_in_folder) {
        rows.push_back(make_row(NotExamined, u"NOT_EXAMINED"_s,
                                {*verification.checksum_list_in_folder,
                                 u"The %1 itself; it cannot hold its own digest"_s.arg(source),
                                 {},
                                 {},
                                 {},
                                 {}}));
    }
    for (const ScanIssue& issue : verification.scan_issues) {
        rows.push_back(
            make_row(ScanIssueRank, u"SCAN_ISSUE"_s,
                     {serialize_csv_value(csv_value(issue.relative_path)), issue.message, {}, {}, {}, {}}));
    }
    for (const RecordGap& gap : verification.record_gaps) {
        rows.push_back(make_row(NotInRecord, u"NOT_IN_SAVED_RECORD"_s,
                                {gap.relative_path,
                                 u"The saved record does not cover this path: when it was made, %1"_s.arg(
                                     record_gap_reason_text(gap.reason)),
                                 {},
                                 {},
                                 {},
                                 {}}));
    }
    for (const QString& path : verification.non_regular_paths) {
        rows.push_back(make_row(
            NotExamined, u"NOT_EXAMINED"_s,
            {path, u"Not a regular file (a link, pipe, socket or device); not read"_s, {}, {}, {}, {}}));
    }
    return build_sorted_csv_report(verification_csv_columns(verification.algorithm), std::move(rows));
}

void export_verification_csv(const ManifestVerificationResult& verification, const QString& destination,
                             bool overwrite, const std::optional<QString>& verified_root) {
    // protected_path_list turns the verified root into the protected folders, and the lambda
    // builds the text only when the writer asks for it.
    write_csv_export<VerificationCsvReportIOError>(
        Exporter::VerificationCsv, destination, overwrite, protected_path_list(verified_root),
        [&verification] { return build_verification_csv_text(verification); });
}

} // namespace norvale
