// The PDF receipt must come through the tools a recipient's viewer is built on: every page rasterises
// with pdftoppm and the text, CJK package name included, reads back through pdftotext.
#include "poppler_tools.h"
#include "reports/pdf_receipt.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// CJK package name with spaces; it must read back through pdftotext exactly.
const QString PACKAGE_NAME = u"\u4EA4\u4ED8\u30D1\u30C3\u30B1\u30FC\u30B8 \uD55C\uAD6D \u6625"_s;

// Findings alternate, FAIL at even and WARN at odd indexes, so 12 findings give 6 of each, 15
// scanned files, and paths file-0 to file-11 under a non-ASCII folder.
PdfReceiptData receipt_with_cjk_package(int findings) {
    PdfReceiptInput input;
    input.package_root = u"/deliveries/"_s + PACKAGE_NAME;
    input.profile_name = u"Print delivery"_s;
    input.generated_utc = QDateTime(QDate(2025, 3, 1), QTime(12, 0, 0), QTimeZone::utc());
    std::vector<AuditIssue> issues;
    for (int i = 0; i < findings; ++i) {
        AuditIssue issue;
        issue.issue_code = IssueCode::FILE_TOO_LARGE;
        issue.severity = i % 2 ? Severity::WARN : Severity::FAIL;
        issue.relative_path = u"\u8CC7\u6599/file-%1.tif"_s.arg(i);
        issue.title = u"File is larger than allowed"_s;
        issue.explanation = u"The file exceeds the profile's size limit."_s;
        issue.rule_id = u"max_file_size"_s;
        issues.push_back(issue);
    }
    input.summary.total_files_scanned = findings + 3;
    input.summary.total_folders_scanned = 2;
    for (const AuditIssue& issue : issues) {
        input.summary.fail_issue_count += issue.severity == Severity::FAIL;
        input.summary.warn_issue_count += issue.severity == Severity::WARN;
    }
    input.summary.total_issue_count = findings;
    // overall_result is computed before the issues are moved into share_audit_issues.
    input.summary.overall_result = overall_result_of(issues);
    input.issues = share_audit_issues(std::move(issues));
    return build_pdf_receipt_data(input);
}

} // namespace

class PdfConsumersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A single missing tool skips the whole class.
        for (const QString& tool : {u"pdftoppm"_s, u"pdftotext"_s, u"pdfinfo"_s}) {
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                QSKIP("poppler-utils is not installed (scripts/setup installs it)");
            }
        }
    }

    void every_page_rasterises_and_the_text_reads_back() {
        const QByteArray pdf = build_pdf_receipt_bytes(receipt_with_cjk_package(12));
        const int pages = test::pdf_page_count(pdf);
        // Twelve findings must not fit on one page.
        QVERIFY(pages >= 2);

        // The images stay beside the test for a person to look at.
        const QString folder = QCoreApplication::applicationDirPath() + u"/receipt_pages"_s;
        // Old images are removed first, so the image count below matches this PDF and not a longer
        // earlier one.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        QTemporaryDir dir;
        const QString pdf_path = dir.filePath(u"receipt.pdf"_s);
        QFile file(pdf_path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        file.close();
        QProcess pdftoppm;
        // pdftoppm writes one page-N.png per page into the folder at 60 dots per inch; entryList
        // below sorts them by name.
        pdftoppm.start(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"60"_s, pdf_path, folder + u"/page"_s});
        QVERIFY(pdftoppm.waitForFinished(120000));
        // Any output on stderr, a warning included, fails the test.
        QVERIFY2(pdftoppm.exitCode() == 0 && pdftoppm.readAllStandardError().isEmpty(),
                 "pdftoppm reported a problem");

        const QStringList images = QDir(folder).entryList({u"page-*.png"_s}, QDir::Files, QDir::Name);
        QCOMPARE(images.size(), pages);
        for (const QString& name : images) {
            const QImage page(folder + u"/"_s + name);
            QVERIFY2(!page.isNull(), qPrintable(name));
            // US Letter at 60 dots per inch.
            QCOMPARE(page.size(), QSize(510, 660));
            // Samples every second pixel and counts those with gray below 128; more than 50 dark
            // samples mean the page is not blank.
            int dark = 0;
            for (int y = 0; y < page.height(); y += 2) {
                for (int x = 0; x < page.width(); x += 2) {
                    dark += qGray(page.pixel(x, y)) < 128;
                }
            }
            QVERIFY2(dark > 50, qPrintable(name + u" is blank"_s));
        }

        const QString text = test::pdf_flat_text(pdf);
        // The first 600 characters of the text go into the failure message.
        QVERIFY2(text.contains(u"Package "_s + PACKAGE_NAME), qPrintable(text.left(600)));
        // The path of the last finding, index 11, shows that the final finding reached the text.
        QVERIFY(text.contains(u"\u8CC7\u6599/file-11.tif"_s));
    }
};

} // namespace norvale

QTEST_MAIN(norvale::PdfConsumersTest)
#include "test_pdf_consumers.moc"
