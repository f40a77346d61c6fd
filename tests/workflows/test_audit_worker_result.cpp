/*
 * Checks three audit worker result helpers against fixed expectations. Merging new findings into
 * an already sorted list must give exactly what sorting the combined list gives. Enabled check
 * labels must come out in one set order, whatever order the rules were filled in. A scanner issue
 * must turn into a failing audit finding. The merge test is data driven, and each row seeds its
 * own random engine from its sizes, so the generated findings repeat between runs.
 */
#include "fixtures/audit_issue_text.h"
#include "workflows/audit_worker_result.h"

#include <QTest>

#include <random>

using namespace Qt::StringLiterals;

namespace norvale {

class TestAuditWorkerResult : public QObject {
    Q_OBJECT

private slots:
    void merging_equals_a_stable_sort_data();
    void merging_equals_a_stable_sort();
    void enabled_check_labels_follow_the_fixed_order();
    void scan_issue_becomes_a_scanner_failure();
};

// Rows cover an empty addition, an empty starting list, both lopsided sizes and equal sizes, so
// the merge is tried where one side runs out at once.
void TestAuditWorkerResult::merging_equals_a_stable_sort_data() {
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("added");
    QTest::newRow("nothing added") << 40 << 0;
    QTest::newRow("into nothing") << 0 << 25;
    QTest::newRow("few into many") << 500 << 3;
    QTest::newRow("many into few") << 4 << 300;
    QTest::newRow("alike") << 300 << 300;
}

void TestAuditWorkerResult::merging_equals_a_stable_sort() {
    QFETCH(int, existing);
    QFETCH(int, added);
    // Few distinct values, so that many findings tie: every text is in the order, folded, so tied
    // findings can differ only in case, which is what shows a stability fault.
    std::mt19937 random(static_cast<unsigned>(existing * 1000 + added));
    // Every call draws from the one engine, so the findings depend on call order; for example the
    // row 500/3 seeds 500003, builds 500 existing findings, then 3 added ones.
    const auto make = [&] {
        const Severity severities[] = {Severity::FAIL, Severity::WARN, Severity::INFO};
        const IssueCode codes[] = {IssueCode::SCAN_ERROR, IssueCode::DUPLICATE_CONTENT,
                                   IssueCode::EMPTY_FILE};
        // The last two paths set a character outside the Basic Multilingual Plane against U+FFFD,
        // a pair whose UTF-16 unit order and code point order disagree.
        const QString paths[] = {u"a"_s, u"A"_s, u"b/\U0001F600"_s, u"b/\uFFFD"_s};
        AuditIssue issue;
        issue.severity = severities[random() % 3];
        issue.issue_code = codes[random() % 3];
        // Four draws in five set a path; the rest keep relative_path at its default, so findings
        // without a path are mixed in too.
        if (random() % 5 != 0) {
            issue.relative_path = paths[random() % 4];
        }
        issue.title = random() % 2 ? u"T"_s : u"t"_s;
        issue.explanation = random() % 2 ? u"Why"_s : u"WHY"_s;
        issue.expected = random() % 2 ? u"e"_s : u"E"_s;
        issue.rule_id = random() % 2 ? u"scanner"_s : u"duplicate_content"_s;
        return issue;
    };
    std::vector<AuditIssue> sorted;
    std::vector<AuditIssue> extra;
    for (int i = 0; i < existing; ++i) {
        sorted.push_back(make());
    }
    for (int i = 0; i < added; ++i) {
        extra.push_back(make());
    }
    // The existing side must already be in finding order before the merge.
    sort_audit_issues(sorted);

    // The reference places existing findings ahead of the added ones before sorting, so among tied
    // findings the merge must keep existing first and the added ones in their given order.
    std::vector<AuditIssue> expected = sorted;
    expected.insert(expected.end(), extra.begin(), extra.end());
    sort_audit_issues(expected);

    merge_into_finding_order(sorted, extra);
    test::compare_issues(sorted, expected);
}

void TestAuditWorkerResult::enabled_check_labels_follow_the_fixed_order() {
    ProfileRules rules;
    QVERIFY(enabled_check_labels(rules).isEmpty());
    rules.duplicate_content = DuplicateContentProfileRule{};
    rules.required_files = RequiredPathsProfileRule{};
    // Rules set with enabled false are left out: neither required folders nor empty file appears
    // in the expected labels.
    RequiredPathsProfileRule disabled;
    disabled.enabled = false;
    rules.required_folders = disabled;
    rules.max_file_size = FileSizeProfileRule{};
    rules.min_total_file_count = CountProfileRule{};
    rules.sequence_validation = SequenceValidationProfileRule{};
    rules.empty_file = EmptyFileProfileRule{.enabled = false};
    rules.forbidden_extensions = ExtensionsProfileRule{};
    // Duplicate content is assigned first yet listed last, so the label order is fixed by
    // enabled_check_labels, not by assignment.
    QCOMPARE(enabled_check_labels(rules),
             (QStringList{u"Required files"_s, u"Minimum file count"_s, u"Forbidden extensions"_s,
                          u"Maximum file size"_s, u"Numbered sequence"_s, u"Duplicate content"_s}));
}

void TestAuditWorkerResult::scan_issue_becomes_a_scanner_failure() {
    ScanIssue issue;
    issue.message = u"Skipping directory link/reparse point: loop"_s;
    issue.reason = ScanIssueReason::DIRECTORY_LINK_REPARSE_SKIPPED;
    const AuditIssue expected{
        .issue_code = IssueCode::SCAN_ERROR,
        .severity = Severity::FAIL,
        .relative_path = std::nullopt,
        .title = u"Scan error"_s,
        .explanation = u"Skipping directory link/reparse point: loop"_s,
        .expected = u"Readable package tree under selected folder"_s,
        .actual = u"Scanner reported an access or traversal problem"_s,
        .rule_id = u"scanner"_s,
    };
    // The scanner message becomes the explanation, and a missing path stays unset.
    QCOMPARE(scan_issue_finding(issue), expected);
    issue.relative_path = u"loop"_s;
    QCOMPARE(scan_issue_finding(issue).relative_path, std::optional<QString>(u"loop"_s));
}

} // namespace norvale

QTEST_APPLESS_MAIN(norvale::TestAuditWorkerResult)
#include "test_audit_worker_result.moc"
