/*
 * Checks the text that the coverage display builders produce for four workflows: Check, Verify,
 * saved-record comparison and live folder compare. Each `*_data` slot fills a table of rows, and
 * its matching slot fetches one row at a time. That slot builds a ledger with a helper below, or
 * from a scanned inventory, runs the builder, and compares the summary, exceptions, warning, note,
 * workflow note and detail rows. Reason texts, category labels and a single detail row are checked
 * directly. The anonymous-namespace helpers build padded entries and flatten rows into single
 * strings, so that trimming and row order are checked by plain string comparison.
 */
#include "fixtures/inventory_builder.h"
#include "workflows/coverage_display.h"
#include "workflows/scan_coverage.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

using Builder = CheckCoverageDisplay (*)(const std::optional<CoverageLedger>&);

// Base warning expected from the live compare builder. In the rows below it appears whenever
// folder totals are unknown or any non-excluded exception is recorded, and per-side entries add
// one more sentence naming Folder A, Folder B or both.
const QString kLiveWarning =
    u"Coverage is incomplete or limited. Live comparison hashes and compares regular files only and does not "
    u"establish full folder coverage for Folder A and Folder B. Added/removed classifications describe "
    u"captured regular-file inventories and do not confirm physical absence where scan evidence is "
    u"incomplete."_s;
// Expected as the whole note only when folder totals are known and no entries exist; when folder
// totals are unknown it is followed by kDirectoryNote.
const QString kLiveScopeNote = u"Live Compare hashes and compares regular files only."_s;
// Takes the place of kLiveScopeNote in the expected note whenever an EXCLUDED entry is present, as
// in the "one side each" row.
const QString kLiveExcludedNote =
    u"Non-regular filesystem entries are listed as excluded from file-content hashing and comparison."_s;
// Expected at the end of the live note exactly in the rows where the folder count column is -1,
// i.e. directory totals were not supplied.
const QString kDirectoryNote =
    u"Directory totals are not established by this result; full folder coverage cannot be confirmed."_s;
// Expected for Check only when no excluded paths are passed; the "exclusion only" row expects no
// note at all.
const QString kCheckExclusionNote = u"No recorded exclusion evidence is available in this check workflow."_s;
// coverage_reason_text gives MISSING_IN_SCANNED_FOLDER one of two wordings, chosen by whether the
// scan was complete; both constants are shared by the verify rows and the reason-text rows.
const QString kMissingComplete =
    u"Saved record expected this file, but it was not found in the completed scan."_s;
const QString kMissingIncomplete =
    u"Saved record expected this file, but scan coverage was incomplete; the path "
    u"was not found among examined files."_s;

// Builds a FILE entry for the "verify" workflow. The default explanation is padded with spaces,
// and every expected row shows "evidence" with no spaces, so these tests require the display to
// trim evidence text.
CoverageEntry entry(CoverageCategory category, const QString& path, const QString& reason,
                    const QString& source = u"verification"_s, const QString& explanation = u" evidence "_s) {
    return CoverageEntry{category, path, reason, explanation, u"verify"_s, source, CoverageItemType::FILE};
}

// Joins each row as "label | path | reason | evidence", so a whole list of rows is compared in one
// QCOMPARE and a failure prints readable lines. For example, an excluded "tmp" row becomes
// "Excluded | tmp | Item was excluded ... | Item was excluded ...".
QStringList rows_text(const CheckCoverageDisplay& display) {
    QStringList lines;
    for (const CheckCoverageDetailRow& row : display.detail_rows) {
        lines << row.category_label + u" | "_s + row.relative_path + u" | "_s + row.reason_text + u" | "_s +
                     row.evidence_text;
    }
    return lines;
}

// Verify-shaped ledger: 3 examined files show as "Files successfully hashed: 3". Examined
// directories are never set, so "Folders inventoried" stays Unknown. Passing
// discovered_known=false leaves the discovered totals unset, and the verify builder then treats
// coverage as incomplete even with no scan issue.
CoverageLedger verify_ledger(std::vector<CoverageEntry> entries, bool discovered_known = true) {
    CoverageLedgerInput input{.workflow_context = u"verify"_s, .source_context = u"verification"_s};
    if (discovered_known) {
        input.discovered_files_total = 5;
        input.discovered_directories_total = 2;
    }
    input.examined_files_total = 3;
    input.entries = std::move(entries);
    return CoverageLedger::build(std::move(input));
}

// Fixes discovered and examined files at 4, and uses the same optional folder count for both
// discovered and examined directories. The "all totals equal" row relies on that equality to get
// no warning; nullopt makes both folder totals Unknown.
CoverageLedger live_ledger(std::vector<CoverageEntry> entries, std::optional<qint64> folders = std::nullopt) {
    return CoverageLedger::build({.workflow_context = u"live_folder_compare"_s,
                                  .source_context = u"live_compare"_s,
                                  .discovered_files_total = 4,
                                  .discovered_directories_total = folders,
                                  .examined_files_total = 4,
                                  .examined_directories_total = folders,
                                  .entries = std::move(entries)});
}

} // namespace
} // namespace norvale

// Both types must be registered with the meta-type system before QTest columns can hold them. The
// macro specializes templates in the global namespace, so it sits between the two namespace
// blocks.
Q_DECLARE_METATYPE(norvale::Builder)
Q_DECLARE_METATYPE(std::vector<norvale::CoverageEntry>)

namespace norvale {

// QTest runs each private slot as a test. A slot ending in `_data` supplies the rows for the slot
// of the same name without that suffix.
class TestCoverageDisplay : public QObject {
    Q_OBJECT

private slots:
    void without_ledger_data();
    void without_ledger();
    void check_display_data();
    void check_display();
    void verify_warnings_and_missing_rows_data();
    void verify_warnings_and_missing_rows();
    void saved_record_compare_display();
    void live_display_data();
    void live_display();
    void reason_texts_data();
    void reason_texts();
    void category_labels();
};

// One row per builder, all run with no ledger. The builders differ only in wording, e.g. "Files
// successfully hashed" for Verify versus "Files inventoried" for Check.
void TestCoverageDisplay::without_ledger_data() {
    QTest::addColumn<Builder>("builder");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("workflow_note");
    QTest::newRow("check")
        << Builder(&build_check_coverage_display)
        << u"Coverage summary: Files discovered: Unknown | Folders discovered: Unknown | Files "
           u"inventoried: Unknown | Folders inventoried: Unknown"_s
        << u"Coverage evidence is unavailable for this result."_s
        << u"Run Check again to capture coverage evidence."_s
        << u"Coverage evidence source: scanner observations from this Check run."_s;
    QTest::newRow("verify")
        << Builder(&build_verify_coverage_display)
        << u"Coverage summary: Files discovered: Unknown | Folders discovered: Unknown | Files "
           u"successfully hashed: Unknown | Folders inventoried: Unknown"_s
        << u"Coverage evidence is unavailable for this verification result."_s
        << u"Run Verify again to capture coverage evidence."_s
        << u"Coverage evidence source: verification output from this run (saved record + "
           u"scanned destination folder)."_s;
    QTest::newRow("saved records")
        << Builder(&build_saved_record_compare_coverage_display)
        << u"Coverage summary: Files discovered now: Unknown | Folders discovered now: "
           u"Unknown | Files inventoried now: Unknown | Folders inventoried now: Unknown"_s
        << u"Coverage evidence is unavailable for this saved-record comparison result."_s
        << u"Run Compare Versions again to capture coverage evidence metadata."_s
        << u"Coverage evidence source: saved-record comparison only (no live folder "
           u"scan in this workflow)."_s;
    QTest::newRow("live")
        << Builder(&build_live_compare_coverage_display)
        << u"Coverage summary: Files discovered across Folder A and Folder B: Unknown | Folders "
           u"discovered across Folder A and Folder B: Unknown | Files successfully hashed "
           u"across Folder A and Folder B: Unknown | Folders inventoried across Folder A and "
           u"Folder B: Unknown"_s
        << u"Coverage evidence is unavailable for this live folder comparison result."_s
        << u"Run Live Folder Compare again to capture coverage evidence."_s
        << u"Coverage evidence source: live comparison scan and hash output for Folder A and "
           u"Folder B."_s;
}

// The exceptions line expected here is identical for all four builders. Without a ledger, Excluded
// reads "Not available" and every other count reads "Unknown", whereas a ledger with no entries
// gives 0 counts, as saved_record_compare_display shows.
void TestCoverageDisplay::without_ledger() {
    QFETCH(Builder, builder);
    QFETCH(QString, summary);
    QFETCH(QString, warning);
    QFETCH(QString, note);
    QFETCH(QString, workflow_note);
    const CheckCoverageDisplay display = builder(std::nullopt);
    QCOMPARE(display.summary_text, summary);
    QCOMPARE(display.exceptions_text,
             u"Coverage exceptions: Excluded: Not available | Skipped: Unknown | Could "
             u"not read: Unknown | Unavailable: Unknown | Errors: Unknown"_s);
    QCOMPARE(display.warning_text, std::optional<QString>(warning));
    QCOMPARE(display.details_note_text, std::optional<QString>(note));
    QCOMPARE(display.workflow_note_text, std::optional<QString>(workflow_note));
    // With no ledger there are no entries, so no detail rows may appear.
    QVERIFY(display.detail_rows.empty());
}

// All three rows scan the same inventory: a folder "sub" plus files a.txt and b.txt. They vary
// only by excluded paths and by whether a scan issue is added.
void TestCoverageDisplay::check_display_data() {
    QTest::addColumn<QStringList>("excluded");
    QTest::addColumn<bool>("with_issue");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("exceptions");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("rows");

    // A clean scan: every total is known (2 each), every exception count is 0, no warning, and the
    // Check exclusion note is shown because no exclusions were passed.
    QTest::newRow("complete")
        << QStringList{} << false
        << u"Files discovered: 2 | Folders discovered: 2 | Files inventoried: 2 | Folders "
           u"inventoried: 2"_s
        << u"Excluded: Not available | Skipped: 0 | Could not read: 0 | Unavailable: 0 | "
           u"Errors: 0"_s
        << false << kCheckExclusionNote << QStringList{};
    // A failed directory listing turns the discovered totals into Unknown while inventoried stays
    // 2. It counts one "Could not read", turns on the warning, and yields a row whose evidence is
    // the issue message with its trailing spaces trimmed.
    QTest::newRow("one scan issue")
        << QStringList{} << true
        << u"Files discovered: Unknown | Folders discovered: Unknown | Files inventoried: 2 | Folders "
           u"inventoried: 2"_s
        << u"Excluded: Not available | Skipped: 0 | Could not read: 1 | Unavailable: 0 | Errors: 0"_s << true
        << kCheckExclusionNote
        << QStringList{
               u"Could not read | sub | Folder contents could not be listed because access was denied. | "
               u"Unable to access directory: Permission denied"_s};
    // Passing one excluded path changes "Excluded: Not available" into a count of 1 and removes
    // the exclusion note. The null QString encodes "no note" for the comparison at the end of
    // check_display.
    QTest::newRow("exclusion only")
        << QStringList{u"tmp"_s} << false
        << u"Files discovered: 2 | Folders discovered: 2 | Files inventoried: 2 | Folders inventoried: 2"_s
        << u"Excluded: 1 | Skipped: 0 | Could not read: 0 | Unavailable: 0 | Errors: 0"_s << false
        << QString()
        << QStringList{
               u"Excluded | tmp | Item was excluded by workflow scope before full examination. | Item was "
               u"excluded by workflow/profile scope before full examination."_s};
}

void TestCoverageDisplay::check_display() {
    QFETCH(QStringList, excluded);
    QFETCH(bool, with_issue);
    QFETCH(QString, summary);
    QFETCH(QString, exceptions);
    QFETCH(bool, warned);
    QFETCH(QString, note);
    QFETCH(QStringList, rows);

    test::InventoryBuilder inventory;
    inventory.folder(u"sub"_s).file(u"a.txt"_s).file(u"b.txt"_s);
    if (with_issue) {
        // The message ends in two spaces, while the expected evidence in the "one scan issue" row
        // has none, so this exercises trimming of issue messages.
        ScanIssue issue;
        issue.message = u"Unable to access directory: Permission denied  "_s;
        issue.relative_path = u"sub"_s;
        issue.reason = ScanIssueReason::DIRECTORY_ENUMERATION_FAILED;
        // DIRECTORY_ENUMERATION_FAILED with ACCESS_DENIED is what yields the "access was denied"
        // reason text in the expected row.
        issue.subcode = ScanIssueSubcode::ACCESS_DENIED;
        inventory.issue(issue);
    }
    // Arguments after the inventory are the workflow context "check", the source "scanner" and the
    // excluded relative paths from the data row.
    const CheckCoverageDisplay display = build_check_coverage_display(
        ledger_from_scan_inventory(inventory.build(), u"check"_s, u"scanner"_s, excluded));
    QCOMPARE(display.summary_text, u"Coverage summary: "_s + summary);
    QCOMPARE(display.exceptions_text, u"Coverage exceptions: "_s + exceptions);
    QCOMPARE(display.warning_text,
             warned ? std::optional<QString>(u"Coverage is incomplete. Check results do not prove skipped, "
                                             u"unreadable, or unavailable items were fully checked."_s)
                    : std::nullopt);
    // QString() from the data row is null, so isNull() separates "no note expected" from a note
    // text.
    QCOMPARE(display.details_note_text, note.isNull() ? std::nullopt : std::optional<QString>(note));
    QCOMPARE(rows_text(display), rows);
    // The Check workflow note is the same in every row, whatever the ledger holds.
    QCOMPARE(
        display.workflow_note_text,
        std::optional<QString>(u"Coverage evidence source: scanner observations from this Check run."_s));
}

// Every row uses the same two missing-file entries. The rows vary whether a could-not-read entry
// is added and whether discovered totals are known, which together choose both the warning and the
// wording of the missing rows.
void TestCoverageDisplay::verify_warnings_and_missing_rows_data() {
    QTest::addColumn<bool>("scan_issue");
    QTest::addColumn<bool>("discovered_known");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("missing_text");
    // No exception entry and known totals: the warning calls the missing paths a verification
    // difference, and the rows use the complete-scan wording.
    QTest::newRow("complete scan")
        << false << true
        << u"Expected saved-record paths were not found in the completed scan. This is "
           u"a verification difference, not evidence that another file or folder "
           u"could not be examined."_s
        << kMissingComplete;
    // One COULD_NOT_READ entry marks the scan incomplete. That switches the warning to the
    // scan-limitation text and the missing rows to kMissingIncomplete.
    QTest::newRow("scan exception")
        << true << true
        << u"Coverage is incomplete. Verify results do not establish full folder "
           u"coverage because at least one file, folder, or selected resource could "
           u"not be examined. Expected saved-record paths reported as missing should "
           u"be interpreted with that scan limitation."_s
        << kMissingIncomplete;
    // Unknown discovered totals alone, with no scan issue, still count as incomplete. The warning
    // uses a shorter text, and the rows still take kMissingIncomplete.
    QTest::newRow("totals unknown") << false << false
                                    << u"Coverage is incomplete. Verify results do not establish full folder "
                                       u"coverage for at least one recorded coverage exception."_s
                                    << kMissingIncomplete;
}

void TestCoverageDisplay::verify_warnings_and_missing_rows() {
    QFETCH(bool, scan_issue);
    QFETCH(bool, discovered_known);
    QFETCH(QString, warning);
    QFETCH(QString, missing_text);
    // The second reason code is lower case with a leading space, yet both rows expect the same
    // text, so reason codes are matched after trimming and case folding.
    std::vector<CoverageEntry> entries = {
        entry(CoverageCategory::UNAVAILABLE, u"a.txt"_s, u"MISSING_IN_SCANNED_FOLDER"_s),
        entry(CoverageCategory::UNAVAILABLE, u"b.txt"_s, u" missing_in_scanned_folder"_s),
    };
    if (scan_issue) {
        // DIRECTORY_ENUM_OS_ERROR is expected to map to the "operating system error" listing text.
        entries.push_back(entry(CoverageCategory::COULD_NOT_READ, u"c"_s, u"DIRECTORY_ENUM_OS_ERROR"_s));
    }
    const CheckCoverageDisplay display =
        build_verify_coverage_display(verify_ledger(entries, discovered_known));
    QCOMPARE(display.warning_text, std::optional<QString>(warning));
    const QString known = discovered_known ? u"Files discovered: 5 | Folders discovered: 2"_s
                                           : u"Files discovered: Unknown | Folders discovered: Unknown"_s;
    QCOMPARE(display.summary_text, u"Coverage summary: "_s + known +
                                       u" | Files successfully hashed: 3 | Folders inventoried: Unknown"_s);
    // Could not read is 1 or 0 depending on scan_issue, while Unavailable stays 2 from the two
    // missing entries; Excluded is "Not available" for Verify.
    QCOMPARE(
        display.exceptions_text,
        u"Coverage exceptions: Excluded: Not available | Skipped: 0 | Could not read: %1 | Unavailable: 2 | "
        u"Errors: 0"_s.arg(scan_issue ? 1 : 0));
    QCOMPARE(display.details_note_text,
             std::optional<QString>(
                 u"No authoritative exclusion evidence is available in this verify workflow."_s));
    // Rows keep entry order, so the could-not-read row goes at index 2, after both unavailable
    // rows.
    QStringList expected = {u"Unavailable | a.txt | "_s + missing_text + u" | evidence"_s,
                            u"Unavailable | b.txt | "_s + missing_text + u" | evidence"_s};
    if (scan_issue) {
        expected.insert(2,
                        u"Could not read | c | Folder contents could not be listed because of an operating "
                        u"system error. | evidence"_s);
    }
    QCOMPARE(rows_text(display), expected);
}

// A ledger with only contexts set has no totals, so the summary reads Unknown. Because a ledger
// exists, the exception counts read 0, unlike in without_ledger.
void TestCoverageDisplay::saved_record_compare_display() {
    const CheckCoverageDisplay empty = build_saved_record_compare_coverage_display(CoverageLedger::build(
        {.workflow_context = u"compare_saved_versions"_s, .source_context = u"manifest_comparison"_s}));
    QCOMPARE(empty.summary_text,
             u"Coverage summary: Files discovered now: Unknown | Folders discovered now: "
             u"Unknown | Files inventoried now: Unknown | Folders inventoried now: Unknown"_s);
    QCOMPARE(empty.exceptions_text,
             u"Coverage exceptions: Excluded: Not available | Skipped: 0 | Could not read: 0 "
             u"| Unavailable: 0 | Errors: 0"_s);
    QCOMPARE(
        empty.warning_text,
        std::optional<QString>(u"Saved records cannot verify current folder presence or readability."_s));
    QCOMPARE(
        empty.details_note_text,
        std::optional<QString>(u"No scan-time coverage exception entries are available because this workflow "
                               u"compares saved records only."_s));
    QVERIFY(empty.detail_rows.empty());

    // A single ERROR entry with an unrecognized code "ODD" removes the details note. Its reason
    // falls back to the generic "reported with reason code ODD" sentence.
    const CheckCoverageDisplay with_row = build_saved_record_compare_coverage_display(
        CoverageLedger::build({.workflow_context = u"compare_saved_versions"_s,
                               .source_context = u"manifest_comparison"_s,
                               .entries = {entry(CoverageCategory::ERROR, u"x"_s, u"ODD"_s)}}));
    QVERIFY(!with_row.details_note_text);
    QCOMPARE(rows_text(with_row),
             QStringList{u"Error | x | Coverage exception reported with reason code ODD. | evidence"_s});
}

void TestCoverageDisplay::live_display_data() {
    QTest::addColumn<std::vector<CoverageEntry>>("entries");
    QTest::addColumn<qint64>("folders"); // -1: folder totals unknown
    QTest::addColumn<QString>("exceptions");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("rows");

    // An entry whose source ends in folder_a or folder_b gets "Folder A: " or "Folder B: " before
    // its path, and is counted in the "by side" note. An entry with a plain "live_compare" source
    // gets neither.
    const QString a = u"live_compare:folder_a"_s;
    const QString b = u"live_compare:folder_b"_s;
    // No entries and unknown folder totals: the warning still appears, and the note combines the
    // scope note with the directory note.
    QTest::newRow("no entries")
        << std::vector<CoverageEntry>{} << qint64(-1)
        << u"Excluded: 0 | Skipped: 0 | Could not read: 0 | Unavailable: 0 | Errors: 0"_s << kLiveWarning
        << kLiveScopeNote + u' ' + kDirectoryNote << QStringList{};
    // Files 4/4, folders 3/3 and no entries: the expected warning is null, so the builder must
    // give none, and the note is the scope note alone.
    QTest::newRow("all totals equal")
        << std::vector<CoverageEntry>{} << qint64(3)
        << u"Excluded: 0 | Skipped: 0 | Could not read: 0 | Unavailable: 0 | Errors: 0"_s << QString()
        << kLiveScopeNote << QStringList{};
    // Folder A has only an EXCLUDED entry and Folder B a COULD_NOT_READ entry. The per-side
    // warning names only Folder B, so exclusions do not count as incomplete evidence, and the note
    // swaps in kLiveExcludedNote.
    QTest::newRow("one side each")
        << std::vector<CoverageEntry>{entry(CoverageCategory::EXCLUDED, u"dev"_s,
                                            u"NON_REGULAR_ENTRY_NOT_CONTENT_HASHED"_s, a),
                                      entry(CoverageCategory::COULD_NOT_READ, u"locked"_s,
                                            u"DIRECTORY_ENUM_ACCESS_DENIED"_s, b)}
        << qint64(-1) << u"Excluded: 1 | Skipped: 0 | Could not read: 1 | Unavailable: 0 | Errors: 0"_s
        << kLiveWarning + u" Incomplete evidence was recorded for Folder B."_s
        << u"Recorded coverage entries by side - Folder A: 1; Folder B: 1. "_s + kLiveExcludedNote + u' ' +
               kDirectoryNote
        << QStringList{
               u"Excluded | Folder A: dev | Non-regular filesystem entry was outside file-content hashing "
               u"and comparison scope. | evidence"_s,
               u"Could not read | Folder B: locked | Folder contents could not be listed because access "
               u"was denied. | evidence"_s};
    // SKIPPED on A and ERROR on B name both sides. The third ERROR has no side, so it raises
    // Errors to 2 but is left out of the by-side counts. Folders are known (2), so no directory
    // note is added.
    QTest::newRow("both sides incomplete")
        << std::vector<CoverageEntry>{entry(CoverageCategory::SKIPPED, u"l"_s,
                                            u"SKIPPED_LINK_OR_REPARSE_POINT"_s, a),
                                      entry(CoverageCategory::ERROR, u"m"_s, u"SCAN_ERROR"_s, b),
                                      entry(CoverageCategory::ERROR, u"n"_s, u"SCAN_ERROR"_s,
                                            u"live_compare"_s)}
        << qint64(2) << u"Excluded: 0 | Skipped: 1 | Could not read: 0 | Unavailable: 0 | Errors: 2"_s
        << kLiveWarning + u" Incomplete evidence was recorded for Folder A and Folder B."_s
        << u"Recorded coverage entries by side - Folder A: 1; Folder B: 1. "_s + kLiveScopeNote
        << QStringList{
               u"Skipped | Folder A: l | Directory link/reparse point was skipped to keep scanning inside "
               u"the selected folder. | evidence"_s,
               u"Error | Folder B: m | Scanner reported an unexpected error while collecting coverage "
               u"evidence. | evidence"_s,
               u"Error | n | Scanner reported an unexpected error while collecting coverage evidence. | "
               u"evidence"_s};
}

void TestCoverageDisplay::live_display() {
    QFETCH(std::vector<CoverageEntry>, entries);
    QFETCH(qint64, folders);
    QFETCH(QString, exceptions);
    QFETCH(QString, warning);
    QFETCH(QString, note);
    QFETCH(QStringList, rows);
    const CheckCoverageDisplay display = build_live_compare_coverage_display(
        live_ledger(entries, folders < 0 ? std::nullopt : std::optional<qint64>(folders)));
    const QString folders_text = folders < 0 ? u"Unknown"_s : QString::number(folders);
    // With a ledger, the live summary says "Regular files ... for comparison", which differs from
    // the plain "Files discovered across" wording of the no-ledger row.
    QCOMPARE(display.summary_text,
             u"Coverage summary: Regular files discovered for comparison across Folder A and Folder B: 4 | "
             u"Folders "
             u"discovered across Folder A and Folder B: %1 | Regular files successfully hashed across Folder "
             u"A and "
             u"Folder B: 4 | Folders inventoried across Folder A and Folder B: %1"_s.arg(folders_text));
    QCOMPARE(display.exceptions_text, u"Coverage exceptions: "_s + exceptions);
    QCOMPARE(display.warning_text, warning.isNull() ? std::nullopt : std::optional<QString>(warning));
    QCOMPARE(display.details_note_text, std::optional<QString>(note));
    QCOMPARE(rows_text(display), rows);
}

// Each row maps one reason code, and the scan-complete flag, to the exact sentence
// coverage_reason_text must return. Codes are matched after trimming and upper-casing. Some codes
// with an extra suffix still take the sentence of their family. Unmatched codes are echoed
// upper-cased in a fallback sentence, and a blank code gets its own sentence.
void TestCoverageDisplay::reason_texts_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("scan_complete");
    QTest::addColumn<QString>("text");
    // Appends " (complete)" to the row name for complete scans, so the two
    // MISSING_IN_SCANNED_FOLDER rows get distinct names.
    const auto row = [](const QString& code, bool complete, const QString& text) {
        QTest::addRow("%s%s", qPrintable(code), complete ? " (complete)" : "") << code << complete << text;
    };
    row(u"EXCLUDED_BY_WORKFLOW"_s, false, u"Item was excluded by workflow scope before full examination."_s);
    row(u"skipped_link_or_reparse_point"_s, false,
        u"Directory link/reparse point was skipped to keep scanning inside the selected folder."_s);
    // Padded with spaces, and expected to share the SCAN_ROOT_UNAVAILABLE sentence.
    row(u" SCAN_ROOT_NOT_DIRECTORY "_s, false, u"Selected folder was unavailable for scanning."_s);
    row(u"SCAN_ROOT_UNAVAILABLE"_s, false, u"Selected folder was unavailable for scanning."_s);
    row(u"SCAN_ROOT_TYPE_UNCONFIRMED"_s, false,
        u"Selected path could not be confirmed as a readable folder."_s);
    row(u"MISSING_IN_SCANNED_FOLDER"_s, true, kMissingComplete);
    row(u"MISSING_IN_SCANNED_FOLDER"_s, false, kMissingIncomplete);
    row(u"DIRECTORY_ENUM_INVALID_PATH"_s, false,
        u"Folder contents could not be listed because the path was invalid."_s);
    row(u"DIRECTORY_ENUM_PATH_TOO_LONG"_s, false,
        u"Folder contents could not be listed because the path was too long."_s);
    // A code with the DIRECTORY_ENUM_UNKNOWN prefix and an extra suffix still gets the
    // unknown-access-error sentence.
    row(u"DIRECTORY_ENUM_UNKNOWN_EXTRA"_s, false,
        u"Folder contents could not be listed due to an unknown access error."_s);
    row(u"FILE_METADATA_ACCESS_DENIED"_s, false,
        u"File metadata could not be read because access was denied."_s);
    row(u"FILE_METADATA_INVALID_PATH"_s, false,
        u"File metadata could not be read because the path was invalid."_s);
    row(u"FILE_METADATA_PATH_TOO_LONG"_s, false,
        u"File metadata could not be read because the path was too long."_s);
    row(u"FILE_METADATA_OS_ERROR"_s, false,
        u"File metadata could not be read because of an operating system error."_s);
    row(u"FILE_METADATA_UNKNOWN"_s, false,
        u"File metadata could not be read due to an unknown operating system error."_s);
    row(u"scan_error_generic"_s, false,
        u"Scanner reported an unexpected error while collecting coverage evidence."_s);
    // A code starting with UNSUPPORTED_SCAN_REASON gets the unsupported-code sentence rather than
    // the fallback that echoes the code.
    row(u"UNSUPPORTED_SCAN_REASON_WEIRD"_s, false,
        u"Scanner reported an unsupported structured reason code."_s);
    // These two codes are not recognized, so the fallback echoes them. The lower-case
    // directory_access_error comes back upper-cased.
    row(u"FILE_METADATA_READ_ERROR"_s, false,
        u"Coverage exception reported with reason code FILE_METADATA_READ_ERROR."_s);
    row(u"directory_access_error"_s, false,
        u"Coverage exception reported with reason code DIRECTORY_ACCESS_ERROR."_s);
    // A code of only whitespace counts as having no structured reason.
    row(u"  "_s, false, u"Coverage exception reported without a structured reason code."_s);
}

void TestCoverageDisplay::reason_texts() {
    QFETCH(QString, code);
    QFETCH(bool, scan_complete);
    QFETCH(QString, text);
    // Among these rows the completion flag changes the result only for MISSING_IN_SCANNED_FOLDER.
    QCOMPARE(coverage_reason_text(code, scan_complete), text);
}

// The labels are display words for enum values, including EXAMINED, which never appears in the
// exception counts.
void TestCoverageDisplay::category_labels() {
    QCOMPARE(coverage_category_label(CoverageCategory::COULD_NOT_READ), u"Could not read"_s);
    QCOMPARE(coverage_category_label(CoverageCategory::ERROR), u"Error"_s);
    QCOMPARE(coverage_category_label(CoverageCategory::EXAMINED), u"Examined"_s);
    // The source "s:folder_a" still produces the "Folder A: " prefix, so the side is taken from
    // the text after the colon, whatever comes before it.
    const CheckCoverageDetailRow row =
        coverage_detail_row(entry(CoverageCategory::EXAMINED, u"x"_s, u"R"_s, u"s:folder_a"_s), true, false);
    QCOMPARE(row.category_label, u"Examined"_s);
    QCOMPARE(row.relative_path, u"Folder A: x"_s);
}

} // namespace norvale

// Runs the test class without creating any application object. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_APPLESS_MAIN(norvale::TestCoverageDisplay)
#include "test_coverage_display.moc"
