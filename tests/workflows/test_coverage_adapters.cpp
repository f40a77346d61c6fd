/*
 * Tests the three adapters that turn verification results, saved-record comparisons and live
 * folder comparisons into coverage ledgers, plus the live compare display built from such a
 * ledger. Each test checks the ledger's workflow and source contexts and its six totals, printed
 * as one slash-joined line with unset values as dashes. It also checks the entries, printed one
 * line each. The rows show how a scan issue clears the discovered totals, changes the wording of
 * missing-file entries and adds a could-not-read entry.
 */
#include "workflows/comparison_coverage.h"
#include "workflows/coverage_display.h"
#include "workflows/verification_coverage.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

QString total(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : u"-"_s;
}

// discovered items/files/folders, examined items/files/folders.
QString totals_text(const CoverageTotals& totals) {
    return QStringList{total(totals.discovered_items_total),       total(totals.discovered_files_total),
                       total(totals.discovered_directories_total), total(totals.examined_items_total),
                       total(totals.examined_files_total),         total(totals.examined_directories_total)}
        .join(u'/');
}

// Prints category, path, reason code, item type, source context and explanation for each entry, in
// ledger order.
QStringList describe(const CoverageLedger& ledger) {
    QStringList lines;
    for (const CoverageEntry& entry : ledger.entries()) {
        lines << QStringList{to_string(entry.category),  entry.relative_path,  entry.reason_code,
                             to_string(entry.item_type), entry.source_context, entry.explanation}
                     .join(u" | "_s);
    }
    return lines;
}

// Builds a directory listing refused with access denied; the ledger records it as COULD_NOT_READ
// with reason DIRECTORY_ENUM_ACCESS_DENIED and the message as explanation.
ScanIssue unreadable_folder(const QString& path) {
    ScanIssue issue;
    issue.relative_path = path;
    issue.message = u"Unable to access directory: "_s + path;
    issue.reason = ScanIssueReason::DIRECTORY_ENUMERATION_FAILED;
    issue.subcode = ScanIssueSubcode::ACCESS_DENIED;
    return issue;
}

const QString kCompleteMissing =
    u"Saved record expected this path, but it was not found in the completed scan."_s;
const QString kIncompleteMissing =
    u"Saved record expected this path and workflow reported it as missing, but "
    u"incomplete scan coverage prevents confirming absence."_s;
const QString kNonRegular =
    u"Non-regular filesystem entry was outside file-content hashing and comparison scope."_s;

} // namespace

class TestCoverageAdapters : public QObject {
    Q_OBJECT

private slots:
    void verification_ledger_data() {
        QTest::addColumn<bool>("with_scan_issue");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QStringList>("entries");
        // With a complete scan the totals read 7/5/2/-/4/-: 5 files plus 2 folders give 7
        // discovered items, the hashed count gives 4 examined files, and examined items and
        // folders stay unset.
        QTest::newRow("complete scan")
            << false << u"7/5/2/-/4/-"_s
            << QStringList{u"UNAVAILABLE | b/x.txt | MISSING_IN_SCANNED_FOLDER | FILE | verification | "_s +
                               kCompleteMissing,
                           u"UNAVAILABLE | C.txt | MISSING_IN_SCANNED_FOLDER | FILE | verification | "_s +
                               kCompleteMissing};
        // One scan issue leaves only the examined file count. It switches both missing entries to
        // the incomplete-coverage text and appends the unreadable folder after them.
        QTest::newRow("one scan issue")
            << true << u"-/-/-/-/4/-"_s
            << QStringList{
                   u"UNAVAILABLE | b/x.txt | MISSING_IN_SCANNED_FOLDER | FILE | verification | "_s +
                       kIncompleteMissing,
                   u"UNAVAILABLE | C.txt | MISSING_IN_SCANNED_FOLDER | FILE | verification | "_s +
                       kIncompleteMissing,
                   u"COULD_NOT_READ | locked | DIRECTORY_ENUM_ACCESS_DENIED | DIRECTORY | verification | "
                   u"Unable to access directory: locked"_s};
    }

    void verification_ledger() {
        QFETCH(bool, with_scan_issue);
        QFETCH(QString, totals);
        QFETCH(QStringList, entries);
        ManifestVerificationResult result;
        result.missing_files = {u"C.txt"_s, u"b/x.txt"_s};
        result.actual_file_count = 5;
        result.actual_directory_count = 2;
        result.hashed_file_count = 4;
        if (with_scan_issue) {
            result.scan_issues = {unreadable_folder(u"locked"_s)};
        }
        const CoverageLedger ledger = ledger_from_verification_result(result);
        QCOMPARE(ledger.workflow_context(), u"verify"_s);
        QCOMPARE(ledger.source_context(), u"verification"_s);
        QCOMPARE(totals_text(ledger.totals()), totals);
        QCOMPARE(describe(ledger), entries);
        // The count stays 2 with the scan issue, because that entry is COULD_NOT_READ, not
        // UNAVAILABLE.
        QCOMPARE(ledger.totals().unavailable_count, 2);
    }

    // File counts and an added file are set, yet the ledger records no entries and no totals.
    void saved_record_comparison_ledger_is_empty() {
        ManifestComparisonResult result;
        result.status = ComparisonStatus::CHANGED;
        result.old_total_files = 3;
        result.new_total_files = 4;
        result.added_files = {ComparedFile{u"n.txt"_s, 1, QString(64, u'a')}};
        const CoverageLedger ledger = ledger_from_manifest_comparison(result);
        QCOMPARE(ledger.workflow_context(), u"compare_saved_versions"_s);
        QCOMPARE(ledger.source_context(), u"manifest_comparison"_s);
        QVERIFY(ledger.entries().empty());
        QCOMPARE(totals_text(ledger.totals()), u"-/-/-/-/-/-"_s);
    }

    void live_ledger_data() {
        QTest::addColumn<bool>("issue_in_b");
        QTest::addColumn<QString>("totals");
        // With no issues 7 files are discovered and examined, the old total 3 plus the new 4; an
        // issue in Folder B clears the discovered count.
        QTest::newRow("no scan issues") << false << u"-/7/-/-/7/-"_s;
        QTest::newRow("scan issue in Folder B only") << true << u"-/-/-/-/7/-"_s;
    }

    void live_ledger() {
        QFETCH(bool, issue_in_b);
        QFETCH(QString, totals);
        LiveFolderComparisonOutcome outcome;
        outcome.comparison.old_total_files = 3;
        outcome.comparison.new_total_files = 4;
        // The three Folder A paths give two entries: the empty path is shown as ".", " link " and
        // "link" collapse into one link entry, and "." sorts first.
        outcome.old_non_regular_paths = {u"link"_s, u" link "_s, u""_s};
        outcome.new_non_regular_paths = {u"link"_s};
        if (issue_in_b) {
            outcome.new_scan_issues = {unreadable_folder(u"locked"_s)};
        }
        const CoverageLedger ledger = ledger_from_live_compare_outcome(outcome);
        QCOMPARE(ledger.workflow_context(), u"live_folder_compare"_s);
        QCOMPARE(ledger.source_context(), u"live_compare"_s);
        QCOMPARE(totals_text(ledger.totals()), totals);

        QStringList expected{
            u"EXCLUDED | . | NON_REGULAR_ENTRY_NOT_CONTENT_HASHED | ITEM | live_compare:folder_a | "_s +
                kNonRegular,
            u"EXCLUDED | link | NON_REGULAR_ENTRY_NOT_CONTENT_HASHED | ITEM | "
            u"live_compare:folder_a | "_s +
                kNonRegular,
            u"EXCLUDED | link | NON_REGULAR_ENTRY_NOT_CONTENT_HASHED | ITEM | "
            u"live_compare:folder_b | "_s +
                kNonRegular};
        // The scan issue entry follows the exclusions and carries the Folder B source context.
        if (issue_in_b) {
            expected << u"COULD_NOT_READ | locked | DIRECTORY_ENUM_ACCESS_DENIED | DIRECTORY | "
                        u"live_compare:folder_b | Unable to access directory: locked"_s;
        }
        QCOMPARE(describe(ledger), expected);

        // The live display reads the sides from the source contexts.
        const CheckCoverageDisplay display = build_live_compare_coverage_display(ledger);
        QVERIFY(display.details_note_text);
        QVERIFY(display.details_note_text->startsWith(
            u"Recorded coverage entries by side - Folder A: 2; Folder B: %1."_s.arg(issue_in_b ? 2 : 1)));
        // The Folder B notice ends the warning only when that side had a scan issue.
        QCOMPARE(display.warning_text->endsWith(u"Incomplete evidence was recorded for Folder B."_s),
                 issue_in_b);
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestCoverageAdapters)
#include "test_coverage_adapters.moc"
