// A name holding a bidirectional control is shown with the control as a visible marker in every
// report that people read, and written exactly in the checksum list that tools read.
#include "poppler_tools.h"
#include "reports/check_html_report.h"
#include "reports/checksum_list.h"
#include "reports/comparison_csv.h"
#include "reports/comparison_html_report.h"
#include "reports/inventory_csv.h"
#include "reports/issues_csv.h"
#include "reports/pdf_receipt.h"
#include "reports/verification_csv.h"
#include "reports/verification_html_report.h"
#include "workflows/recipient_report.h"

#include <QTimeZone>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Shown as it stands, the override reverses what follows it: "docs/invoiceexe.png".
const QString NAME = u"docs/invoice\u202Egnp.exe"_s;
// The name as every human-readable report must show it: the override character replaced by the
// visible text "<U+202E>". The HTML rows expect this same text with its angle brackets escaped.
const QString MARKED = u"docs/invoice<U+202E>gnp.exe"_s;
// 64 characters, the length of a SHA-256 digest in hex. Only the name is under test, so the
// digest's content is never checked.
const QString DIGEST = QString(64, u'a');
// A fixed time with a time zone keeps each render the same from run to run.
const QDateTime GENERATED(QDate(2025, 3, 1), QTime(9, 30, 5), QTimeZone::utc());

// The data rows carry these values as plain ints, and report_text casts them back. Each value has
// its own case in the switch there.
enum Report {
    CheckHtml,
    VerificationHtml,
    ComparisonHtml,
    IssuesCsv,
    VerificationCsv,
    ComparisonCsv,
    InventoryCsv,
    PdfReceipt,
    Sha256ListExport,
};

// The name is placed both in the path field and inside the explanation sentence. The control
// therefore reaches each report through a path cell and through free text.
AuditIssue finding_at_name() {
    AuditIssue issue;
    issue.issue_code = IssueCode::FORBIDDEN_EXTENSION;
    issue.severity = Severity::FAIL;
    issue.relative_path = NAME;
    issue.title = u"Forbidden file type"_s;
    issue.explanation = u"File '"_s + NAME + u"' has a forbidden extension."_s;
    issue.expected = u"No .exe files"_s;
    issue.actual = u".exe"_s;
    issue.rule_id = u"forbidden_extensions"_s;
    return issue;
}

// The counts match the single FAIL finding, so the receipt and the check report show a consistent
// failed outcome.
AuditSummary one_failure() {
    AuditSummary summary;
    summary.total_files_scanned = 1;
    summary.total_folders_scanned = 2;
    summary.fail_issue_count = 1;
    summary.total_issue_count = 1;
    summary.overall_result = OverallResult::FAIL;
    return summary;
}

// One expected file that was not found; the name appears only as a missing path.
ManifestVerificationResult name_missing() {
    ManifestVerificationResult verification;
    verification.expected_file_count = 1;
    verification.missing_files = {NAME};
    return verification;
}

// The name is the one added file (size 3, DIGEST), so the comparison reports list it under
// additions.
ManifestComparisonResult name_added() {
    ManifestComparisonResult comparison;
    comparison.status = ComparisonStatus::CHANGED;
    comparison.new_total_files = 1;
    comparison.added_files = {{NAME, 3, DIGEST}};
    return comparison;
}

// A one-file record shared by the inventory CSV and the checksum list. The two outputs get the
// same name, yet only the checksum list may keep the raw control.
Sha256Manifest record_with_name() {
    Sha256Manifest manifest;
    manifest.package_name = u"Spring"_s;
    manifest.total_files = 1;
    manifest.files = {{NAME, 3, DIGEST}};
    return manifest;
}

// Builds the selected report around the same name and returns what a reader or tool would get. For
// the PDF this is the text pdftotext extracts, not the file's bytes.
QString report_text(int report) {
    switch (static_cast<Report>(report)) {
    case CheckHtml: {
        CheckHtmlReportData data;
        data.package_root = u"/deliveries/Spring"_s;
        data.profile_name = u"Print delivery"_s;
        data.profile_id = u"print-delivery"_s;
        data.summary = one_failure();
        data.issues = {finding_at_name()};
        return render_check_html(data, GENERATED, u"1.0.0"_s);
    }
    case VerificationHtml:
        return render_verification_html(build_verification_recipient_report(
                                            name_missing(), u"/copies/Spring"_s, u"/records/spring.json"_s),
                                        u"1.0.0"_s, u"/records/spring.json"_s, u"/copies/Spring"_s);
    case ComparisonHtml:
        return render_comparison_html(
            {name_added(), COMPARISON_MODE_SAVED_VERSIONS, u"Spring \u2014 /a"_s, u"Spring \u2014 /b"_s},
            GENERATED, u"1.0.0"_s);
    case IssuesCsv:
        return build_issues_csv_text({finding_at_name()});
    case VerificationCsv:
        return build_verification_csv_text(name_missing());
    case ComparisonCsv:
        return build_comparison_csv_text(name_added());
    case InventoryCsv:
        return build_manifest_inventory_csv_text(record_with_name());
    case PdfReceipt: {
        PdfReceiptInput input;
        input.package_root = u"/deliveries/Spring"_s;
        input.summary = one_failure();
        input.issues = share_audit_issues({finding_at_name()});
        input.profile_name = u"Print delivery"_s;
        input.generated_utc = GENERATED;
        // Flattening turns the receipt's layout spacing and line ends into single blanks before
        // the contains check.
        return test::pdf_flat_text(build_pdf_receipt_bytes(build_pdf_receipt_data(input)));
    }
    case Sha256ListExport:
        return build_manifest_sha256_text(record_with_name());
    }
    // Reached only by an int that is not a Report value.
    Q_UNREACHABLE();
    return {};
}

} // namespace

class BidiControlsInReportsTest : public QObject {
    Q_OBJECT

private slots:
    // Every row except the last expects the marker in place of the control. The last row, the
    // checksum list, must carry NAME unchanged.
    void names_show_their_controls_data() {
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("shown"); // how the name must appear
        const QString escaped_marker = u"docs/invoice&lt;U+202E&gt;gnp.exe"_s;
        QTest::newRow("check HTML") << int(CheckHtml) << escaped_marker;
        QTest::newRow("verification HTML") << int(VerificationHtml) << escaped_marker;
        QTest::newRow("comparison HTML") << int(ComparisonHtml) << escaped_marker;
        QTest::newRow("issues CSV") << int(IssuesCsv) << MARKED;
        QTest::newRow("verification CSV") << int(VerificationCsv) << MARKED;
        QTest::newRow("comparison CSV") << int(ComparisonCsv) << MARKED;
        QTest::newRow("inventory CSV") << int(InventoryCsv) << MARKED;
        QTest::newRow("PDF receipt") << int(PdfReceipt) << MARKED;
        // Tools must find the file by the name it really has.
        QTest::newRow("checksum list") << int(Sha256ListExport) << NAME;
    }
    // Checks two things: the expected form is present, and no raw U+202E remains anywhere in the
    // output. The second check is skipped only for the checksum list, whose expected form contains
    // the control.
    void names_show_their_controls() {
        QFETCH(int, report);
        QFETCH(QString, shown);
        const QString text = report_text(report);
        // On failure the whole report text is printed, so the form actually written can be seen.
        QVERIFY2(text.contains(shown), qPrintable(text));
        if (shown != NAME) {
            QVERIFY2(!text.contains(QChar(0x202E)), qPrintable(text));
        }
    }
};

} // namespace norvale

QTEST_MAIN(norvale::BidiControlsInReportsTest)
#include "test_bidi_controls_in_reports.moc"
