// A large check's receipt details only its first findings; they must be exactly the first of the whole
// finding order, whatever order the findings arrive in.
#include "poppler_tools.h"
#include "reports/pdf_receipt.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QtTest>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Builds `count` findings from an mt19937 seeded per data row, so each row sees the same findings
// on every run. Only the first `codes` entries of all_codes are drawn from, so codes must be 1 to
// 4, and codes == 1 makes every finding share one code. Each title carries its index i, which
// records the arrival order, and the titles are what the test compares.
std::vector<AuditIssue> shuffled_findings(int count, int codes, unsigned seed) {
    const IssueCode all_codes[] = {IssueCode::FILE_TOO_LARGE, IssueCode::FORBIDDEN_EXTENSION,
                                   IssueCode::MISSING_REQUIRED_FILE, IssueCode::INVALID_FILENAME};
    std::mt19937 random(seed);
    std::vector<AuditIssue> issues;
    for (int i = 0; i < count; ++i) {
        AuditIssue issue;
        issue.issue_code = all_codes[random() % codes];
        issue.severity = Severity(random() % 3);
        // Paths differing only in case and equal paths leave the later keys and the arrival order to decide.
        const auto n = static_cast<unsigned>(random() % 40);
        issue.relative_path = (random() % 2 ? u"Dir/File-%1.txt"_s : u"dir/file-%1.txt"_s).arg(n);
        issue.rule_id = u"rule"_s;
        issue.title = u"Finding #%1"_s.arg(i);
        issue.explanation = u"Explanation %1."_s.arg(random() % 3);
        issues.push_back(issue);
    }
    return issues;
}

// Wraps the findings in a receipt input with a fixed package root, profile and UTC time. The
// severity tallies and the total are computed from the same list, so the summary the receipt is
// built with agrees with its findings.
PdfReceiptData receipt_of(const std::vector<AuditIssue>& issues) {
    PdfReceiptInput input;
    input.package_root = u"/deliveries/Spring"_s;
    input.profile_name = u"Print delivery"_s;
    input.generated_utc = QDateTime(QDate(2025, 3, 1), QTime(12, 0, 0), QTimeZone::utc());
    input.issues = share_audit_issues(issues);
    for (const AuditIssue& issue : issues) {
        // Each comparison yields a bool that adds 1 or 0, so exactly one of the three counters
        // grows per finding whose severity is INFO, WARN or FAIL.
        input.summary.info_issue_count += issue.severity == Severity::INFO;
        input.summary.warn_issue_count += issue.severity == Severity::WARN;
        input.summary.fail_issue_count += issue.severity == Severity::FAIL;
    }
    input.summary.total_issue_count = static_cast<int>(issues.size());
    input.summary.overall_result = overall_result_of(issues);
    return build_pdf_receipt_data(input);
}

} // namespace

class PdfReceiptOrderTest : public QObject {
    Q_OBJECT

private slots:
    void detailed_findings_are_the_first_in_finding_order_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("codes");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("one code, many ties") << 400 << 1 << 1u;
        QTest::newRow("mixed codes") << 400 << 4 << 2u;
        QTest::newRow("just over the limit") << 51 << 2 << 3u;
        QTest::newRow("under the limit") << 20 << 4 << 4u;
    }

    void detailed_findings_are_the_first_in_finding_order() {
        QFETCH(int, count);
        QFETCH(int, codes);
        QFETCH(unsigned, seed);
        const std::vector<AuditIssue> issues = shuffled_findings(count, codes, seed);
        std::vector<AuditIssue> expected = issues;
        // The reference list is the whole set put in finding order by sort_audit_issues, then cut
        // to the receipt's detail limit. In the 20-finding row the resize keeps all of them.
        sort_audit_issues(expected);
        expected.resize(std::min<std::size_t>(expected.size(), PDF_RECEIPT_MAX_DETAILED_FINDINGS));

        const QString text = test::pdf_flat_text(build_pdf_receipt_bytes(receipt_of(issues)));
        // Each detailed finding shows in the flattened PDF text as "N. [SEVERITY] Finding #i". The
        // first capture is the printed number and the second names the input finding it came from.
        static const QRegularExpression block(u"(\\d+)\\. \\[(?:FAIL|WARN|INFO)\\] (Finding #\\d+)"_s);
        QStringList shown;
        for (const QRegularExpressionMatch& match : block.globalMatch(text)) {
            // The numbers must run 1, 2, 3 and so on with no gap, so a skipped or repeated block
            // fails here before the lists are compared.
            QCOMPARE(match.captured(1).toInt(), shown.size() + 1);
            shown << match.captured(2);
        }
        QStringList wanted;
        for (const AuditIssue& issue : expected) {
            wanted << issue.title;
        }
        // Comparing whole lists checks both which findings are detailed and their order, and that
        // none appear beyond the limit.
        QCOMPARE(shown, wanted);
    }
};

} // namespace norvale

QTEST_MAIN(norvale::PdfReceiptOrderTest)
#include "test_pdf_receipt_order.moc"
