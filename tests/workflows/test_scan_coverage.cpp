/*
 * Checks how scanner issues, scan inventories and exclusion lists become coverage ledger entries
 * and totals. Small helpers flatten each entry, and the totals, into one delimited string, so a
 * single QCOMPARE checks a whole result. The table-driven slots feed reason, subcode, message,
 * path and issue-code texts through coverage_entry_from_scan_issue and CoverageLedger::build. The
 * other slots either build inventories with test::InventoryBuilder or scan a real temporary tree,
 * then check ledger_from_scan_inventory. The slots share no state; the real-scan slot creates a
 * directory link on disk before it scans.
 */
#include "core/scanner.h"
#include "fixtures/inventory_builder.h"
#include "fixtures/temp_tree.h"
#include "workflows/scan_coverage.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Data tables hold texts only; this one stands for an absent value.
const QString kAbsent = u"<absent>"_s;

// Turns the kAbsent marker into std::nullopt so a data row can leave a path, reason or subcode
// out; any other text stays present, even an empty or blank one, e.g. optional(u" "_s) holds " ".
std::optional<QString> optional(const QString& text) {
    return text == kAbsent ? std::nullopt : std::optional<QString>(text);
}

// Joins category, path, reason code and item type with '|', e.g.
// "SKIPPED|loop|SKIPPED_LINK_OR_REPARSE_POINT|DIRECTORY"; explanation and contexts are left out so
// classification rows need not repeat the free text.
QString describe(const CoverageEntry& entry) {
    return QStringList{to_string(entry.category), entry.relative_path, entry.reason_code,
                       to_string(entry.item_type)}
        .join(u'|');
}

// One line per entry in ledger order, extending the short form with explanation, workflow context
// and source context, so both order and every field are compared at once.
QStringList describe(const CoverageLedger& ledger) {
    QStringList lines;
    for (const CoverageEntry& entry : ledger.entries()) {
        lines << describe(entry) + u'|' + entry.explanation + u'|' + entry.workflow_context + u'|' +
                     entry.source_context;
    }
    return lines;
}

// Renders items/files/directories for discovered and examined, then the excluded, skipped,
// could-not-read, unavailable and error counts; an unknown optional total prints "-". The first
// arg call fills %1 to %6, and each chained arg then fills the lowest placeholder left, %7 first.
QString totals_text(const CoverageTotals& totals) {
    const auto text = [](const std::optional<qint64>& value) {
        return value ? QString::number(*value) : u"-"_s;
    };
    return u"discovered %1/%2/%3 examined %4/%5/%6 counts %7/%8/%9/%10/%11"_s
        .arg(text(totals.discovered_items_total), text(totals.discovered_files_total),
             text(totals.discovered_directories_total), text(totals.examined_items_total),
             text(totals.examined_files_total), text(totals.examined_directories_total))
        .arg(totals.excluded_count)
        .arg(totals.skipped_count)
        .arg(totals.could_not_read_count)
        .arg(totals.unavailable_count)
        .arg(totals.error_count);
}

} // namespace

class TestScanCoverage : public QObject {
    Q_OBJECT

private slots:
    // Each slot ending in _data supplies rows that QtTest runs, one by one, through the slot of
    // the same name without the suffix.
    void token_normalisation_data();
    void token_normalisation();
    void issue_classification_data();
    void issue_classification();
    void scanner_issue_converts_losslessly();
    void clean_inventory_has_full_totals_and_no_entries();
    void issues_make_discovered_totals_unknown();
    void excluded_items_are_trimmed_and_distinct();
    void real_scans_become_entries();
};

// Rows show the token rules: edges and runs of non-letter, non-digit characters collapse to one
// underscore, upper-casing may lengthen text (one letter becomes two), combining marks act as
// separators, and an empty result becomes UNKNOWN.
void TestScanCoverage::token_normalisation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("token");
    QTest::newRow("words") << u" weird reason "_s << u"WEIRD_REASON"_s;
    QTest::newRow("runs collapse") << u"x--y__z"_s << u"X_Y_Z"_s;
    QTest::newRow("edges stripped") << u"_-access denied!_"_s << u"ACCESS_DENIED"_s;
    QTest::newRow("punctuation only") << u"--"_s << u"UNKNOWN"_s;
    QTest::newRow("blank") << u"  "_s << u"UNKNOWN"_s;
    QTest::newRow("full upper-casing") << u"straße"_s << u"STRASSE"_s;
    QTest::newRow("unicode letters and digits") << u"é-٣ 𝟘"_s << u"É_٣_𝟘"_s;
    QTest::newRow("marks are separators") << u"e\u0301x"_s << u"E_X"_s;
}

void TestScanCoverage::token_normalisation() {
    QFETCH(QString, text);
    QFETCH(QString, token);
    QCOMPARE(normalize_coverage_token(text), token);
}

// Each row ends with the expected short form of the single entry. A present reason is matched
// first; a blank or absent reason falls back to classifying the message. An absent or blank path
// becomes "." with item type ROOT.
void TestScanCoverage::issue_classification_data() {
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("subcode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("issue_code");
    QTest::addColumn<QString>("expected");

    const QString none = kAbsent;
    // Returns the QTestData reference so each row can be chained straight into its column values.
    const auto row = [](const char* name) -> QTestData& {
        return QTest::newRow(name);
    };
    // Shared issue code for rows decided by reason or message; only the last two rows vary it,
    // since only an unmatched message uses it.
    const QString code = u"SCAN_ERROR"_s;
    // Structured reasons.
    row("root unavailable") << u"ROOT_UNAVAILABLE"_s << none << u"x"_s << u"."_s << code
                            << u"UNAVAILABLE|.|SCAN_ROOT_UNAVAILABLE|ROOT"_s;
    row("root not found") << u"ROOT_NOT_FOUND"_s << none << u"x"_s << none << code
                          << u"UNAVAILABLE|.|SCAN_ROOT_UNAVAILABLE|ROOT"_s;
    // Surrounding whitespace on the reason is ignored before matching.
    row("root type unconfirmed") << u" ROOT_TYPE_UNCONFIRMED "_s << none << u"x"_s << none << code
                                 << u"UNAVAILABLE|.|SCAN_ROOT_TYPE_UNCONFIRMED|ROOT"_s;
    row("root not directory") << u"ROOT_NOT_DIRECTORY"_s << none << u"x"_s << none << code
                              << u"UNAVAILABLE|.|SCAN_ROOT_NOT_DIRECTORY|ROOT"_s;
    row("link skipped") << u"DIRECTORY_LINK_REPARSE_SKIPPED"_s << none << u"x"_s << u"a/link"_s << code
                        << u"SKIPPED|a/link|SKIPPED_LINK_OR_REPARSE_POINT|DIRECTORY"_s;
    // The subcode is normalised before lookup, so "access_denied" matches ACCESS_DENIED.
    row("enumeration, lower-case subcode")
        << u"DIRECTORY_ENUMERATION_FAILED"_s << u"access_denied"_s << u"x"_s << u"locked"_s << code
        << u"COULD_NOT_READ|locked|DIRECTORY_ENUM_ACCESS_DENIED|DIRECTORY"_s;
    // An unrecognised subcode yields the UNKNOWN suffix rather than copying the foreign text.
    row("enumeration, foreign subcode")
        << u"DIRECTORY_ENUMERATION_FAILED"_s << u"EPERM"_s << u"x"_s << u"locked"_s << code
        << u"COULD_NOT_READ|locked|DIRECTORY_ENUM_UNKNOWN|DIRECTORY"_s;
    row("enumeration, no subcode") << u"DIRECTORY_ENUMERATION_FAILED"_s << none << u"x"_s << u"locked"_s
                                   << code << u"COULD_NOT_READ|locked|DIRECTORY_ENUM_UNKNOWN|DIRECTORY"_s;
    row("metadata, path too long") << u"FILE_METADATA_READ_FAILED"_s << u"path-too-long"_s << u"x"_s
                                   << u"f.txt"_s << code
                                   << u"COULD_NOT_READ|f.txt|FILE_METADATA_PATH_TOO_LONG|FILE"_s;
    // The same generic reason gives ROOT at "." and ITEM below it, so the item type follows the
    // path.
    row("generic at root") << u"SCANNER_ERROR_GENERIC"_s << none << u"x"_s << none << code
                           << u"ERROR|.|SCAN_ERROR_GENERIC|ROOT"_s;
    row("generic below root") << u"SCANNER_ERROR_GENERIC"_s << none << u"x"_s << u"sub"_s << code
                              << u"ERROR|sub|SCAN_ERROR_GENERIC|ITEM"_s;
    // Unknown reasons keep their text: normalised reason and subcode are appended, "weird reason"
    // + "x-y" giving WEIRD_REASON_X_Y.
    row("unsupported with subcode") << u"weird reason"_s << u"x-y"_s << u"x"_s << u"p"_s << code
                                    << u"ERROR|p|UNSUPPORTED_SCAN_REASON_WEIRD_REASON_X_Y|ITEM"_s;
    row("unsupported, no subcode") << u"weird reason"_s << none << u"x"_s << none << code
                                   << u"ERROR|.|UNSUPPORTED_SCAN_REASON_WEIRD_REASON|ROOT"_s;
    // Reason matching is exact, so this lower-case name goes the unsupported way, and the message
    // is not consulted although it would match.
    row("reason is case-sensitive") << u"root_unavailable"_s << none << u"Scan root does not exist: /x"_s
                                    << u"."_s << code
                                    << u"ERROR|.|UNSUPPORTED_SCAN_REASON_ROOT_UNAVAILABLE|ROOT"_s;
    // The reason normalises to UNKNOWN and the expected code carries UNKNOWN once, with no second
    // suffix for the "unknown" subcode.
    row("punctuation reason") << u"--"_s << u"unknown"_s << u"x"_s << u"p"_s << code
                              << u"ERROR|p|UNSUPPORTED_SCAN_REASON_UNKNOWN|ITEM"_s;
    // Message classification, for issues without a reason.
    row("message: root missing") << u"  "_s << none << u"SCAN ROOT DOES NOT EXIST: /x"_s << none << code
                                 << u"UNAVAILABLE|.|SCAN_ROOT_UNAVAILABLE|ROOT"_s;
    row("message: root not a folder") << none << none << u"Scan root is not a directory: /x"_s << none << code
                                      << u"UNAVAILABLE|.|SCAN_ROOT_NOT_DIRECTORY|ROOT"_s;
    row("message: link") << none << none << u"Skipping directory link/reparse point: a"_s << u"a"_s << code
                         << u"SKIPPED|a|SKIPPED_LINK_OR_REPARSE_POINT|DIRECTORY"_s;
    row("message: folder") << none << none << u"Unable to access directory: denied"_s << u"d"_s << code
                           << u"COULD_NOT_READ|d|DIRECTORY_ACCESS_ERROR|DIRECTORY"_s;
    row("message: metadata") << none << none << u"Unable to read file metadata: gone"_s << u"f"_s << code
                             << u"COULD_NOT_READ|f|FILE_METADATA_READ_ERROR|FILE"_s;
    // Fragments are tried in a fixed order, and the root check comes before the metadata check
    // even though the metadata text appears first in the message.
    row("message: first fragment wins")
        << none << none << u"unable to read file metadata; scan root is not a directory"_s << none << code
        << u"UNAVAILABLE|.|SCAN_ROOT_NOT_DIRECTORY|ROOT"_s;
    // With no fragment matching, the trimmed issue code becomes the reason code, and a blank path
    // still means root.
    row("message: other, own code") << none << none << u"Something odd"_s << u" "_s << u" ODD_CODE "_s
                                    << u"ERROR|.|ODD_CODE|ROOT"_s;
    // An empty issue code falls back to SCAN_ERROR_GENERIC.
    row("message: other, blank code") << none << none << u"Something odd"_s << u"deep/x"_s << u""_s
                                      << u"ERROR|deep/x|SCAN_ERROR_GENERIC|ITEM"_s;
}

void TestScanCoverage::issue_classification() {
    QFETCH(QString, reason);
    QFETCH(QString, subcode);
    QFETCH(QString, message);
    QFETCH(QString, path);
    QFETCH(QString, issue_code);
    QFETCH(QString, expected);

    // Positional initialisation; absent columns arrive as nullopt through optional().
    const ScanIssueText issue{issue_code, message, optional(path), optional(reason), optional(subcode)};
    // The ledger normalises the path exactly as the pages see it.
    const CoverageLedger ledger = CoverageLedger::build(
        {.workflow_context = u"verify"_s,
         .source_context = u"verification"_s,
         .entries = {coverage_entry_from_scan_issue(issue, u"verify"_s, u"verification"_s)}});
    // One issue in, one entry out: build neither drops nor adds entries here.
    QCOMPARE(ledger.entries().size(), std::size_t(1));
    const CoverageEntry& entry = ledger.entries().front();
    QCOMPARE(describe(entry), expected);
    // The message is carried unchanged as the explanation.
    QCOMPARE(entry.explanation, message);
    QCOMPARE(entry.workflow_context, u"verify"_s);
    QCOMPARE(entry.source_context, u"verification"_s);
}

// A typed ScanIssue with enum reason and subcode converts too; OS_ERROR becomes the
// DIRECTORY_ENUM_OS_ERROR suffix.
void TestScanCoverage::scanner_issue_converts_losslessly() {
    ScanIssue issue;
    issue.message = u"Unable to access directory: Permission denied"_s;
    issue.relative_path = u"locked"_s;
    issue.reason = ScanIssueReason::DIRECTORY_ENUMERATION_FAILED;
    issue.subcode = ScanIssueSubcode::OS_ERROR;
    QCOMPARE(describe(coverage_entry_from_scan_issue(issue, u"check"_s, u"scanner"_s)),
             u"COULD_NOT_READ|locked|DIRECTORY_ENUM_OS_ERROR|DIRECTORY"_s);
}

void TestScanCoverage::clean_inventory_has_full_totals_and_no_entries() {
    // The fifo entry, built with 0 and false, still counts as a file: 3 files and 2 directories
    // give 5 items.
    const ScanInventory inventory = test::InventoryBuilder()
                                        .folder(u"docs"_s)
                                        .file(u"docs/a.txt"_s)
                                        .file(u"b.txt"_s)
                                        .file(u"fifo"_s, 0, false)
                                        .build();
    const CoverageLedger ledger = ledger_from_scan_inventory(inventory, u"check"_s);
    QCOMPARE(ledger.workflow_context(), u"check"_s);
    QCOMPARE(ledger.source_context(), u"scanner"_s);
    QVERIFY(ledger.entries().empty());
    QCOMPARE(totals_text(ledger.totals()), u"discovered 5/3/2 examined 5/3/2 counts 0/0/0/0/0"_s);
}

// Any skipped issue turns discovered totals unknown, while examined totals still count 2/1/1 and
// the skipped count is 1.
void TestScanCoverage::issues_make_discovered_totals_unknown() {
    ScanIssue link;
    link.message = u"Skipping directory link/reparse point: /p/loop"_s;
    link.relative_path = u"loop"_s;
    link.reason = ScanIssueReason::DIRECTORY_LINK_REPARSE_SKIPPED;
    const ScanInventory inventory = test::InventoryBuilder().file(u"a.txt"_s).issue(link).build();
    const CoverageLedger ledger = ledger_from_scan_inventory(inventory, u"check"_s);
    QCOMPARE(describe(ledger),
             QStringList{u"SKIPPED|loop|SKIPPED_LINK_OR_REPARSE_POINT|DIRECTORY|"
                         u"Skipping directory link/reparse point: /p/loop|check|scanner"_s});
    QCOMPARE(totals_text(ledger.totals()), u"discovered -/-/- examined 2/1/1 counts 0/1/0/0/0"_s);
}

void TestScanCoverage::excluded_items_are_trimmed_and_distinct() {
    const ScanInventory inventory = test::InventoryBuilder().file(u"a"_s).build();
    // Exclusions are trimmed and deduplicated, so " a " merges with "a" and "" becomes "."; the
    // root entry sorts first.
    const CoverageLedger ledger =
        ledger_from_scan_inventory(inventory, u"check"_s, u"scanner"_s, {u"a"_s, u" a "_s, u""_s});
    const QString tail =
        u"|Item was excluded by workflow/profile scope before full examination.|check|scanner"_s;
    QCOMPARE(describe(ledger), (QStringList{u"EXCLUDED|.|EXCLUDED_BY_WORKFLOW|ITEM"_s + tail,
                                            u"EXCLUDED|a|EXCLUDED_BY_WORKFLOW|ITEM"_s + tail}));
    // Exclusions alone do not make the scan incomplete.
    QCOMPARE(totals_text(ledger.totals()), u"discovered 2/1/1 examined 2/1/1 counts 2/0/0/0/0"_s);
}

// The link makes the scanner report one skipped directory instead of walking it twice; scanning a
// missing root gives one unavailable entry with zero examined items.
void TestScanCoverage::real_scans_become_entries() {
    test::TempTree tree;
    tree.write_file(u"pkg/real/f.txt"_s, "f");
    QVERIFY(QFile::link(tree.path(u"pkg/real"_s), tree.path(u"pkg/loop"_s)));

    const CoverageLedger linked = ledger_from_scan_inventory(scan_folder(tree.path(u"pkg"_s)), u"check"_s);
    QCOMPARE(linked.entries().size(), std::size_t(1));
    QCOMPARE(describe(linked.entries().front()), u"SKIPPED|loop|SKIPPED_LINK_OR_REPARSE_POINT|DIRECTORY"_s);

    const CoverageLedger missing = ledger_from_scan_inventory(scan_folder(tree.path(u"gone"_s)), u"check"_s);
    QCOMPARE(missing.entries().size(), std::size_t(1));
    QCOMPARE(describe(missing.entries().front()), u"UNAVAILABLE|.|SCAN_ROOT_UNAVAILABLE|ROOT"_s);
    QCOMPARE(totals_text(missing.totals()), u"discovered -/-/- examined 0/0/0 counts 0/0/0/1/0"_s);
}

} // namespace norvale

// Runs the slots without creating any application object.
QTEST_APPLESS_MAIN(norvale::TestScanCoverage)
#include "test_scan_coverage.moc"
