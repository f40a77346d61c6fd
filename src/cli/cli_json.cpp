/*
 * Converts the result structures of audits, scans, coverage, manifest verification and manifest
 * comparison into Qt JSON objects and arrays for the `--json` documents. Small helpers in the
 * unnamed namespace turn optional values into JSON null and vectors into arrays. Each public
 * function builds one self-contained piece from its argument alone, with no shared state, so they
 * can be called in any order. Enumerations are written through to_string or the algorithm and
 * source name functions, so the JSON carries their text forms. Absent optional fields are kept as
 * keys with a null value rather than left out, so every object of one kind has the same keys.
 */
#include "cli/cli_json.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace norvale::cli {
namespace {

// An empty optional becomes JSON null rather than an empty string, so a reader can tell a missing
// value from a blank one.
QJsonValue optional_text(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// The same rule holds for counts: a present count, even zero, is written as a number, and only an
// absent one becomes null.
QJsonValue optional_count(const std::optional<qint64>& count) {
    return count ? QJsonValue(*count) : QJsonValue(QJsonValue::Null);
}

// Keeps the vector's order; an empty vector gives an empty array, never null.
QJsonArray text_array(const std::vector<QString>& texts) {
    QJsonArray array;
    for (const QString& text : texts) {
        array.append(text);
    }
    return array;
}

// Three fixed keys per file; this shape is shared by the added, removed and unchanged lists of a
// comparison.
QJsonObject compared_file_json(const ComparedFile& file) {
    return {{u"relative_path"_s, file.relative_path},
            {u"size_bytes"_s, file.size_bytes},
            {u"sha256"_s, file.sha256}};
}

QJsonArray compared_files_json(const std::vector<ComparedFile>& files) {
    QJsonArray array;
    for (const ComparedFile& file : files) {
        array.append(compared_file_json(file));
    }
    return array;
}

} // namespace

// One object per issue, in input order. issue_code and severity pass through to_string, and
// relative_path, expected and actual become null when absent, so every finding has the same eight
// keys.
QJsonArray findings_json(const std::vector<AuditIssue>& issues) {
    QJsonArray array;
    for (const AuditIssue& issue : issues) {
        array.append(QJsonObject{{u"issue_code"_s, to_string(issue.issue_code)},
                                 {u"severity"_s, to_string(issue.severity)},
                                 {u"relative_path"_s, optional_text(issue.relative_path)},
                                 {u"rule_id"_s, issue.rule_id},
                                 {u"title"_s, issue.title},
                                 {u"explanation"_s, issue.explanation},
                                 {u"expected"_s, optional_text(issue.expected)},
                                 {u"actual"_s, optional_text(issue.actual)}});
    }
    return array;
}

// issue_code and message are written as stored. reason and subcode are optional enumerations: each
// is converted with to_string only when present, and is null otherwise.
QJsonArray scan_issues_json(const std::vector<ScanIssue>& issues) {
    QJsonArray array;
    for (const ScanIssue& issue : issues) {
        array.append(QJsonObject{
            {u"issue_code"_s, issue.issue_code},
            {u"message"_s, issue.message},
            {u"relative_path"_s, optional_text(issue.relative_path)},
            {u"reason"_s, issue.reason ? QJsonValue(to_string(*issue.reason)) : QJsonValue(QJsonValue::Null)},
            {u"subcode"_s,
             issue.subcode ? QJsonValue(to_string(*issue.subcode)) : QJsonValue(QJsonValue::Null)}});
    }
    return array;
}

// The summary, exceptions and warning texts come from the display and are written whether or not a
// ledger exists; only the warning may be null.
QJsonObject coverage_json(const std::optional<CoverageLedger>& ledger, const CheckCoverageDisplay& display) {
    QJsonObject coverage{{u"summary"_s, display.summary_text},
                         {u"exceptions"_s, display.exceptions_text},
                         {u"warning"_s, optional_text(display.warning_text)}};
    // Without a ledger, totals is null and entries is an empty array, so both keys exist in either
    // shape of the document.
    if (!ledger) {
        coverage.insert(u"totals"_s, QJsonValue(QJsonValue::Null));
        coverage.insert(u"entries"_s, QJsonArray{});
        return coverage;
    }
    const CoverageTotals& totals = ledger->totals();
    // The six discovered and examined totals are optional and may be null, while the excluded,
    // skipped, could-not-read, unavailable and error counts are always written as numbers.
    coverage.insert(
        u"totals"_s,
        QJsonObject{{u"discovered_items"_s, optional_count(totals.discovered_items_total)},
                    {u"discovered_files"_s, optional_count(totals.discovered_files_total)},
                    {u"discovered_directories"_s, optional_count(totals.discovered_directories_total)},
                    {u"examined_items"_s, optional_count(totals.examined_items_total)},
                    {u"examined_files"_s, optional_count(totals.examined_files_total)},
                    {u"examined_directories"_s, optional_count(totals.examined_directories_total)},
                    {u"excluded"_s, totals.excluded_count},
                    {u"skipped"_s, totals.skipped_count},
                    {u"could_not_read"_s, totals.could_not_read_count},
                    {u"unavailable"_s, totals.unavailable_count},
                    {u"error"_s, totals.error_count}});
    QJsonArray entries;
    // Entries keep the ledger's order; category and item_type are written as their to_string text.
    for (const CoverageEntry& entry : ledger->entries()) {
        entries.append(QJsonObject{{u"category"_s, to_string(entry.category)},
                                   {u"relative_path"_s, entry.relative_path},
                                   {u"reason_code"_s, entry.reason_code},
                                   {u"explanation"_s, entry.explanation},
                                   {u"item_type"_s, to_string(entry.item_type)},
                                   {u"source_context"_s, entry.source_context}});
    }
    coverage.insert(u"entries"_s, entries);
    return coverage;
}

// Each gap becomes an object with only its relative path and reason.
QJsonArray record_gaps_json(const std::vector<RecordGap>& gaps) {
    QJsonArray array;
    for (const RecordGap& gap : gaps) {
        array.append(QJsonObject{{u"relative_path"_s, gap.relative_path}, {u"reason"_s, gap.reason}});
    }
    return array;
}

QJsonObject verification_json(const ManifestVerificationResult& verification) {
    // The digest keys are named after the algorithm, so an MD5 digest is never called a SHA-256 one.
    const QString algorithm = algorithm_option_name(verification.algorithm);
    QJsonArray modified;
    for (const ModifiedFile& file : verification.modified_files) {
        // Per modified file: expected_size is null when the expected size is unknown, actual_size
        // is always a number, and the actual digest is null when none was computed. With an
        // algorithm option name N, the digest keys read expected_N and actual_N.
        modified.append(QJsonObject{{u"relative_path"_s, file.relative_path},
                                    {u"reason"_s, to_string(file.reason)},
                                    {u"expected_size"_s, optional_count(file.expected_size_bytes)},
                                    {u"actual_size"_s, file.actual_size_bytes},
                                    {u"expected_"_s + algorithm, file.expected_digest},
                                    {u"actual_"_s + algorithm, optional_text(file.actual_digest)}});
    }
    // tampering_note may give nothing, in which case algorithm_note is written as null;
    // resists_tampering is written as the boolean returned for the same algorithm.
    const std::optional<QString> note = tampering_note(verification.algorithm);
    // The expected, actual and matched counts are taken from the result as stored; the other six
    // counts are the sizes of lists written further down (not_in_record counts record_gaps,
    // not_examined counts non_regular_paths), so a reader can check each count against its array.
    // The sizes are cast so the value is built through the qint64 constructor.
    return {{u"source"_s, verification_source_name(verification.source)},
            {u"algorithm"_s, algorithm},
            {u"resists_tampering"_s, resists_tampering(verification.algorithm)},
            {u"algorithm_note"_s, optional_text(note)},
            {u"checksum_list_in_folder"_s, optional_text(verification.checksum_list_in_folder)},
            {u"counts"_s,
             QJsonObject{{u"expected_files"_s, verification.expected_file_count},
                         {u"actual_files"_s, verification.actual_file_count},
                         {u"matched"_s, verification.matched_count},
                         {u"missing"_s, static_cast<qint64>(verification.missing_files.size())},
                         {u"unexpected"_s, static_cast<qint64>(verification.unexpected_files.size())},
                         {u"modified"_s, static_cast<qint64>(verification.modified_files.size())},
                         {u"scan_issues"_s, static_cast<qint64>(verification.scan_issues.size())},
                         {u"not_in_record"_s, static_cast<qint64>(verification.record_gaps.size())},
                         {u"not_examined"_s, static_cast<qint64>(verification.non_regular_paths.size())}}},
            {u"record_gaps"_s, record_gaps_json(verification.record_gaps)},
            {u"not_examined"_s, text_array(verification.non_regular_paths)},
            {u"missing_files"_s, text_array(verification.missing_files)},
            {u"unexpected_files"_s, text_array(verification.unexpected_files)},
            {u"modified_files"_s, modified},
            {u"scan_issues"_s, scan_issues_json(verification.scan_issues)}};
}

// Modified files carry both old and new size and SHA-256; likely renamed files carry both paths
// with one shared size and digest.
QJsonObject comparison_json(const ManifestComparisonResult& comparison) {
    QJsonArray modified;
    for (const ModifiedComparisonFile& file : comparison.modified_files) {
        modified.append(QJsonObject{{u"relative_path"_s, file.relative_path},
                                    {u"old_size_bytes"_s, file.old_size_bytes},
                                    {u"new_size_bytes"_s, file.new_size_bytes},
                                    {u"old_sha256"_s, file.old_sha256},
                                    {u"new_sha256"_s, file.new_sha256}});
    }
    QJsonArray renamed;
    for (const LikelyRenamedFile& file : comparison.likely_renamed_files) {
        renamed.append(QJsonObject{{u"old_relative_path"_s, file.old_relative_path},
                                   {u"new_relative_path"_s, file.new_relative_path},
                                   {u"size_bytes"_s, file.size_bytes},
                                   {u"sha256"_s, file.sha256}});
    }
    // Accepts any container with size(), so one lambda serves every list type in the counts
    // object.
    const auto count = [](const auto& list) {
        return static_cast<qint64>(list.size());
    };
    // The old and new totals come from the result as stored; the other five counts are the sizes
    // of the arrays written under the matching keys below.
    return {{u"old_package_name"_s, comparison.old_package_name},
            {u"new_package_name"_s, comparison.new_package_name},
            {u"counts"_s, QJsonObject{{u"old_total_files"_s, comparison.old_total_files},
                                      {u"new_total_files"_s, comparison.new_total_files},
                                      {u"added"_s, count(comparison.added_files)},
                                      {u"removed"_s, count(comparison.removed_files)},
                                      {u"modified"_s, count(comparison.modified_files)},
                                      {u"unchanged"_s, count(comparison.unchanged_files)},
                                      {u"likely_renamed"_s, count(comparison.likely_renamed_files)}}},
            {u"added_files"_s, compared_files_json(comparison.added_files)},
            {u"removed_files"_s, compared_files_json(comparison.removed_files)},
            {u"modified_files"_s, modified},
            {u"unchanged_files"_s, compared_files_json(comparison.unchanged_files)},
            {u"likely_renamed_files"_s, renamed}};
}

} // namespace norvale::cli
