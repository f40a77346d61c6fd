/*
 * Checks the offline verification report's HTML and its export to disk. full_report fills every
 * section and exact_match describes a clean run; render adds a fixed application version, record
 * path and folder, and forwards the post-copy flag. Most tests locate sections by their exact
 * heading lines or by table caption through html_table_rows and html_lines_between, so heading
 * text, line breaks and caption text are all part of what is checked. The export tests build a
 * temporary tree and check both the bytes written and the destinations that must be refused, with
 * the earlier file content left unchanged.
 */
#include "fixtures/temp_tree.h"
#include "html_reading.h"
#include "reports/report_errors.h"
#include "reports/verification_html_report.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;
using norvale::test::html_lines_between;
using norvale::test::html_table_rows;
using norvale::test::TempTree;

namespace norvale {
namespace {

// One coverage warning string, checked where it must appear: under the result line, at the end of
// the missing-files section and at the end of the coverage evidence.
const QString WARNING = u"Coverage is incomplete: 1 folder could not be read."_s;

// A report with something in every section.
VerificationRecipientReport full_report() {
    // The counts are not derived from the lists: 5 expected, 4 actual and 2 matched are printed as
    // given, while the missing, unexpected, modified and scan-issue lists hold 1, 1, 1 and 2
    // entries.
    VerificationRecipientReport report;
    report.result_line = u"Verification incomplete"_s;
    report.folder_reference = u"/copies/Spring"_s;
    report.saved_record_reference = u"/records/spring.json"_s;
    report.generated_at_utc = u"2025-03-01T12:30:05+00:00"_s;
    report.expected_files = 5;
    report.actual_files = 4;
    report.matched_files = 2;
    report.missing_files = {u"docs/a.txt"_s};
    report.unexpected_files = {u"new.txt"_s};
    report.modified_files = {{u"big.bin"_s, u"Size changed (10 -> 12)."_s}};
    // The second scan issue has "-" as its path; the scan-issues table shows that text as it
    // stands.
    report.scan_issues = {{u"locked"_s, u"Permission denied"_s}, {u"-"_s, u"Root listing ended early"_s}};
    report.coverage_summary = u"Coverage summary: 4 files discovered."_s;
    report.coverage_exceptions = u"Coverage exceptions: could not read 1."_s;
    report.coverage_workflow_note = u"Verification scans the folder once."_s;
    report.coverage_warning = WARNING;
    report.coverage_detail_rows = {{u"Could not read"_s, u"locked"_s, u"Permission denied"_s, u"EACCES"_s}};
    report.coverage_details_note = u"Showing every recorded exception."_s;
    return report;
}

// Only the result, time, counts and coverage lines are set, so every list section takes its empty
// form and no warning or details note is present.
VerificationRecipientReport exact_match() {
    VerificationRecipientReport report;
    report.result_line = u"No changes found"_s;
    report.generated_at_utc = u"2025-03-01T12:30:05+00:00"_s;
    report.expected_files = 3;
    report.actual_files = 3;
    report.matched_files = 3;
    report.coverage_summary = u"Coverage summary: 3 files discovered."_s;
    report.coverage_exceptions = u"Coverage exceptions: none."_s;
    return report;
}

// The provenance table shows these arguments: variable_text_is_escaped passes different ones and
// finds them in the table.
QString render(const VerificationRecipientReport& report, bool post_copy = false) {
    return render_verification_html(report, u"1.1.1"_s, u"/records/spring.json"_s, u"/copies/Spring"_s,
                                    post_copy);
}

} // namespace

class VerificationHtmlReportTest : public QObject {
    Q_OBJECT

private slots:
    // The first four lines are compared exactly: doctype and charset, viewport, a
    // Content-Security-Policy allowing only inline styles, and the title. Then the whole page must
    // hold no script, image or absolute http or https address.
    void document_frame_and_policy() {
        const QStringList lines = render(full_report()).split(u'\n');
        QCOMPARE(lines.at(0), u"<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"_s);
        QCOMPARE(lines.at(1), u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"_s);
        // The single quotes inside the policy attribute are written as the &#x27; entity, so the
        // expected text uses the same entity.
        QCOMPARE(lines.at(2),
                 u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src &#x27;none&#x27;; "
                 u"style-src &#x27;unsafe-inline&#x27;; base-uri &#x27;none&#x27;; form-action "
                 u"&#x27;none&#x27;\">"_s);
        QCOMPARE(lines.at(3), u"<title>Norvale \u2014 Saved Record Verify report</title>"_s);
        QVERIFY(lines.at(4).startsWith(u"<style>"_s));
        QCOMPARE(lines.last(), u"</main></body></html>"_s);
        const QString html = lines.join(u'\n');
        QVERIFY(!html.contains(u"<script"_s, Qt::CaseInsensitive));
        QVERIFY(!html.contains(u"<img"_s, Qt::CaseInsensitive));
        QVERIFY(!html.contains(u"http:"_s) && !html.contains(u"https:"_s));
    }

    void sections_in_order_with_every_row() {
        const QString html = render(full_report());
        const QStringList lines = html.split(u'\n');
        // Only lines opening with h1 or h2 are kept, giving the section order; moving, renaming or
        // dropping a section changes this list.
        const QStringList headings = lines.filter(QRegularExpression(u"^<h[12]>"_s));
        QCOMPARE(headings,
                 (QStringList{
                     u"<h1>Norvale \u2014 Verification report</h1>"_s, u"<h2>Report provenance</h2>"_s,
                     u"<h2>Summary counts</h2>"_s, u"<h2>What matched</h2>"_s, u"<h2>Missing files</h2>"_s,
                     u"<h2>Unexpected files</h2>"_s, u"<h2>Modified files</h2>"_s,
                     u"<h2>Unresolved or incomplete scan information</h2>"_s, u"<h2>Coverage evidence</h2>"_s,
                     u"<h2>Coverage exception details</h2>"_s, u"<h2>Scope / exclusions</h2>"_s,
                     u"<h2>What this result means</h2>"_s, u"<h2>What this result does not prove</h2>"_s}));
        // The result and its caveat lead; the caveat is repeated where missing files are read.
        const qsizetype h1 = lines.indexOf(u"<h1>Norvale \u2014 Verification report</h1>"_s);
        // The line right after the h1 must be the result and the line after that the warning.
        QCOMPARE(lines.at(h1 + 1), u"<p class=\"result\">Verification incomplete</p>"_s);
        QCOMPARE(lines.at(h1 + 2), u"<p class=\"warning\">"_s + WARNING + u"</p>"_s);
        // The last line of the missing-files section, just before the unexpected-files heading,
        // repeats the warning.
        QCOMPARE(html_lines_between(html, u"<h2>Missing files</h2>"_s, u"<h2>Unexpected files</h2>"_s).last(),
                 u"<p class=\"warning\">"_s + WARNING + u"</p>"_s);

        // html_table_rows finds the table by caption text and returns its rows, the header row
        // first.
        QCOMPARE(html_table_rows(html, u"Workflow and recorded references"_s),
                 (std::vector<QStringList>{
                     {u"Evidence"_s, u"Value"_s},
                     {u"Workflow"_s, u"Saved Record Verify"_s},
                     {u"Application version"_s, u"1.1.1"_s},
                     {u"Source Saved Record"_s, u"/records/spring.json"_s},
                     {u"Algorithm"_s, u"SHA-256"_s},
                     {u"Target folder"_s, u"/copies/Spring"_s},
                     {u"Report generated (UTC)"_s, u"2025-03-01T12:30:05+00:00"_s},
                     {u"Verification time"_s,
                      u"Not recorded in this result. Report generation time is not verification time."_s},
                     {u"Source-record fingerprint"_s, u"Not recorded in this result; the path identifies the "
                                                      u"selected record, not its later contents."_s}}));
        // The last four values, 1, 1, 1 and 2, are the sizes of full_report's missing, unexpected,
        // modified and scan-issue lists.
        QCOMPARE(html_table_rows(html, u"Recorded result counts"_s),
                 (std::vector<QStringList>{{u"Count"_s, u"Value"_s},
                                           {u"Expected files"_s, u"5"_s},
                                           {u"Actual files"_s, u"4"_s},
                                           {u"Matched files"_s, u"2"_s},
                                           {u"Missing files"_s, u"1"_s},
                                           {u"Unexpected files"_s, u"1"_s},
                                           {u"Modified files"_s, u"1"_s},
                                           {u"Scan issues"_s, u"2"_s}}));
        // With matched_files at 2 the section states the count; meaning_follows_the_result shows
        // the sentence used when it is 0.
        QVERIFY(html.contains(u"<p>2 file(s) matched between the saved record and scanned folder.</p>"_s));
        QCOMPARE(html_table_rows(html, u"Missing expected paths"_s),
                 (std::vector<QStringList>{{u"Path"_s}, {u"docs/a.txt"_s}}));
        QCOMPARE(html_table_rows(html, u"Unexpected paths"_s),
                 (std::vector<QStringList>{{u"Path"_s}, {u"new.txt"_s}}));
        QCOMPARE(html_table_rows(html, u"Recorded modifications"_s),
                 (std::vector<QStringList>{{u"Path"_s, u"Finding"_s},
                                           {u"big.bin"_s, u"Size changed (10 -> 12)."_s}}));
        QCOMPARE(html_table_rows(html, u"Scan issues"_s),
                 (std::vector<QStringList>{{u"Path"_s, u"Recorded issue"_s},
                                           {u"locked"_s, u"Permission denied"_s},
                                           {u"-"_s, u"Root listing ended early"_s}}));
        // The coverage evidence section must be exactly: summary, exceptions, a fixed note on what
        // exception counts mean, the workflow note, then the warning.
        QCOMPARE(
            html_lines_between(html, u"<h2>Coverage evidence</h2>"_s,
                               u"<h2>Coverage exception details</h2>"_s),
            (QStringList{u"<h2>Coverage evidence</h2>"_s, u"<p>Coverage summary: 4 files discovered.</p>"_s,
                         u"<p>Coverage exceptions: could not read 1.</p>"_s,
                         u"<p>Coverage exception counts represent recorded evidence entries, not unique-file "
                         u"counts or a partition of all files.</p>"_s,
                         u"<p>Verification scans the folder once.</p>"_s,
                         u"<p class=\"warning\">"_s + WARNING + u"</p>"_s}));
        QCOMPARE(html_table_rows(html, u"Recorded coverage exceptions"_s),
                 (std::vector<QStringList>{
                     {u"Category"_s, u"Path"_s, u"Reason"_s, u"Technical evidence"_s},
                     {u"Could not read"_s, u"locked"_s, u"Permission denied"_s, u"EACCES"_s}}));
        // The details note is the last line before the scope heading, so it follows the exception
        // table.
        QCOMPARE(html_lines_between(html, u"<h2>Coverage exception details</h2>"_s,
                                    u"<h2>Scope / exclusions</h2>"_s)
                     .last(),
                 u"<p>Showing every recorded exception.</p>"_s);
        // A report whose result is "Verification incomplete" and that lists scan issues gets the
        // incomplete meaning text.
        QVERIFY(
            html.contains(u"<h2>What this result means</h2>\n<p>Verification is incomplete because at least "
                          u"one file or folder could not be examined.</p>"_s));
        QVERIFY(html.contains(
            u"<ul><li>It does not confirm legal, regulatory, engineering, or professional "
            u"correctness.</li><li>It "
            u"does not confirm authorship, ownership, or source origin.</li><li>It does not evaluate hidden "
            u"context outside checked files and configured rules.</li></ul>"_s));
        // The page must end with the no-truncation statement followed directly by the closing
        // tags.
        QVERIFY(html.endsWith(
            u"<p>All recorded findings are included; no rows are truncated. This offline report "
            u"contains no scripts or remote assets.</p>\n</main></body></html>"_s));
    }

    // The details note is optional: left unset the exception-details section reads "None.", and
    // when set it reads the note's text.
    void empty_sections_read_none_data() {
        QTest::addColumn<std::optional<QString>>("details_note");
        QTest::addColumn<QString>("details_text");
        QTest::newRow("without a details note") << std::optional<QString>() << u"None."_s;
        QTest::newRow("with a details note")
            << std::optional<QString>(u"No exceptions were recorded."_s) << u"No exceptions were recorded."_s;
    }

    void empty_sections_read_none() {
        QFETCH(std::optional<QString>, details_note);
        QFETCH(QString, details_text);
        VerificationRecipientReport report = exact_match();
        report.coverage_details_note = details_note;
        const QString html = render(report);
        for (const QString& heading : {u"Missing files"_s, u"Unexpected files"_s, u"Modified files"_s,
                                       u"Unresolved or incomplete scan information"_s}) {
            // Each heading must be followed directly by one "None." paragraph and then the next
            // h2, so an empty list renders neither a table nor an empty table.
            QVERIFY2(html.contains(u"<h2>"_s + heading + u"</h2>\n<p>None.</p>\n<h2>"_s),
                     qPrintable(heading));
        }
        QVERIFY(!html.contains(u"<table><caption>Missing expected paths"_s));
        // exact_match sets no coverage warning, so no element may carry the warning class anywhere
        // in the page.
        QVERIFY(!html.contains(u"class=\"warning\""_s));
        QVERIFY(html.contains(u"<h2>Coverage exception details</h2>\n<p>"_s + details_text +
                              u"</p>\n<h2>Scope / exclusions</h2>"_s));
        // For "No changes found" with no findings the meaning states what a match covers: path,
        // size and recorded SHA-256.
        QVERIFY(
            html.contains(u"<h2>What this result means</h2>\n<p>Checked files matched the saved record for "
                          u"path identity, file size, and recorded SHA-256 values.</p>"_s));
        QVERIFY(html.contains(u"<p class=\"result\">No changes found</p>"_s));
    }

    // Three result lines, each with the meaning sentence it must produce; only the incomplete row
    // adds a scan issue.
    void meaning_follows_the_result_data() {
        QTest::addColumn<QString>("result_line");
        QTest::addColumn<bool>("scan_issue");
        QTest::addColumn<QString>("meaning");
        const QString differences =
            u"Differences were found between the saved record and scanned folder for at "
            u"least one checked file."_s;
        QTest::newRow("changes") << u"Changes found"_s << false << differences;
        QTest::newRow("match") << u"No changes found"_s << false
                               << u"Checked files matched the saved record for path identity, file size, and "
                                  u"recorded SHA-256 values."_s;
        QTest::newRow("incomplete")
            << u"Verification incomplete"_s << true
            << u"Verification is incomplete because at least one file or folder could "
               u"not be examined."_s;
    }

    void meaning_follows_the_result() {
        QFETCH(QString, result_line);
        QFETCH(bool, scan_issue);
        QFETCH(QString, meaning);
        VerificationRecipientReport report = exact_match();
        report.result_line = result_line;
        // Zeroing matched_files in every row checks that the matched section then reads "No files
        // matched the saved record." whatever the result line.
        report.matched_files = 0;
        if (scan_issue) {
            report.scan_issues = {{u"x"_s, u"unreadable"_s}};
        }
        const QString html = render(report);
        QVERIFY(html.contains(u"<h2>What this result means</h2>\n<p>"_s + meaning + u"</p>"_s));
        QVERIFY(html.contains(u"<p>No files matched the saved record.</p>"_s));
    }

    // The post-copy flag changes the workflow row's text and adds a disclaimer about the copy
    // process.
    void post_copy_flow_data() {
        QTest::addColumn<bool>("post_copy");
        QTest::addColumn<QString>("workflow");
        QTest::newRow("ordinary") << false << u"Saved Record Verify"_s;
        QTest::newRow("post-copy") << true << u"Saved Record Verify (post-copy destination)"_s;
    }

    void post_copy_flow() {
        QFETCH(bool, post_copy);
        QFETCH(QString, workflow);
        const QString html = render(exact_match(), post_copy);
        // Row 0 is the header, so row 1 is the workflow row.
        QCOMPARE(html_table_rows(html, u"Workflow and recorded references"_s).at(1),
                 (QStringList{u"Workflow"_s, workflow}));
        const QString copy_paragraph =
            u"<p>This result does not certify the copy process itself or prove who performed it.</p>\n"
            u"<p>All recorded findings are included;"_s;
        // The disclaimer must sit directly before the closing findings paragraph when the flag is
        // set, and appear nowhere otherwise.
        QCOMPARE(html.contains(copy_paragraph), post_copy);
    }

    // Puts markup, ampersands and both quote kinds in the result line, a missing path, a modified
    // path and each render argument.
    void variable_text_is_escaped() {
        VerificationRecipientReport report = full_report();
        report.result_line = u"<script>alert(1)</script>"_s;
        report.missing_files = {u"a&b/<img src=x onerror=alert(1)>.txt"_s};
        report.modified_files = {{u"it's \"quoted\".txt"_s, u"Size changed (1 -> 2)."_s}};
        const QString html =
            render_verification_html(report, u"1<2"_s, u"/r/<rec>.json"_s, u"/f/O'Neil & Co"_s);
        // No raw script or img tag may survive anywhere, even inside a table cell.
        QVERIFY(!html.contains(u"<script"_s));
        QVERIFY(!html.contains(u"<img"_s));
        // Expected escapes are &amp;, &lt;, &gt;, &quot; and &#x27;, as the following checks show
        // one by one.
        QVERIFY(html.contains(u"<p class=\"result\">&lt;script&gt;alert(1)&lt;/script&gt;</p>"_s));
        QVERIFY(html.contains(u"<td>a&amp;b/&lt;img src=x onerror=alert(1)&gt;.txt</td>"_s));
        QVERIFY(html.contains(u"<td>it&#x27;s &quot;quoted&quot;.txt</td>"_s));
        QVERIFY(html.contains(u"<td>/f/O&#x27;Neil &amp; Co</td>"_s));
        QVERIFY(html.contains(u"<td>1&lt;2</td>"_s));
        // The cell read back through the table reader is compared with the path as passed in, not
        // with its escaped form.
        QCOMPARE(html_table_rows(html, u"Workflow and recorded references"_s).at(3),
                 (QStringList{u"Source Saved Record"_s, u"/r/<rec>.json"_s}));
    }

    // Appends a CRLF and a non-ASCII character so any rewriting of line endings or encoding would
    // alter the bytes.
    void export_writes_the_text_exactly() {
        TempTree tree;
        tree.make_dir(u"verified"_s);
        const QString html = render(full_report()) + u"\r\n\u00E9"_s;
        const QString destination = tree.path(u"out/report.html"_s);
        QDir().mkpath(tree.path(u"out"_s));
        // false refuses to overwrite, and the last argument is the verified folder that the
        // destination must stay out of.
        export_verification_html(html, destination, false, tree.path(u"verified"_s));
        // The file must equal the UTF-8 encoding of the text exactly, byte for byte.
        QCOMPARE(tree.read_file(u"out/report.html"_s), html.toUtf8());
        // The folder must then hold report.html and nothing else, hidden entries included, so no
        // side file may be left behind.
        QCOMPARE(QDir(tree.path(u"out"_s)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"report.html"_s});
    }

    // {path} in a message stands for the full destination path and is replaced before comparing.
    void export_refusals_data() {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("message");
        QTest::newRow("verified folder itself")
            << u"verified"_s << u"Verification report destination cannot be the verified folder root path."_s;
        QTest::newRow("inside the verified folder")
            << u"verified/r.html"_s
            << u"Verification report destination cannot be inside the verified folder root path."_s;
        QTest::newRow("existing file")
            << u"old.html"_s
            << u"Verification report destination '{path}' already exists and overwrite "
               u"is disabled."_s;
        QTest::newRow("directory") << u"folder"_s
                                   << u"Verification report destination '{path}' is a directory."_s;
    }

    // The tree holds a verified folder, a plain folder and old.html, so each row runs into exactly
    // one refusal.
    void export_refusals() {
        QFETCH(QString, destination);
        QFETCH(QString, message);
        TempTree tree;
        tree.make_dir(u"verified"_s);
        tree.make_dir(u"folder"_s);
        tree.write_file(u"old.html"_s, "kept");
        const QString path = tree.path(destination);
        try {
            export_verification_html(u"<p>new</p>"_s, path, false, tree.path(u"verified"_s));
            // Reaching this line means the export returned normally instead of throwing
            // ReportValueError.
            QFAIL("the destination was accepted");
        } catch (const ReportValueError& error) {
            QCOMPARE(error.message(), QString(message).replace(u"{path}"_s, path));
        }
        // After every refusal old.html must keep its content and nothing may appear inside the
        // verified folder.
        QCOMPARE(tree.read_file(u"old.html"_s), QByteArray("kept"));
        QVERIFY(!tree.exists(u"verified/r.html"_s));
    }

    // With overwrite set the existing file is replaced; no verified-folder argument is given in
    // this call.
    void export_replaces_only_when_asked() {
        TempTree tree;
        tree.write_file(u"old.html"_s, "kept");
        export_verification_html(u"<p>new</p>"_s, tree.path(u"old.html"_s), true);
        QCOMPARE(tree.read_file(u"old.html"_s), QByteArray("<p>new</p>"));
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::VerificationHtmlReportTest)
#include "test_verification_html_report.moc"
