/*
 * These tests cover the check-folder HTML report renderer and its file export. They check the
 * exact line layout, the escaping of every variable text, that no markup or style rule fetches or
 * runs anything, the status line for each outcome, the coverage section, and how the generation
 * time is converted to UTC. The helpers build findings, a summary counted from those findings, and
 * a coverage ledger, and sample_data combines them into a full report. Tests that change the
 * findings call summary_of again so the counts stay consistent. Export tests run inside a TempTree
 * and check that failed exports leave no files behind.
 */
#include "fixtures/temp_tree.h"
#include "reports/check_html_report.h"
#include "reports/report_errors.h"

#include <QDir>
#include <QRegularExpression>
#include <QTimeZone>
#include <QtTest>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace norvale {
namespace {

// Rendered in the meta line as 2025-03-01T12:30:05+00:00.
const QDateTime GENERATED(QDate(2025, 3, 1), QTime(12, 30, 5), QTimeZone::utc());

// Every finding gets the same code and rule. Its explanation is the title plus " explained.", so
// "Package note" becomes "Package note explained." in the findings table. An absent path, expected
// or actual value is shown as "Not available".
AuditIssue finding(Severity severity, const QString& title, std::optional<QString> path = std::nullopt,
                   std::optional<QString> expected = std::nullopt,
                   std::optional<QString> actual = std::nullopt) {
    AuditIssue issue;
    issue.issue_code = IssueCode::MISSING_REQUIRED_FILE;
    issue.severity = severity;
    issue.relative_path = std::move(path);
    issue.title = title;
    issue.explanation = title + u" explained."_s;
    issue.expected = std::move(expected);
    issue.actual = std::move(actual);
    issue.rule_id = u"required_files"_s;
    return issue;
}

// Counts each severity and takes the overall result from overall_result_of. For sample_data's FAIL
// and INFO findings this gives INFO 1, WARN 0, FAIL 1 and 2 issues in all, and the status line
// reads FAIL. The defaults of 4 files and 2 folders match the "scanned" metrics in the layout
// test.
AuditSummary summary_of(const std::vector<AuditIssue>& issues, int files = 4, int folders = 2) {
    AuditSummary summary;
    summary.total_files_scanned = files;
    summary.total_folders_scanned = folders;
    for (const AuditIssue& issue : issues) {
        switch (issue.severity) {
        case Severity::INFO:
            ++summary.info_issue_count;
            break;
        case Severity::WARN:
            ++summary.warn_issue_count;
            break;
        case Severity::FAIL:
            ++summary.fail_issue_count;
            break;
        }
    }
    summary.total_issue_count = static_cast<int>(issues.size());
    summary.overall_result = overall_result_of(issues);
    return summary;
}

// The fixed "check"/"scanner" contexts match those the ledger is built with. DIRECTORY is what
// appears in the table's type column.
CoverageEntry coverage_entry(CoverageCategory category, const QString& path, const QString& reason,
                             const QString& explanation) {
    return CoverageEntry{
        category, path, reason, explanation, u"check"_s, u"scanner"_s, CoverageItemType::DIRECTORY};
}

// The folder total is known only when the file total is known (then 2). With nullopt, both show as
// "Not available" in the coverage sentence. The examined totals are always 4 files and 2 folders.
CoverageLedger ledger(std::vector<CoverageEntry> entries, std::optional<qint64> discovered_files) {
    CoverageLedgerInput input;
    input.workflow_context = u"check"_s;
    input.source_context = u"scanner"_s;
    input.discovered_files_total = discovered_files;
    input.discovered_directories_total = discovered_files ? std::optional<qint64>(2) : std::nullopt;
    input.examined_files_total = 4;
    input.examined_directories_total = 2;
    input.entries = std::move(entries);
    return CoverageLedger::build(std::move(input));
}

// completed_utc keeps its microseconds because the report prints it exactly as given. The ledger
// has no entries and 4 discovered files, which yields the all-zero exception counts in the layout
// test.
CheckHtmlReportData sample_data() {
    CheckHtmlReportData data;
    data.package_root = u"/work/deliveries/Spring"_s;
    data.profile_name = u"Print delivery"_s;
    data.profile_id = u"print-delivery"_s;
    data.profile_path = u"/home/u/Profiles/print.json"_s;
    data.completed_utc = u"2025-03-01T12:29:59.123456+00:00"_s;
    data.issues = {finding(Severity::FAIL, u"Missing required file"_s, u"docs/readme.txt"_s, u"present"_s),
                   finding(Severity::INFO, u"Package note"_s)};
    data.summary = summary_of(data.issues);
    data.coverage_ledger = ledger({}, 4);
    data.enabled_checks = {u"Required files"_s, u"Empty files"_s};
    return data;
}

// The report ends in a line feed, so the last element is always an empty string. The layout test's
// line count relies on it.
QStringList lines_of(const QString& html) {
    return html.split(u'\n');
}

// The text between the first match of `start` and the next `end` after it.
QString section(const QString& html, const QString& start, const QString& end) {
    const qsizetype from = html.indexOf(start);
    // The end marker is searched only from the start match onward, so an earlier end marker is
    // never paired with it.
    const qsizetype to = html.indexOf(end, from);
    // The result includes the end marker. If either marker is missing, the result is empty.
    return from < 0 || to < 0 ? QString() : html.mid(from, to - from + end.size());
}

// Hidden files are listed too, so a dot-named temporary file left by an export would also fail the
// comparison.
QStringList leftover_files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class CheckHtmlReportTest : public QObject {
    Q_OBJECT

private slots:
    // Compares the report line by line against its fixed layout. The line positions are counted
    // from the "<body><main>" line, so the length of the head and style block does not matter.
    void document_lines_follow_the_fixed_layout() {
        const QString html = render_check_html(sample_data(), GENERATED, u"1.1.1"_s);
        QVERIFY(html.endsWith(u"</main></body></html>\n"_s));
        const QStringList lines = lines_of(html);
        QCOMPARE(
            lines.mid(0, 7),
            (QStringList{
                u"<!DOCTYPE html>"_s, u"<html lang=\"en\">"_s, u"<head>"_s, u"<meta charset=\"utf-8\">"_s,
                u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"_s,
                u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                u"style-src 'unsafe-inline'; img-src 'none'; base-uri 'none'; form-action 'none'\">"_s,
                u"<title>Check Folder Report - Spring</title>"_s}));
        const qsizetype body = lines.indexOf(u"<body><main>"_s);
        // At least one line, the style block, must lie between the title and the closing head tag.
        QVERIFY(body > 8);
        QCOMPARE(lines.at(body - 1), u"</head>"_s);
        // The empty string is the blank line the summary section ends with before "</section>".
        QCOMPARE(
            lines.mid(body + 1, 23),
            (QStringList{
                u"<h1>Check Folder Report</h1>"_s,
                u"<p class=\"meta\">Generated (UTC): 2025-03-01T12:30:05+00:00<br>Application version: 1.1.1</p>"_s,
                u"<p class=\"status fail\" role=\"status\">FAIL</p>"_s,
                u"<section aria-labelledby=\"summary\"><h2 id=\"summary\">Result summary</h2>"_s,
                u"<div class=\"metrics\">"_s,
                u"<div class=\"metric\">Files scanned <strong>4</strong></div>"_s,
                u"<div class=\"metric\">Folders scanned <strong>2</strong></div>"_s,
                u"<div class=\"metric\">INFO <strong>1</strong></div>"_s,
                u"<div class=\"metric\">WARN <strong>0</strong></div>"_s,
                u"<div class=\"metric\">FAIL <strong>1</strong></div>"_s,
                u"<div class=\"metric\">Issues <strong>2</strong></div>"_s,
                u"</div>"_s,
                u"<p class=\"meta\"><strong>Folder:</strong> /work/deliveries/Spring<br>"_s,
                u"<strong>Profile:</strong> Print delivery<br>"_s,
                u"<strong>Profile ID:</strong> print-delivery<br>"_s,
                u"<strong>Profile location:</strong> /home/u/Profiles/print.json<br>"_s,
                u"<strong>Check completed (UTC):</strong> 2025-03-01T12:29:59.123456+00:00<br>"_s,
                u"<strong>Enabled check scope:</strong> Required files, Empty files</p>"_s,
                QString(),
                u"</section>"_s,
                u"<section aria-labelledby=\"coverage\"><h2 id=\"coverage\">Coverage and limitations</h2>"_s,
                u"<p>Discovered files: 4; folders: 2; examined files: 4; examined folders: 2; excluded: 0; "
                u"skipped: 0; could not read: 0; unavailable: 0; errors: 0.</p>"_s,
                u"<p class=\"notice\">A completed check is not a claim of complete filesystem coverage. "
                u"Review "
                u"the recorded coverage exceptions below. This report does not claim package-wide hashing or "
                u"certify professional, legal, engineering, safety, or regulatory correctness. Hash-based "
                u"work "
                u"is only implied where the enabled Check rules required it.</p>"_s,
            }));
        // The coverage table is one line, so its start is enough to place it.
        QVERIFY(lines.at(body + 24).startsWith(u"<table><thead><tr><th>Category</th><th>Path</th>"_s));
        QCOMPARE(lines.at(body + 25), u"</section>"_s);
        QCOMPARE(lines.at(body + 26),
                 u"<section aria-labelledby=\"findings\"><h2 id=\"findings\">All findings (2)</h2>"_s);
        // The whole findings table is on one line. Rows keep the order of data.issues.
        QCOMPARE(
            lines.at(body + 27),
            u"<table><thead><tr><th>Severity</th><th>Problem / requirement</th><th>File / path</th>"
            u"<th>Details</th><th>Expected</th><th>Actual</th></tr></thead><tbody>"
            u"<tr><td>FAIL</td><td>Missing required file</td><td>docs/readme.txt</td>"
            u"<td>Missing required file explained.</td><td>present</td><td>Not available</td></tr>"
            u"<tr><td>INFO</td><td>Package note</td><td>Not available</td><td>Package note explained.</td>"
            u"<td>Not available</td><td>Not available</td></tr></tbody></table>"_s);
        QCOMPARE(lines.at(body + 28), u"</section>"_s);
        QVERIFY(lines.at(body + 29).startsWith(u"<footer><p class=\"meta\">Folder and profile references"_s));
        QVERIFY(lines.at(body + 29).contains(u"application\u2019s current table view"_s));
        QVERIFY(lines.at(body + 29).contains(u"The profile file\u2019s content hash"_s));
        QCOMPARE(lines.at(body + 30), u"</main></body></html>"_s);
        // The closing line is at body + 30. Splitting after its final line feed adds one empty
        // element, so the list has body + 32 entries.
        QCOMPARE(lines.size(), body + 32); // the closing line ends in a line feed
    }

    // Puts a script and an external image into the data. They may appear only as escaped text,
    // never as tags or in the style block.
    void report_is_self_contained() {
        CheckHtmlReportData data = sample_data();
        data.package_root = u"/pkg/<script>alert(1)</script>"_s;
        data.issues.push_back(finding(Severity::WARN, u"<img src=http://example.com/x.png>"_s));
        data.summary = summary_of(data.issues);
        const QString html = render_check_html(data, GENERATED, u"1.1.1"_s);
        // Data may mention anything as text; no tag and no style rule may fetch or run something.
        const QRegularExpression tag(u"<[^>]*>"_s);
        // Each forbidden piece is searched for inside every tag. " on" catches event-handler
        // attributes, and "//" catches scheme-relative addresses.
        for (auto it = tag.globalMatch(html); it.hasNext();) {
            const QString markup = it.next().captured();
            for (const QString& forbidden :
                 {u"<script"_s, u"<img"_s, u"<link"_s, u"<iframe"_s, u"<object"_s, u"src="_s, u"href="_s,
                  u"http:"_s, u"https:"_s, u"//"_s, u" on"_s}) {
                QVERIFY2(!markup.contains(forbidden, Qt::CaseInsensitive), qPrintable(markup));
            }
        }
        // The style block must exist, and it may neither load resources through url() nor pull in
        // other sheets with @import.
        const QString style = section(html, u"<style>"_s, u"</style>"_s);
        QVERIFY(!style.isEmpty());
        QVERIFY(!style.contains(u"url("_s) && !style.contains(u"@import"_s));
        QVERIFY(html.contains(u"&lt;script&gt;alert(1)&lt;/script&gt;"_s));
    }

    // The expected name is the last component of the root with any trailing slash dropped. For
    // example, "/data/x>y/" gives "x&gt;y", while a bare "/" keeps the whole root.
    void variable_texts_are_escaped_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("escaped_name");
        QTest::addColumn<QString>("escaped_root");
        QTest::newRow("less-than and ampersand")
            << u"/data/A<B & C"_s << u"A&lt;B &amp; C"_s << u"/data/A&lt;B &amp; C"_s;
        QTest::newRow("quotes") << u"/data/\"it's\""_s << u"&quot;it&#x27;s&quot;"_s
                                << u"/data/&quot;it&#x27;s&quot;"_s;
        QTest::newRow("greater-than, trailing slash") << u"/data/x>y/"_s << u"x&gt;y"_s << u"/data/x&gt;y/"_s;
        QTest::newRow("a bare root uses the whole root") << u"/"_s << u"/"_s << u"/"_s;
    }

    void variable_texts_are_escaped() {
        QFETCH(QString, root);
        QFETCH(QString, escaped_name);
        QFETCH(QString, escaped_root);
        CheckHtmlReportData data = sample_data();
        data.package_root = root;
        // mid(6) drops "/data/", so the finding's path carries the special characters too. For "/"
        // it is empty, giving "in//f.txt".
        data.issues = {finding(Severity::FAIL, u"Bad <name>"_s, u"in/"_s + root.mid(6) + u"/f.txt"_s,
                               u"a & b"_s, u"'x'"_s)};
        data.summary = summary_of(data.issues);
        // mid(1) drops the leading slash. Unknown discovered totals are used so the skipped entry
        // is listed with its own explanation.
        data.coverage_ledger =
            ledger({coverage_entry(CoverageCategory::SKIPPED, root.mid(1) + u"/l"_s,
                                   u"SKIPPED_LINK_OR_REPARSE_POINT"_s, u"Skipping <link>"_s)},
                   std::nullopt);
        const QString html = render_check_html(data, GENERATED, u"1.1.1"_s);
        QVERIFY(html.contains(u"<title>Check Folder Report - "_s + escaped_name + u"</title>"_s));
        QVERIFY(html.contains(u"<strong>Folder:</strong> "_s + escaped_root + u"<br>"_s));
        QVERIFY(html.contains(u"<td>Bad &lt;name&gt;</td><td>in/"_s));
        QVERIFY(html.contains(u"<td>a &amp; b</td><td>&#x27;x&#x27;</td>"_s));
        QVERIFY(html.contains(u"<td>Skipping &lt;link&gt;</td>"_s));
        // Every remaining "<" opens one of the report's own tags.
        const QRegularExpression stray(u"<(?!/?(?:!DOCTYPE|html|head|meta|title|style|body|main|h1|h2|p|br|"
                                       u"section|div|strong|table|thead|tbody|tr|th|td|footer)\\b)"_s);
        // The lookahead with \b allows only the report's own element names. A "<" from data would
        // have to appear unescaped to match.
        QVERIFY2(!stray.match(html).hasMatch(), qPrintable(stray.match(html).captured()));
    }

    // -1 means no findings. An INFO-only result still reads PASS, and one warning gives PASS WITH
    // WARNINGS.
    void outcome_is_shown_with_its_status_colours_data() {
        QTest::addColumn<int>("severity"); // -1: no findings
        QTest::addColumn<QString>("status_line");
        QTest::newRow("pass") << -1 << u"<p class=\"status pass\" role=\"status\">PASS</p>"_s;
        QTest::newRow("only info") << int(Severity::INFO)
                                   << u"<p class=\"status pass\" role=\"status\">PASS</p>"_s;
        QTest::newRow("warnings") << int(Severity::WARN)
                                  << u"<p class=\"status warn\" role=\"status\">PASS WITH WARNINGS</p>"_s;
        QTest::newRow("fail") << int(Severity::FAIL)
                              << u"<p class=\"status fail\" role=\"status\">FAIL</p>"_s;
    }

    void outcome_is_shown_with_its_status_colours() {
        QFETCH(int, severity);
        QFETCH(QString, status_line);
        CheckHtmlReportData data = sample_data();
        data.issues.clear();
        if (severity >= 0) {
            data.issues.push_back(finding(static_cast<Severity>(severity), u"Something"_s));
        }
        data.summary = summary_of(data.issues);
        const QString html = render_check_html(data, GENERATED, u"1.1.1"_s);
        QVERIFY(lines_of(html).contains(status_line));
        // Checked in every row, so the warning colour rule is present whatever the outcome.
        QVERIFY(
            html.contains(u".status.warn { color: #75500b; background: #fff5d8; border-color: #d0a648; }"_s));
    }

    // Clearing the findings, the enabled checks and both optional fields shows the fallback
    // sentences in their place.
    void empty_findings_and_scope_have_their_sentences() {
        CheckHtmlReportData data = sample_data();
        data.issues.clear();
        data.summary = summary_of(data.issues);
        data.enabled_checks.clear();
        data.profile_path.reset();
        data.completed_utc.reset();
        const QString html = render_check_html(data, GENERATED, u"1.1.1"_s);
        QVERIFY(html.contains(u"<h2 id=\"findings\">All findings (0)</h2>"_s));
        QVERIFY(
            html.contains(u"<tbody><tr><td colspan=\"6\">No findings were recorded.</td></tr></tbody>"_s));
        QVERIFY(html.contains(
            u"<strong>Enabled check scope:</strong> Not available in the completed result.</p>"_s));
        QVERIFY(html.contains(u"<strong>Profile location:</strong> Not available<br>"_s));
        QVERIFY(html.contains(u"<strong>Check completed (UTC):</strong> Not available<br>"_s));
    }

    // In the last row the entries are passed as zeta, beta, Alpha, but the table shows Alpha
    // before zeta. The rows follow the order the ledger build produces, not the input order. The
    // EXAMINED entry is never listed, yet both exceptions count: skipped 1, could not read 1.
    void coverage_section_data() {
        QTest::addColumn<bool>("has_ledger");
        QTest::addColumn<QList<CoverageEntry>>("entries");
        QTest::addColumn<bool>("discovered_known");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("rows");
        QTest::newRow("no ledger")
            << false << QList<CoverageEntry>{} << false
            << u"Coverage totals are not available in the completed result."_s
            << u"<tr><td colspan=\"5\">Coverage details are not available in the completed "
               u"result.</td></tr>"_s;
        QTest::newRow("only examined entries")
            << true
            << QList<CoverageEntry>{coverage_entry(CoverageCategory::EXAMINED, u"a"_s, u"OK"_s,
                                                   u"Looked at."_s)}
            << true
            << u"Discovered files: 4; folders: 2; examined files: 4; examined folders: 2; excluded: 0; "
               u"skipped: 0; "
               u"could not read: 0; unavailable: 0; errors: 0."_s
            << u"<tr><td colspan=\"5\">No non-examined coverage entries were recorded.</td></tr>"_s;
        QTest::newRow("entries in ledger order, examined left out")
            << true
            << QList<CoverageEntry>{coverage_entry(CoverageCategory::COULD_NOT_READ, u"zeta"_s,
                                                   u"DIRECTORY_ENUM_ACCESS_DENIED"_s,
                                                   u"Unable to access directory"_s),
                                    coverage_entry(CoverageCategory::EXAMINED, u"beta"_s, u"OK"_s,
                                                   u"Looked at."_s),
                                    coverage_entry(CoverageCategory::SKIPPED, u"Alpha"_s,
                                                   u"SKIPPED_LINK_OR_REPARSE_POINT"_s,
                                                   u"Skipping directory link/reparse point"_s)}
            << false
            << u"Discovered files: Not available; folders: Not available; examined files: 4; examined "
               u"folders: 2; "
               u"excluded: 0; skipped: 1; could not read: 1; unavailable: 0; errors: 0."_s
            << u"<tr><td>SKIPPED</td><td>Alpha</td><td>SKIPPED_LINK_OR_REPARSE_POINT</td><td>DIRECTORY</td>"
               u"<td>Skipping directory link/reparse point</td></tr>"
               u"<tr><td>COULD_NOT_READ</td><td>zeta</td><td>DIRECTORY_ENUM_ACCESS_DENIED</td><td>DIRECTORY</"
               u"td>"
               u"<td>Unable to access directory</td></tr>"_s;
    }

    // The rows are located by the Evidence header and compared in full, so an extra or reordered
    // row fails the test.
    void coverage_section() {
        QFETCH(bool, has_ledger);
        QFETCH(QList<CoverageEntry>, entries);
        QFETCH(bool, discovered_known);
        QFETCH(QString, sentence);
        QFETCH(QString, rows);
        CheckHtmlReportData data = sample_data();
        data.coverage_ledger.reset();
        if (has_ledger) {
            data.coverage_ledger = ledger(std::vector<CoverageEntry>(entries.begin(), entries.end()),
                                          discovered_known ? std::optional<qint64>(4) : std::nullopt);
        }
        const QString html = render_check_html(data, GENERATED, u"1.1.1"_s);
        QVERIFY(html.contains(u"<p>"_s + sentence + u"</p>"_s));
        const QString table = section(html, u"<th>Evidence</th></tr></thead><tbody>"_s, u"</tbody>"_s);
        QCOMPARE(table, u"<th>Evidence</th></tr></thead><tbody>"_s + rows + u"</tbody>"_s);
    }

    // Offsets are converted, not dropped. 10:00:00.700 at +1 hour becomes 09:00:00, with the
    // milliseconds cut. Tokyo midnight-thirty on 2 January is 15:30 UTC on 1 January.
    void generation_time_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("written");
        QTest::newRow("utc") << QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), QTimeZone::utc())
                             << u"2025-01-02T03:04:05+00:00"_s;
        QTest::newRow("one hour ahead, fraction dropped")
            << QDateTime(QDate(2025, 1, 2), QTime(10, 0, 0, 700), QTimeZone(3600))
            << u"2025-01-02T09:00:00+00:00"_s;
        QTest::newRow("named zone across midnight")
            << QDateTime(QDate(2025, 1, 2), QTime(0, 30, 0), QTimeZone("Asia/Tokyo"_ba))
            << u"2025-01-01T15:30:00+00:00"_s;
    }

    void generation_time() {
        QFETCH(QDateTime, time);
        QFETCH(QString, written);
        const QString html = render_check_html(sample_data(), time, u"1.1.1"_s);
        QVERIFY(html.contains(u"Generated (UTC): "_s + written + u"<br>"_s));
    }

    // A QDateTime built without a zone holds local time. The renderer refuses it with
    // ReportValueError instead of guessing an offset.
    void generation_time_without_zone_is_refused() {
        try {
            render_check_html(sample_data(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)), u"1.1.1"_s);
            QFAIL("a local wall-clock time was accepted");
        } catch (const ReportValueError& error) {
            QCOMPARE(error.message(), u"HTML report generation time must include a timezone."_s);
        }
    }

    // The written bytes must equal the UTF-8 encoding with no byte-order mark. A second export
    // with overwrite enabled replaces the file, and afterwards only report.html is in the folder.
    void export_writes_utf8_and_leaves_no_temporary_file() {
        TempTree tree;
        tree.make_dir(u"pkg"_s);
        tree.make_dir(u"out"_s);
        const QString html = render_check_html(sample_data(), GENERATED, u"Ünïcode \u4E2D"_s);
        const QString destination = tree.path(u"out/report.html"_s);
        export_check_html(html, destination, false, tree.path(u"pkg"_s));
        QCOMPARE(tree.read_file(u"out/report.html"_s), html.toUtf8());
        QVERIFY(!tree.read_file(u"out/report.html"_s).startsWith("\xEF\xBB\xBF"));

        export_check_html(u"new\n"_s, destination, true, tree.path(u"pkg"_s));
        QCOMPARE(tree.read_file(u"out/report.html"_s), "new\n"_ba);
        QCOMPARE(leftover_files(tree.path(u"out"_s)), QStringList{u"report.html"_s});
    }

    // The message for a missing folder comes from the system's error text. The other messages are
    // the export's own.
    void export_refusals_data() {
        QTest::addColumn<QString>("destination"); // relative to the tree
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QString>("message"); // {path}: the destination as given
        QTest::newRow("the checked folder")
            << u"pkg"_s << true << u"HTML report destination cannot be the checked folder root path."_s;
        QTest::newRow("inside it, reached through ..")
            << u"out/../pkg/sub/report.html"_s << false
            << u"HTML report destination cannot be inside the checked folder."_s;
        QTest::newRow("a folder") << u"out"_s << true
                                  << u"HTML report destination '{path}' is a directory."_s;
        QTest::newRow("existing file")
            << u"out/old.html"_s << false
            << u"HTML report destination '{path}' already exists and overwrite is disabled."_s;
        QTest::newRow("missing folder") << u"absent/report.html"_s << false
                                        << u"Unable to export HTML report: No such file or directory"_s;
    }

    // After each refusal the existing file keeps its content, and the output folder holds no new
    // file. Nothing is written into the checked folder or its subfolder.
    void export_refusals() {
        QFETCH(QString, destination);
        QFETCH(bool, overwrite);
        QFETCH(QString, message);
        TempTree tree;
        // Writing this file also creates pkg and pkg/sub, so the checked folder exists for the
        // inside-folder checks.
        tree.write_file(u"pkg/sub/data.txt"_s, "data");
        tree.write_file(u"out/old.html"_s, "old");
        const QString target = tree.path(destination);
        try {
            export_check_html(u"<p>x</p>\n"_s, target, overwrite, tree.path(u"pkg"_s));
            QFAIL("the export was not refused");
        } catch (const ReportValueError& error) {
            QCOMPARE(error.message(), QString(message).replace(u"{path}"_s, target));
        }
        QCOMPARE(tree.read_file(u"out/old.html"_s), "old"_ba);
        QCOMPARE(leftover_files(tree.path(u"out"_s)), QStringList{u"old.html"_s});
        QCOMPARE(leftover_files(tree.path(u"pkg"_s)), QStringList{});
        QCOMPARE(leftover_files(tree.path(u"pkg/sub"_s)), QStringList{u"data.txt"_s});
    }
};

} // namespace norvale

// The tests need no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(norvale::CheckHtmlReportTest)
#include "test_check_html_report.moc"
