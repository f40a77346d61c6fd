// Every HTML report must open in a real browser exactly as a recipient would open it: offline, without
// a single network request and without a console message (a blocked resource or a policy the browser
// does not accept shows up there). Headless Chromium stands in for the recipient's browser.
#include "core/audit_summary.h"
#include "reports/check_html_report.h"
#include "reports/comparison_html_report.h"
#include "reports/verification_html_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Fixed binary location: initTestCase skips every test when nothing executable is here, and there
// is no search of PATH.
const QString CHROMIUM = u"/usr/bin/chromium"_s;
// Fixed UTC generation time handed to render_check_html and render_comparison_html, so both
// renderers get the same timestamp on every run.
const QDateTime GENERATED(QDate(2025, 3, 1), QTime(9, 30, 5), QTimeZone::utc());
// Markup in recorded names must stay text; if it ever became markup, the browser would try to fetch it.
const QString HOSTILE = u"<img src=\"http://127.0.0.1:9/leak.png\">"_s;

// Check report with one FAIL and one WARN issue; the summary counts are set by hand to match those
// two issues, while overall_result comes from overall_result_of.
CheckHtmlReportData check_report() {
    AuditIssue missing;
    missing.issue_code = IssueCode::MISSING_REQUIRED_FILE;
    missing.severity = Severity::FAIL;
    // The path mixes non-ASCII characters, a space and the HOSTILE markup, so the escaping of all
    // three reaches the page.
    missing.relative_path = u"docs/\u8CC7\u6599 "_s + HOSTILE + u".txt"_s;
    missing.rule_id = u"required_files"_s;
    missing.title = u"Missing required file"_s;
    missing.explanation = u"The profile requires this file."_s;
    missing.expected = u"present"_s;
    // Copy of the first issue, so code, rule, explanation and expected value are shared and only
    // severity, path and title differ.
    AuditIssue warning = missing;
    warning.severity = Severity::WARN;
    // A path segment of 120 unbroken 'x' characters, which no word wrap can split at a space.
    warning.relative_path = u"a/very/long/path/"_s + QString(120, u'x') + u".tif"_s;
    warning.title = u"File is larger than expected"_s;

    CheckHtmlReportData data;
    // The root name holds an ampersand and non-ASCII characters, both of which the HTML renderer
    // has to escape or encode.
    data.package_root = u"/deliveries/\u4EA4\u4ED8 Spring & Co"_s;
    data.profile_name = u"Print delivery"_s;
    data.profile_id = u"print-delivery"_s;
    data.issues = {missing, warning};
    data.summary.total_files_scanned = 12;
    data.summary.total_folders_scanned = 3;
    data.summary.fail_issue_count = 1;
    data.summary.warn_issue_count = 1;
    data.summary.total_issue_count = 2;
    data.summary.overall_result = overall_result_of(data.issues);
    data.enabled_checks = {u"Required files"_s, u"Maximum file size"_s};
    return data;
}

// Verification report with consistent counts: 3 expected and 3 actual files, 1 matched, and one
// each of missing, unexpected and modified; the missing name carries HOSTILE.
VerificationRecipientReport verification_report() {
    VerificationRecipientReport report;
    report.result_line = u"Changes found"_s;
    report.folder_reference = u"/copies/Spring"_s;
    report.saved_record_reference = u"/records/spring.json"_s;
    report.generated_at_utc = u"2025-03-01T09:30:05+00:00"_s;
    report.expected_files = 3;
    report.actual_files = 3;
    report.matched_files = 1;
    report.missing_files = {u"\u8CC7\u6599/"_s + HOSTILE};
    report.unexpected_files = {u"extra.txt"_s};
    // Each modified entry pairs a path with a readable description of the change.
    report.modified_files = {{u"big.bin"_s, u"Size changed (10 -> 12)."_s}};
    report.coverage_summary = u"Coverage summary: 3 files discovered."_s;
    report.coverage_exceptions = u"Coverage exceptions: none."_s;
    return report;
}

// Comparison of two live folders with status CHANGED: one added, one removed and one unchanged
// file, all sharing a 64-character digest, the length of a hex SHA-256.
ComparisonHtmlReportData comparison_report() {
    const QString digest = QString(64, u'a');
    ManifestComparisonResult result;
    result.status = ComparisonStatus::CHANGED;
    result.old_total_files = 2;
    result.new_total_files = 2;
    result.added_files = {{u"new "_s + HOSTILE, 3, digest}};
    result.removed_files = {{u"\u65E7.txt"_s, 4, digest}};
    result.unchanged_files = {{u"same.txt"_s, 1, digest}};
    CoverageLedgerInput input;
    input.workflow_context = u"live_compare"_s;
    input.source_context = u"live_compare"_s;
    // One unreadable directory entry, so the ledger passed to the renderer is not empty.
    input.entries = {CoverageEntry{CoverageCategory::COULD_NOT_READ, u"locked"_s, u"PERMISSION_DENIED"_s,
                                   u"Permission denied"_s, u"live_compare"_s, u"live_compare:folder_b"_s,
                                   CoverageItemType::DIRECTORY}};
    // Aggregate order: comparison result, mode, the two folder labels, then the ledger built from
    // the moved input.
    return {result, COMPARISON_MODE_LIVE_FOLDERS, u"Spring \u2014 /a/Spring"_s, u"Spring \u2014 /b/Spring"_s,
            CoverageLedger::build(std::move(input))};
}

// A page that does what a report must never do: proves the watch below sees requests and messages.
const QString CANARY =
    u"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>canary</title></head><body>"
    u"<p>canary</p><img src=\"http://127.0.0.1:9/canary.png\"><script>console.error('canary')"
    u"</script></body></html>"_s;

// Outcome of one headless run; an empty failure means Chromium exited normally and its network log
// was read and parsed.
struct BrowserVisit {
    QStringList requests;      // URLs the page asked the network stack for
    QStringList console_lines; // console messages the browser logged
    QString screenshot;        // path of the PNG
    QString failure;           // why the visit itself did not work
};

// Requests made for the page: the browser's own housekeeping (update checks and the like) carries no
// initiating origin, a document's requests carry its origin (opaque, "null", for a file).
QStringList page_requests(const QString& net_log_path, QString& failure) {
    // Every failure here is reported through the failure out-parameter together with an empty
    // list.
    QFile file(net_log_path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = u"no network log was written"_s;
        return {};
    }
    QJsonParseError error;
    const QJsonObject log = QJsonDocument::fromJson(file.readAll(), &error).object();
    if (error.error != QJsonParseError::NoError) {
        failure = u"the network log is not JSON: "_s + error.errorString();
        return {};
    }
    // Event types in the net log are numbers; the number for URL_REQUEST_START_JOB is read from
    // the log's own constants table, and -1 means the table lacks it.
    const int start_job = log.value(u"constants"_s)
                              .toObject()
                              .value(u"logEventTypes"_s)
                              .toObject()
                              .value(u"URL_REQUEST_START_JOB"_s)
                              .toInt(-1);
    if (start_job < 0) {
        failure = u"the network log names no request events"_s;
        return {};
    }
    QStringList requests;
    // Missing or non-array events give an empty array, so a log with no events yields no requests
    // and no failure.
    for (const QJsonValue& value : log.value(u"events"_s).toArray()) {
        const QJsonObject event = value.toObject();
        if (event.value(u"type"_s).toInt() != start_job) {
            continue;
        }
        const QJsonObject params = event.value(u"params"_s).toObject();
        if (!params.contains(u"url"_s)) {
            continue; // the end of a job
        }
        // A request counts as the page's when its initiator is a real origin, "null" included, or
        // when the isolation key names a file URL; an image requested by a local report, for
        // example, has initiator "null".
        const bool from_page = params.value(u"initiator"_s).toString() != u"not an origin"_s ||
                               params.value(u"network_isolation_key"_s).toString().contains(u"file://"_s);
        if (from_page) {
            requests << params.value(u"url"_s).toString();
        }
    }
    return requests;
}

// Runs Chromium once on the file URL with a fresh profile in a temporary directory that also holds
// the net log. That directory is removed on return, after the log has been read, while the
// screenshot path lies outside it.
BrowserVisit visit(const QString& html_path, const QString& screenshot) {
    BrowserVisit result;
    QTemporaryDir profile;
    const QString net_log = profile.filePath(u"net-log.json"_s);
    QProcess chromium;
    chromium.setProgram(CHROMIUM);
    // Logging to stderr at verbosity 0 puts console messages into the captured stderr,
    // --log-net-log records every request, and the window width fixes the 1280-pixel screenshot
    // width the test compares.
    chromium.setArguments({u"--headless"_s, u"--no-sandbox"_s, u"--disable-gpu"_s,
                           u"--disable-dev-shm-usage"_s,
                           u"--user-data-dir="_s + profile.filePath(u"profile"_s), u"--no-first-run"_s,
                           u"--disable-background-networking"_s, u"--disable-component-update"_s,
                           u"--disable-extensions"_s, u"--disable-sync"_s, u"--enable-logging=stderr"_s,
                           u"--v=0"_s, u"--log-net-log="_s + net_log, u"--window-size=1280,1600"_s,
                           u"--screenshot="_s + screenshot, QUrl::fromLocalFile(html_path).toString()});
    chromium.start();
    // Waits at most 120 seconds; a timeout, a crash or a non-zero exit code each become a failure
    // carrying the last 2000 bytes of stderr, and kill ends a process still running after the
    // timeout.
    if (!chromium.waitForFinished(120000) || chromium.exitStatus() != QProcess::NormalExit ||
        chromium.exitCode() != 0) {
        chromium.kill();
        result.failure =
            u"chromium did not finish: "_s + QString::fromUtf8(chromium.readAllStandardError().right(2000));
        return result;
    }
    // Matches whole stderr lines whose bracketed log prefix contains :CONSOLE; MultilineOption
    // makes ^ and $ match at each line, and static compiles the pattern once.
    static const QRegularExpression console_line(u"^\\[[^\\]]*:CONSOLE[^\\]]*\\].*$"_s,
                                                 QRegularExpression::MultilineOption);
    const QString log = QString::fromUtf8(chromium.readAllStandardError());
    for (const QRegularExpressionMatch& match : console_line.globalMatch(log)) {
        result.console_lines << match.captured(0);
    }
    // A process that exited normally can still fail here when the net log is missing, is not JSON,
    // or names no request event type.
    result.requests = page_requests(net_log, result.failure);
    result.screenshot = screenshot;
    return result;
}

// Where the screenshots stay for a person to look at.
QString screenshot_folder() {
    // The folder sits beside the test binary; mkpath creates it when it is missing and does
    // nothing when it exists.
    const QString folder = QCoreApplication::applicationDirPath() + u"/report_screenshots"_s;
    QDir().mkpath(folder);
    return folder;
}

} // namespace

class HtmlConsumersTest : public QObject {
    Q_OBJECT

private slots:
    // Skipping here skips every test function of the class.
    void initTestCase() {
        if (!QFileInfo(CHROMIUM).isExecutable()) {
            QSKIP("chromium is not installed (scripts/setup installs it)");
        }
    }

    // The three report rows must produce no requests and no console lines, while the canary row
    // must produce both, which shows that an empty result does not come from a watch that sees
    // nothing.
    void opens_offline_without_messages_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("clean");
        QTest::newRow("check report") << render_check_html(check_report(), GENERATED) << true;
        // The verification renderer also receives a version string, the record path and a folder
        // path that carries HOSTILE.
        QTest::newRow("verification report")
            << render_verification_html(verification_report(), u"1.1.1"_s, u"/records/spring.json"_s,
                                        u"/copies/\u4EA4\u4ED8 "_s + HOSTILE, true)
            << true;
        QTest::newRow("comparison report") << render_comparison_html(comparison_report(), GENERATED) << true;
        QTest::newRow("canary") << CANARY << false;
    }

    void opens_offline_without_messages() {
        QFETCH(QString, html);
        QFETCH(bool, clean);
        QTemporaryDir dir;
        // The data tag names both files: "check report" becomes check_report.html in the temporary
        // directory and check_report.png in the screenshot folder.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        const QString path = dir.filePath(name + u".html"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(html.toUtf8());
        file.close();

        const BrowserVisit result = visit(path, screenshot_folder() + u"/"_s + name + u".png"_s);
        // Checked before either branch, so a failed run never passes as a canary or as a page
        // without findings.
        QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
        // Canary: both its image request to the loopback address and its console.error line must
        // be seen; this branch skips the screenshot checks.
        if (!clean) {
            QVERIFY2(result.requests.contains(u"http://127.0.0.1:9/canary.png"_s),
                     qPrintable(result.requests.join(u'\n')));
            QVERIFY2(!result.console_lines.filter(u"canary"_s).isEmpty(), "the console message was not seen");
            return;
        }
        // Any request or console line is printed in the failure message, one per line.
        QVERIFY2(result.requests.isEmpty(), qPrintable(result.requests.join(u'\n')));
        QVERIFY2(result.console_lines.isEmpty(), qPrintable(result.console_lines.join(u'\n')));

        // The page was drawn: the report's background and dark text are both on the screenshot.
        const QImage shot(result.screenshot);
        QVERIFY2(!shot.isNull(), qPrintable(result.screenshot));
        // Must equal the width given by --window-size.
        QCOMPARE(shot.width(), 1280);
        // Samples every fourth pixel in each direction, 320 by 400 samples for a 1280 by 1600
        // shot, and counts those with gray below 96; more than 100 dark samples are required.
        int dark = 0;
        for (int y = 0; y < shot.height(); y += 4) {
            for (int x = 0; x < shot.width(); x += 4) {
                dark += qGray(shot.pixel(x, y)) < 96;
            }
        }
        QVERIFY2(dark > 100, "no text was drawn");
    }
};

} // namespace norvale

// Runs the class under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(norvale::HtmlConsumersTest)
#include "test_html_consumers.moc"
