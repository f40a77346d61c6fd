/*
 * Checks three parts of the verify service: validating the record and folder a user picked,
 * building the table of result rows from a verification result, and shortening a path to a
 * reference name. Each test builds its input by hand, either a ManifestVerificationResult or a
 * temporary tree, and passes it to one service function. The result is compared as text. describe
 * flattens each row into "kind | path | detail", so a whole table, including its order, is checked
 * with one QStringList comparison. The _data slots feed QTest rows, and each newRow is a separate
 * run of the matching test slot.
 */
#include "fixtures/temp_tree.h"
#include "workflows/verify_service.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Rows are joined in table order, so any comparison of the returned list also checks how the rows
// are ordered.
QStringList describe(const VerificationRows& table) {
    QStringList lines;
    for (const VerificationRow& row : table.rows) {
        lines << row.kind_label + u" | "_s + row.path + u" | "_s + row.detail;
    }
    return lines;
}

// The reason is always DIRECTORY_ENUMERATION_FAILED; only the path and message vary. std::nullopt
// as the path gives an issue with no path, which the table shows as "-".
ScanIssue issue(const std::optional<QString>& path, const QString& message) {
    ScanIssue scan_issue;
    scan_issue.relative_path = path;
    scan_issue.message = message;
    scan_issue.reason = ScanIssueReason::DIRECTORY_ENUMERATION_FAILED;
    return scan_issue;
}

} // namespace

class TestVerifyService : public QObject {
    Q_OBJECT

private slots:
    // The columns are paths relative to the temporary tree plus the expected error. An empty
    // QString means validation must pass.
    void request_validation_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");

        const QString record_error = u"Selected package record file is invalid or missing."_s;
        const QString folder_error = u"Selected folder is invalid or missing."_s;
        QTest::newRow("both usable") << u"record.json"_s << u"package"_s << QString();
        // Both inputs are bad here but only one message comes back, so this row fixes that the
        // record is checked before the folder.
        QTest::newRow("record missing, folder missing: record first")
            << u"absent.json"_s << u"absent"_s << record_error;
        QTest::newRow("record is a folder") << u"package"_s << u"package"_s << record_error;
        QTest::newRow("folder is a file") << u"record.json"_s << u"record.json"_s << folder_error;
        QTest::newRow("folder missing") << u"record.json"_s << u"absent"_s << folder_error;
    }

    void request_validation() {
        QFETCH(QString, record);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        // Every row gets a fresh tree holding a file record.json and a folder package, so each
        // name resolves to a file, a folder or nothing.
        test::TempTree tree;
        tree.write_file(u"record.json"_s, "{}");
        tree.make_dir(u"package"_s);

        // The plain and post-copy validators get the same inputs and must give the same answer;
        // value_or(QString()) turns "no error" into the empty expected value.
        const auto plain = validate_verify_request(tree.path(record), tree.path(folder));
        const auto post_copy = validate_post_copy_verify_request(tree.path(record), tree.path(folder));
        QCOMPARE(plain.value_or(QString()), expected);
        QCOMPARE(post_copy.value_or(QString()), expected);
    }

    void exact_match_has_one_row() {
        ManifestVerificationResult result;
        result.status = VerificationStatus::EXACT_MATCH;
        result.expected_file_count = result.actual_file_count = result.matched_count = 3;
        QCOMPARE(describe(build_verification_rows(result)),
                 QStringList{u"Exact Match | - | All files in this folder match the saved record."_s});
    }

    void rows_are_worded_and_ordered() {
        ManifestVerificationResult result;
        result.status = VerificationStatus::MISMATCH;
        // The missing names are given out of order and in mixed case (b.txt before A.txt), while
        // the expected table lists A.txt first.
        result.missing_files = {u"b.txt"_s, u"A.txt"_s};
        result.unexpected_files = {u"extra.bin"_s};
        // The three entries cover a size change from 10 to 12, a hash change with both digests
        // present, and a hash change whose second digest is absent; QString(64, u'a') is a
        // 64-character digest.
        result.modified_files = {
            ModifiedFile{u"size.dat"_s, ModifiedKind::SIZE_MISMATCH, 10, 12, QString(64, u'a'), std::nullopt},
            ModifiedFile{u"content.dat"_s, ModifiedKind::HASH_MISMATCH, 5, 5, QString(64, u'a'),
                         QString(64, u'b')},
            ModifiedFile{u"digestless.dat"_s, ModifiedKind::HASH_MISMATCH, 5, 5, QString(64, u'a'),
                         std::nullopt},
        };

        const QString complete =
            u"Saved record expected this file, but it was not found in the completed scan."_s;
        // Rows are grouped Missing, then Modified, then Unexpected, and Modified rows are sorted
        // by path. The size row prints both sizes as "10 -> 12", and only the entry with a second
        // digest adds the fingerprint sentence.
        QCOMPARE(describe(build_verification_rows(result)),
                 (QStringList{
                     u"Missing | A.txt | "_s + complete,
                     u"Missing | b.txt | "_s + complete,
                     u"Modified | content.dat | File contents changed. Digital fingerprint changed."_s,
                     u"Modified | digestless.dat | File contents changed."_s,
                     u"Modified | size.dat | File size changed (10 -> 12)."_s,
                     u"Unexpected | extra.bin | File was not present in the saved record."_s,
                 }));
    }

    void scan_issue_makes_missing_rows_tentative_and_hides_exact_match() {
        ManifestVerificationResult result;
        result.status = VerificationStatus::EXACT_MATCH; // defensive: a scan issue must still show
        result.scan_issues = {issue(u"locked"_s, u"Unable to access directory: locked"_s),
                              issue(std::nullopt, u"Root problem"_s)};
        // No Exact Match row appears even though the status says so. The pathless issue sorts
        // first, shown with "-".
        QCOMPARE(describe(build_verification_rows(result)),
                 (QStringList{u"Scan Issue | - | Root problem"_s,
                              u"Scan Issue | locked | Unable to access directory: locked"_s}));

        // Case variants of one path stay together, ordered by their folded details first.
        result.scan_issues = {issue(u"Docs"_s, u"b"_s), issue(u"docs"_s, u"a"_s), issue(u"DOCS"_s, u"A"_s)};
        QCOMPARE(describe(build_verification_rows(result)),
                 (QStringList{u"Scan Issue | DOCS | A"_s, u"Scan Issue | docs | a"_s,
                              u"Scan Issue | Docs | b"_s}));

        // The scan issues are still set, so the missing file's detail switches to the
        // incomplete-coverage wording instead of the "completed scan" wording used when there were
        // no issues.
        result.status = VerificationStatus::MISMATCH;
        result.missing_files = {u"gone.txt"_s};
        const VerificationRows rows = build_verification_rows(result);
        // The Missing row comes ahead of the scan issue rows.
        QCOMPARE(rows.rows.front().kind_label, u"Missing"_s);
        QCOMPARE(rows.rows.front().detail,
                 u"Saved record expected this file, but scan coverage was incomplete; "
                 u"the path was not found among examined files."_s);
    }

    // What the record does not cover and what was not read are rows of their own; an exact match
    // with links beside it still says so.
    void parts_not_covered_and_entries_not_read_are_rows() {
        ManifestVerificationResult result;
        result.status = VerificationStatus::EXACT_MATCH;
        result.non_regular_paths = {u"link.txt"_s};
        const QString not_read =
            u"Not a regular file (a link, pipe, socket or device); its content was not read."_s;
        // With EXACT_MATCH the match row stays, and the non-regular path follows it as a Not
        // Examined row.
        QCOMPARE(describe(build_verification_rows(result)),
                 (QStringList{u"Exact Match | - | All files in this folder match the saved record."_s,
                              u"Not Examined | link.txt | "_s + not_read}));

        // Switching to MISMATCH drops the match row. The gap's reason is passed as the raw name
        // "DIRECTORY_ENUMERATION_FAILED" and comes out as the wording "the folder could not be
        // listed".
        result.status = VerificationStatus::MISMATCH;
        result.record_gaps = {{u"locked"_s, u"DIRECTORY_ENUMERATION_FAILED"_s}};
        QCOMPARE(
            describe(build_verification_rows(result)),
            (QStringList{u"Not Examined | link.txt | "_s + not_read,
                         u"Not in Saved Record | locked | The saved record does not cover this path: when it "
                         u"was made, the folder could not be listed."_s}));
    }

    // The last path component is the name and a trailing slash is ignored. The root and a
    // whitespace-only path both give "-", and surrounding spaces are trimmed.
    void reference_names_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file") << u"/data/records/delivery.json"_s << u"delivery.json"_s;
        QTest::newRow("trailing slash") << u"/data/Delivery 2/"_s << u"Delivery 2"_s;
        QTest::newRow("root") << u"/"_s << u"-"_s;
        QTest::newRow("blank") << u"   "_s << u"-"_s;
        QTest::newRow("bare name, padded") << u" pkg "_s << u"pkg"_s;
    }

    void reference_names() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(path_reference_name(path), expected);
    }
};

} // namespace norvale

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, and the .moc include supplies the
// Q_OBJECT code for a class declared in this .cpp.
QTEST_GUILESS_MAIN(norvale::TestVerifyService)
#include "test_verify_service.moc"
