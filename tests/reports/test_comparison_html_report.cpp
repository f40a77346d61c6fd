/*
 * Qt Test suite that renders a comparison report from fixed comparison results and checks the
 * exact HTML it produces: the document frame, the provenance and count tables, the grouped row and
 * fingerprint tables, the coverage block, text escaping and export refusals. The helpers in the
 * anonymous namespace build a ManifestComparisonResult and an optional CoverageLedger, and
 * report_data bundles them into ComparisonHtmlReportData. That data goes through
 * render_comparison_html, and the resulting string is picked apart with html_table_rows (found by
 * table caption) and html_lines_between. Export tests then hand the string to
 * export_comparison_html inside a TempTree. Each slot ending in _data feeds the slot of the same
 * name without the suffix through QFETCH, so column names and types must match between the pair.
 */
#include "fixtures/temp_tree.h"
#include "html_reading.h"
#include "reports/comparison_html_report.h"
#include "reports/report_errors.h"

#include <QDir>
#include <QTimeZone>
#include <QtTest>

using namespace Qt::StringLiterals;
using norvale::test::html_lines_between;
using norvale::test::html_table_rows;
using norvale::test::TempTree;

namespace norvale {
namespace {

// Fixed UTC instant shared by most tests; the provenance table is expected to show it as
// 2025-03-01T09:30:05Z, with no fractional part because it falls on a whole second.
const QDateTime GENERATED(QDate(2025, 3, 1), QTime(9, 30, 5), QTimeZone::utc());
// Three 64-character digests, the length of a hex SHA-256, each made of a single distinct letter
// so the fingerprint table shows exactly which recorded digest landed in which cell.
const QString DIGEST_A = QString(64, u'a');
const QString DIGEST_B = QString(64, u'b');
const QString DIGEST_C = QString(64, u'c');

// Builds a CHANGED result with 2 added, 2 removed, 2 modified, 1 possible rename and 1 unchanged
// row; those list sizes are the counts expected in the classification table.
ManifestComparisonResult changed_result() {
    ManifestComparisonResult result;
    result.status = ComparisonStatus::CHANGED;
    // The totals are set directly rather than derived, but they agree with the lists: old side is
    // 2 removed + 2 modified + 1 unchanged = 5, and new side is 2 added + 2 modified + 1 unchanged
    // = 5.
    result.old_total_files = 5;
    result.new_total_files = 5;
    // b.txt appears as removed, renamed/b.txt as added, and the pair again as a likely rename with
    // the same size 7 and DIGEST_C. The report is expected to list it in all three groups rather
    // than merge them.
    result.added_files = {{u"new.txt"_s, 3, DIGEST_A}, {u"renamed/b.txt"_s, 7, DIGEST_C}};
    result.removed_files = {{u"gone.txt"_s, 4, DIGEST_B}, {u"b.txt"_s, 7, DIGEST_C}};
    // grown.bin changes size from 10 to 12, which should produce the wording "Size changed 10 ->
    // 12". edited.txt keeps size 5 but swaps digests, which should produce the content-changed
    // wording instead.
    result.modified_files = {{u"grown.bin"_s, 10, 12, DIGEST_A, DIGEST_B},
                             {u"edited.txt"_s, 5, 5, DIGEST_B, DIGEST_A}};
    result.likely_renamed_files = {{u"b.txt"_s, u"renamed/b.txt"_s, 7, DIGEST_C}};
    result.unchanged_files = {{u"same.txt"_s, 1, DIGEST_A}};
    return result;
}

// Aggregate initialisation is positional: result, mode, old input identity, new input identity,
// ledger. Both identities differ only in their path, so the provenance test can tell which side
// landed in which row.
ComparisonHtmlReportData report_data(const QString& mode, ManifestComparisonResult result = changed_result(),
                                     std::optional<CoverageLedger> ledger = std::nullopt) {
    return {std::move(result), mode, u"Spring \u2014 /a/Spring"_s, u"Spring \u2014 /b/Spring"_s,
            std::move(ledger)};
}

// Builds a live-compare ledger with one FILE entry per given category, in the given order. An
// empty vector yields a ledger with no entries, while the discovered total of 9 and examined total
// of 8 still appear in the coverage table.
CoverageLedger live_ledger(std::vector<CoverageCategory> categories) {
    CoverageLedgerInput input;
    input.workflow_context = u"live_compare"_s;
    input.source_context = u"live_compare"_s;
    input.discovered_files_total = 9;
    input.examined_files_total = 8;
    int n = 0;
    for (CoverageCategory category : categories) {
        // The running counter gives each entry a distinct relative path p0, p1, and so on. The
        // shared source value "live_compare:folder_b" is what the exceptions table is expected to
        // show in its Side/source column.
        input.entries.push_back(CoverageEntry{category, u"p%1"_s.arg(n++), u"REASON"_s, u"Why it happened"_s,
                                              u"live_compare"_s, u"live_compare:folder_b"_s,
                                              CoverageItemType::FILE});
    }
    return CoverageLedger::build(std::move(input));
}

} // namespace

// Test class registered with QTEST_GUILESS_MAIN below; each private slot runs as one test, and the
// _data slots supply rows to their partners.
class ComparisonHtmlReportTest : public QObject {
    Q_OBJECT

private slots:
    // One row per comparison mode, giving the expected mode name, the side labels used across
    // several tables, and the mode-specific wording of the creation-time row.
    void document_frame_and_provenance_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("mode_name");
        QTest::addColumn<QString>("old_label");
        QTest::addColumn<QString>("new_label");
        QTest::addColumn<QStringList>("creation_row");
        QTest::newRow("live") << COMPARISON_MODE_LIVE_FOLDERS << u"Compare Live Folders"_s << u"Folder A"_s
                              << u"Folder B"_s
                              << QStringList{u"Saved Record creation time"_s,
                                             u"Not applicable to this live-folder comparison."_s};
        QTest::newRow("saved") << COMPARISON_MODE_SAVED_VERSIONS << u"Compare Saved Versions"_s
                               << u"Earlier Saved Record"_s << u"Newer Saved Record"_s
                               << QStringList{u"Saved Record creation times"_s,
                                              u"Not recorded in these comparison inputs."_s};
    }

    void document_frame_and_provenance() {
        QFETCH(QString, mode);
        QFETCH(QString, mode_name);
        QFETCH(QString, old_label);
        QFETCH(QString, new_label);
        QFETCH(QStringList, creation_row);
        // The third argument is the application version shown in provenance; the other tests omit
        // it and rely on the function's default.
        const QString html = render_comparison_html(report_data(mode), GENERATED, u"1.1.1"_s);
        const QStringList lines = html.split(u'\n');
        QCOMPARE(lines.at(0), u"<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"_s);
        // Single quotes inside the policy attribute are expected as &#x27;, the same escaping
        // applied to variable text in variable_text_is_escaped.
        QCOMPARE(lines.at(2),
                 u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src &#x27;none&#x27;; "
                 u"style-src &#x27;unsafe-inline&#x27;; base-uri &#x27;none&#x27;; form-action "
                 u"&#x27;none&#x27;; img-src &#x27;none&#x27;;\">"_s);
        const QString title = u"Norvale \u2014 "_s + mode_name + u" report"_s;
        QCOMPARE(lines.at(3), u"<title>"_s + title + u"</title>"_s);
        QVERIFY(html.contains(u"</style></head><body><main>\n<h1>"_s + title +
                              u"</h1>\n<p class=\"status\">Result: "
                              u"CHANGED</p>\n<h2>Comparison provenance</h2>"_s));
        QCOMPARE(lines.last(), u"</main></body></html>"_s);
        // The case-insensitive search makes sure no script element appears in any letter case,
        // matching the Scope paragraph's claim of no scripts.
        QVERIFY(!html.contains(u"<script"_s, Qt::CaseInsensitive));
        // Tables are looked up by caption text, and the first returned row is the header; the
        // order of these rows is part of the expected output.
        QCOMPARE(html_table_rows(html, u"Workflow inputs and timestamps"_s),
                 (std::vector<QStringList>{
                     {u"Evidence"_s, u"Value"_s},
                     {u"Application version"_s, u"1.1.1"_s},
                     {u"Comparison mode"_s, mode_name},
                     {u"Direction"_s, old_label + u" \u2192 "_s + new_label},
                     {old_label, u"Spring \u2014 /a/Spring"_s},
                     {new_label, u"Spring \u2014 /b/Spring"_s},
                     {u"Comparison/scan time"_s, u"Not recorded in the completed comparison result."_s},
                     creation_row,
                     {u"Report generated (UTC)"_s, u"2025-03-01T09:30:05Z"_s}}));
        // Counts come from the list sizes in changed_result, and the two file totals come from its
        // total fields; here Unchanged comes before Possible Rename/Move.
        QCOMPARE(html_table_rows(html, u"Recorded classification counts"_s),
                 (std::vector<QStringList>{{u"Classification"_s, u"Count"_s},
                                           {u"Result"_s, u"CHANGED"_s},
                                           {old_label + u" files"_s, u"5"_s},
                                           {new_label + u" files"_s, u"5"_s},
                                           {u"Added"_s, u"2"_s},
                                           {u"Removed"_s, u"2"_s},
                                           {u"Modified"_s, u"2"_s},
                                           {u"Unchanged"_s, u"1"_s},
                                           {u"Possible Rename/Move"_s, u"1"_s}}));
        // Only the header row is checked here, to confirm that both side labels are embedded in
        // the path column titles; the body rows are covered by the next test.
        QCOMPARE(html_table_rows(html, u"Every recorded comparison row; sizes are bytes"_s).at(0),
                 (QStringList{u"Classification"_s, u"Old path ("_s + old_label + u")"_s,
                              u"New path ("_s + new_label + u")"_s, u"Old size"_s, u"New size"_s,
                              u"Evidence wording"_s}));
    }

    // Expects the rows grouped Added, Removed, Modified, Possible Rename/Move, Unchanged, which
    // differs from the count table's order, with the input order kept inside each group (new.txt
    // before renamed/b.txt).
    void every_row_grouped_with_its_wording() {
        const QString html = render_comparison_html(report_data(COMPARISON_MODE_SAVED_VERSIONS), GENERATED);
        const QString added = u"File added in the newer side."_s;
        const QString removed = u"File removed from the newer side."_s;
        const QString renamed = u"Possible rename or move inferred from matching recorded content; not a "
                                u"confirmed filesystem action."_s;
        QCOMPARE(
            html_table_rows(html, u"Every recorded comparison row; sizes are bytes"_s),
            (std::vector<QStringList>{
                {u"Classification"_s, u"Old path (Earlier Saved Record)"_s,
                 u"New path (Newer Saved Record)"_s, u"Old size"_s, u"New size"_s, u"Evidence wording"_s},
                {u"Added"_s, u"Not present"_s, u"new.txt"_s, u"Not present"_s, u"3"_s, added},
                {u"Added"_s, u"Not present"_s, u"renamed/b.txt"_s, u"Not present"_s, u"7"_s, added},
                {u"Removed"_s, u"gone.txt"_s, u"Not present"_s, u"4"_s, u"Not present"_s, removed},
                {u"Removed"_s, u"b.txt"_s, u"Not present"_s, u"7"_s, u"Not present"_s, removed},
                {u"Modified"_s, u"grown.bin"_s, u"grown.bin"_s, u"10"_s, u"12"_s, u"Size changed 10 -> 12"_s},
                {u"Modified"_s, u"edited.txt"_s, u"edited.txt"_s, u"5"_s, u"5"_s,
                 u"File contents changed. Digital fingerprint changed."_s},
                {u"Possible Rename/Move"_s, u"b.txt"_s, u"renamed/b.txt"_s, u"7"_s, u"7"_s, renamed},
                {u"Unchanged"_s, u"same.txt"_s, u"same.txt"_s, u"1"_s, u"1"_s,
                 u"Recorded size and SHA-256 fingerprint match."_s}}));
        // Same grouping and order as the row table; modified rows carry both old and new digests,
        // while rename and unchanged rows show a single recorded digest.
        QCOMPARE(html_table_rows(html, u"Recorded SHA-256 values"_s),
                 (std::vector<QStringList>{
                     {u"Classification"_s, u"Old path"_s, u"New path"_s, u"Recorded fingerprints"_s},
                     {u"Added"_s, u"Not present"_s, u"new.txt"_s, u"New SHA-256: "_s + DIGEST_A},
                     {u"Added"_s, u"Not present"_s, u"renamed/b.txt"_s, u"New SHA-256: "_s + DIGEST_C},
                     {u"Removed"_s, u"gone.txt"_s, u"Not present"_s, u"Old SHA-256: "_s + DIGEST_B},
                     {u"Removed"_s, u"b.txt"_s, u"Not present"_s, u"Old SHA-256: "_s + DIGEST_C},
                     {u"Modified"_s, u"grown.bin"_s, u"grown.bin"_s,
                      u"Old SHA-256: "_s + DIGEST_A + u"; New SHA-256: "_s + DIGEST_B},
                     {u"Modified"_s, u"edited.txt"_s, u"edited.txt"_s,
                      u"Old SHA-256: "_s + DIGEST_B + u"; New SHA-256: "_s + DIGEST_A},
                     {u"Possible Rename/Move"_s, u"b.txt"_s, u"renamed/b.txt"_s,
                      u"Recorded SHA-256: "_s + DIGEST_C},
                     {u"Unchanged"_s, u"same.txt"_s, u"same.txt"_s, u"Recorded SHA-256: "_s + DIGEST_A}}));
        // The fingerprints sit inside the disclosure element, after its note.
        const QStringList details = html_lines_between(html,
                                                       u"<details><summary>Technical fingerprint "
                                                       u"details</summary>"_s,
                                                       u"</details>"_s);
        // Three lines are expected between the markers: the note is the second line and the
        // fingerprint table starts the third.
        QCOMPARE(details.size(), 3);
        QCOMPARE(details.at(1), u"<p>SHA-256 values below are taken from the comparison result. No digest is "
                                u"derived during report generation.</p>"_s);
        QVERIFY(details.at(2).startsWith(u"<table><caption>Recorded SHA-256 values</caption>"_s));
        // The fingerprint disclosure must be followed directly by the coverage heading, and the
        // Scope section must end the document.
        QVERIFY(html.contains(u"</details>\n<h2>Coverage and examination limits</h2>"_s));
        QVERIFY(
            html.endsWith(u"<h2>Scope</h2>\n<p>Comparison classifications reflect the stored file rows and "
                          u"SHA-256 evidence available to this workflow. A possible rename or move is "
                          u"evidence-based inference from matching recorded content, not confirmation of a "
                          u"filesystem action.</p>\n<p>This self-contained report works offline, includes no "
                          u"scripts or external assets, and does not claim legal, professional, or "
                          u"engineering correctness.</p>\n</main></body></html>"_s));
    }

    // A default-constructed result has empty lists, and its status is expected to read IDENTICAL.
    void empty_comparison_reads_none_recorded() {
        ManifestComparisonResult empty;
        const QString html =
            render_comparison_html(report_data(COMPARISON_MODE_SAVED_VERSIONS, empty), GENERATED);
        QVERIFY(html.contains(u"<p class=\"status\">Result: IDENTICAL</p>"_s));
        const QString none_row = u"<tr><td colspan=\"6\">None recorded.</td></tr></tbody></table>"_s;
        QVERIFY(html.contains(u"<caption>Every recorded comparison row; sizes are bytes</caption>"_s));
        // Counting the six-column placeholder shows that only the row table uses it; the
        // fingerprint table uses its own four-column placeholder, checked below.
        QCOMPARE(html.count(u"<td colspan=\"6\">None recorded.</td>"_s), 1);
        QVERIFY(html.contains(none_row));
        QCOMPARE(html_table_rows(html, u"Recorded SHA-256 values"_s),
                 (std::vector<QStringList>{
                     {u"Classification"_s, u"Old path"_s, u"New path"_s, u"Recorded fingerprints"_s},
                     {u"None recorded."_s}}));
        QVERIFY(html.contains(u"<tr><td colspan=\"4\">None recorded.</td></tr>"_s));
    }

    // Fractional seconds are expected as six digits, so 250 ms becomes .250000 and 7 ms becomes
    // .007000. 00:15:00.007 at UTC-10 converts to 10:15:00.007Z, and 00:30 on 1 January at UTC+1
    // rolls back to 23:30 on the previous day and year.
    void generation_time_data() {
        QTest::addColumn<QDateTime>("generated_at");
        QTest::addColumn<QString>("written");
        QTest::newRow("whole second") << GENERATED << u"2025-03-01T09:30:05Z"_s;
        QTest::newRow("quarter second") << GENERATED.addMSecs(250) << u"2025-03-01T09:30:05.250000Z"_s;
        QTest::newRow("offset converted")
            << QDateTime(QDate(2025, 3, 1), QTime(0, 15, 0, 7), QTimeZone(-3600 * 10))
            << u"2025-03-01T10:15:00.007000Z"_s;
        QTest::newRow("across the date line")
            << QDateTime(QDate(2025, 1, 1), QTime(0, 30, 0), QTimeZone(3600)) << u"2024-12-31T23:30:00Z"_s;
    }

    void generation_time() {
        QFETCH(QDateTime, generated_at);
        QFETCH(QString, written);
        const QString html = render_comparison_html(report_data(COMPARISON_MODE_LIVE_FOLDERS), generated_at);
        // The generation row is expected to be the last row of the provenance table, so back()
        // reaches it without knowing the row count.
        QCOMPARE(html_table_rows(html, u"Workflow inputs and timestamps"_s).back(),
                 (QStringList{u"Report generated (UTC)"_s, written}));
    }

    // A QDateTime built without a zone must make rendering throw ReportValueError; if it returns
    // instead, QFAIL ends the test.
    void generation_time_without_zone_is_refused() {
        const QDateTime local(QDate(2025, 3, 1), QTime(9, 30, 5));
        try {
            render_comparison_html(report_data(COMPARISON_MODE_LIVE_FOLDERS), local);
            QFAIL("a local time was accepted");
        } catch (const ReportValueError& error) {
            QCOMPARE(error.message(), u"Comparison report generation time must include a timezone."_s);
        }
    }

    // Value -1 for exception_rows marks rows whose exceptions table is never inspected, because
    // those cases return early. An empty totals_caption means no totals table is expected at all.
    void coverage_block_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<std::optional<CoverageLedger>>("ledger");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("totals_caption");
        QTest::addColumn<int>("exception_rows");
        const QString incomplete =
            u"Coverage is incomplete or limited: the comparison recorded excluded, skipped, "
            u"unreadable, unavailable, or error evidence. These examination limits are "
            u"separate from ordinary file differences."_s;
        const QString saved =
            u"Coverage completeness is unknown. Saved Versions compares the recorded states "
            u"only; this action does not rescan current folders. Coverage, skipped/excluded "
            u"entries, and scan errors are not recorded in this comparison result."_s;
        // Saved-versions mode is given a ledger with an error entry, yet must show the saved-mode
        // warning and "Not recorded" totals, and must not leak the ledger's live_compare text
        // anywhere.
        QTest::newRow("saved ignores a ledger")
            << COMPARISON_MODE_SAVED_VERSIONS
            << std::optional<CoverageLedger>(live_ledger({CoverageCategory::ERROR})) << saved
            << u"Coverage totals in this comparison result"_s << -1;
        QTest::newRow("live without a ledger")
            << COMPARISON_MODE_LIVE_FOLDERS << std::optional<CoverageLedger>()
            << u"Coverage evidence is unavailable for this completed live comparison; completeness is unknown."_s
            << QString() << -1;
        QTest::newRow("live, excluded only")
            << COMPARISON_MODE_LIVE_FOLDERS
            << std::optional<CoverageLedger>(live_ledger({CoverageCategory::EXCLUDED})) << incomplete
            << u"Recorded live scan coverage"_s << 1;
        QTest::newRow("live, several")
            << COMPARISON_MODE_LIVE_FOLDERS
            << std::optional<CoverageLedger>(
                   live_ledger({CoverageCategory::COULD_NOT_READ, CoverageCategory::UNAVAILABLE}))
            << incomplete << u"Recorded live scan coverage"_s << 2;
        // An empty ledger gets its own warning saying zero recorded errors do not prove complete
        // coverage, and the exceptions table shows a single placeholder row.
        QTest::newRow("live, no exceptions")
            << COMPARISON_MODE_LIVE_FOLDERS << std::optional<CoverageLedger>(live_ledger({}))
            << u"No coverage exception entries were recorded. Directory totals remain unknown, and zero "
               u"recorded errors alone does not establish complete coverage."_s
            << u"Recorded live scan coverage"_s << 0;
    }

    void coverage_block() {
        QFETCH(QString, mode);
        QFETCH(std::optional<CoverageLedger>, ledger);
        QFETCH(QString, warning);
        QFETCH(QString, totals_caption);
        QFETCH(int, exception_rows);
        const QString html = render_comparison_html(report_data(mode, changed_result(), ledger), GENERATED);
        const QStringList block =
            html_lines_between(html, u"<h2>Coverage and examination limits</h2>"_s, u"<h2>Scope</h2>"_s);
        // The second captured line is the warning paragraph; with no ledger in live mode the block
        // holds only the heading line and that warning.
        QVERIFY(block.size() >= 2);
        QCOMPARE(block.at(1), u"<p class=\"warning\">"_s + warning + u"</p>"_s);
        if (totals_caption.isEmpty()) {
            QCOMPARE(block.size(), 2);
            return;
        }
        const std::vector<QStringList> totals = html_table_rows(html, totals_caption);
        if (mode == COMPARISON_MODE_SAVED_VERSIONS) {
            QCOMPARE(totals, (std::vector<QStringList>{
                                 {u"Evidence"_s, u"Value"_s},
                                 {u"Discovered files"_s, u"Not recorded"_s},
                                 {u"Discovered directories"_s, u"Not recorded"_s},
                                 {u"Examined files"_s, u"Not recorded"_s},
                                 {u"Skipped/excluded/unreadable/error entries"_s, u"Not recorded"_s}}));
            QVERIFY(!html.contains(u"live_compare"_s));
            return;
        }
        // Nine rows means a header plus eight totals; rows 5 and 8 are not inspected, and the
        // directory count is expected to read Unknown.
        QCOMPARE(totals.size(), std::size_t(9));
        QCOMPARE(totals.at(1), (QStringList{u"Discovered files (both folders)"_s, u"9"_s}));
        QCOMPARE(totals.at(2), (QStringList{u"Discovered directories"_s, u"Unknown"_s}));
        QCOMPARE(totals.at(3), (QStringList{u"Examined files (both folders)"_s, u"8"_s}));
        // Category counts are read back from the ledger's own computed totals rather than
        // hard-coded, so this only checks that the report copies them.
        const CoverageTotals& counts = ledger->totals();
        QCOMPARE(totals.at(4),
                 (QStringList{u"Excluded evidence entries"_s, QString::number(counts.excluded_count)}));
        QCOMPARE(totals.at(6), (QStringList{u"Could not read evidence entries"_s,
                                            QString::number(counts.could_not_read_count)}));
        QCOMPARE(totals.at(7),
                 (QStringList{u"Unavailable evidence entries"_s, QString::number(counts.unavailable_count)}));
        const std::vector<QStringList> entries = html_table_rows(html, u"Recorded coverage exceptions"_s);
        QCOMPARE(entries.at(0),
                 (QStringList{u"Side/source"_s, u"Category"_s, u"Path"_s, u"Reason"_s, u"Explanation"_s}));
        if (exception_rows == 0) {
            QCOMPARE(entries.size(), std::size_t(2));
            QCOMPARE(entries.at(1), QStringList{u"None recorded."_s});
            return;
        }
        // One table row per ledger entry plus the header, in the ledger's entry order, with
        // category text produced by to_string.
        QCOMPARE(entries.size(), std::size_t(exception_rows + 1));
        for (std::size_t i = 0; i < ledger->entries().size(); ++i) {
            const CoverageEntry& entry = ledger->entries().at(i);
            QCOMPARE(entries.at(i + 1),
                     (QStringList{u"live_compare:folder_b"_s, to_string(entry.category), entry.relative_path,
                                  u"REASON"_s, u"Why it happened"_s}));
        }
    }

    // Puts markup characters in a path, an input identity and the version string to check that
    // each is escaped before it reaches the page.
    void variable_text_is_escaped() {
        ManifestComparisonResult result;
        result.status = ComparisonStatus::CHANGED;
        result.new_total_files = 1;
        result.added_files = {{u"<b>x</b>&'\"/y.txt"_s, 1, DIGEST_A}};
        ComparisonHtmlReportData data = report_data(COMPARISON_MODE_LIVE_FOLDERS, result);
        // The identity is overwritten after report_data builds the struct, so it replaces the
        // default old-side identity string.
        data.old_input_identity = u"<script>alert(1)</script>"_s;
        const QString html = render_comparison_html(data, GENERATED, u"<v>"_s);
        QVERIFY(!html.contains(u"<script"_s));
        QVERIFY(!html.contains(u"<b>"_s));
        // <, >, &, single quote and double quote are expected as entities, while the slash is left
        // as is.
        QVERIFY(html.contains(u"<td>&lt;b&gt;x&lt;/b&gt;&amp;&#x27;&quot;/y.txt</td>"_s));
        QVERIFY(html.contains(u"<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>"_s));
        QVERIFY(html.contains(u"<td>&lt;v&gt;</td>"_s));
    }

    // An empty refusal means the export must succeed; otherwise it is the expected error text,
    // with {path} replaced by the absolute destination at run time.
    void export_writes_and_refuses_data() {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QString>("refusal"); // empty: written
        QTest::newRow("new file") << u"out/r.html"_s << false << QString();
        QTest::newRow("replace when asked") << u"out/old.html"_s << true << QString();
        QTest::newRow("existing file")
            << u"out/old.html"_s << false
            << u"HTML destination '{path}' already exists and overwrite is disabled."_s;
        // Destination "b" is itself one of the compared folders, which triggers a different
        // refusal than a file placed inside it.
        QTest::newRow("a compared folder")
            << u"b"_s << false << u"HTML destination cannot replace a comparison input."_s;
        QTest::newRow("inside a compared folder")
            << u"b/r.html"_s << false << u"HTML destination cannot be inside a compared folder."_s;
        QTest::newRow("directory") << u"out"_s << false << u"HTML destination '{path}' is a directory."_s;
    }

    // Each row gets a fresh tree with folders a and b and an existing out/old.html containing
    // "kept", which lets refusals prove the old file was left alone.
    void export_writes_and_refuses() {
        QFETCH(QString, destination);
        QFETCH(bool, overwrite);
        QFETCH(QString, refusal);
        TempTree tree;
        tree.make_dir(u"a"_s);
        tree.make_dir(u"b"_s);
        tree.write_file(u"out/old.html"_s, "kept");
        const QString path = tree.path(destination);
        const QString html = render_comparison_html(report_data(COMPARISON_MODE_LIVE_FOLDERS), GENERATED);
        try {
            // Both compared folders are passed so the exporter can refuse destinations that equal
            // or sit inside them.
            export_comparison_html(html, path, overwrite, {tree.path(u"a"_s), tree.path(u"b"_s)});
            // Reaching this line means no exception was thrown, which is only correct when no
            // refusal was expected; on success the file holds the HTML encoded as UTF-8.
            QVERIFY2(refusal.isEmpty(), "the destination was accepted");
            QCOMPARE(tree.read_file(destination), html.toUtf8());
        } catch (const ReportValueError& error) {
            QVERIFY2(!refusal.isEmpty(), qPrintable(error.message()));
            // Beyond matching the message, a refused export must leave the earlier file's contents
            // unchanged.
            QCOMPARE(error.message(), QString(refusal).replace(u"{path}"_s, path));
            QCOMPARE(tree.read_file(u"out/old.html"_s), QByteArray("kept"));
        }
        // Checked on every row: nothing is ever written inside compared folder b, whether the
        // export succeeded or was refused.
        QVERIFY(!tree.exists(u"b/r.html"_s));
        // No temporary file is left beside the destination.
        const QStringList left = QDir(tree.path(u"out"_s)).entryList(QDir::Files | QDir::Hidden);
        // filter matches any name containing ".tmp", and Hidden is included so dot-prefixed
        // leftovers in out are caught too.
        QVERIFY2(left.filter(u".tmp"_s).isEmpty(), qPrintable(left.join(u", "_s)));
    }

    // Writing under a parent folder that does not exist must raise ComparisonHtmlWriteError, not
    // ReportValueError, and must not create any of the missing folders.
    void failed_write_is_a_write_error() {
        TempTree tree;
        const QString path = tree.path(u"no/such/folder/r.html"_s);
        try {
            // The two-argument call leaves overwrite and the compared-folder list to their
            // defaults.
            export_comparison_html(u"<p>x</p>"_s, path);
            QFAIL("writing into a missing folder succeeded");
        } catch (const ComparisonHtmlWriteError& error) {
            // Only the prefix is fixed, since the rest of the message follows the colon and is not
            // pinned down by the test.
            QVERIFY2(error.message().startsWith(u"Unable to export comparison HTML '"_s + path + u"': "_s),
                     qPrintable(error.message()));
        }
        QVERIFY(!tree.exists(u"no"_s));
    }
};

} // namespace norvale

// Runs the suite without a GUI application; the moc include that follows is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(norvale::ComparisonHtmlReportTest)
#include "test_comparison_html_report.moc"
