/*
 * Checks the total-file-count rules, the per-file size rules and the empty-file rule against small
 * in-memory inventories, comparing each rule's findings field by field with expected AuditIssue
 * values. Most tests call a rule's evaluate directly. Two tests run several rules through
 * run_audit to see how findings from different rules are ordered, and how the engine reacts when a
 * minimum size exceeds a maximum. Negative thresholds are shown to replace every per-file finding
 * with one configuration finding.
 */
#include "core/audit_engine.h"
#include "fixtures/audit_issue_text.h"
#include "fixtures/inventory_builder.h"
#include "rules/file_count_rules.h"
#include "rules/file_size_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Expected shape of the single finding a rule returns for a negative threshold: no path, FAIL
// severity, and fixed expected and actual texts, with only the rule id and message varying.
AuditIssue configuration(const QString& rule_id, const QString& message) {
    return AuditIssue{
        .issue_code = IssueCode::PROFILE_ERROR,
        .severity = Severity::FAIL,
        .relative_path = std::nullopt,
        .title = u"Invalid rule configuration"_s,
        .explanation = message,
        .expected = u"A valid rule configuration"_s,
        .actual = u"Invalid or ambiguous configuration"_s,
        .rule_id = rule_id,
    };
}

// Builds a folder plus file_count files, and indexes 0, 3, 6 and so on get false as the third
// argument. For example, file_count 4 gives f0, sub/.f1, f2 and sub/.f3. The "max 0 accepts empty
// package" row shows the folder is not counted, because package_of(0) still holds "sub".
ScanInventory package_of(int file_count) {
    test::InventoryBuilder builder;
    builder.folder(u"sub"_s);
    for (int i = 0; i < file_count; ++i) {
        // Hidden and non-regular files count like any other.
        builder.file(i % 2 ? u"sub/.f%1"_s.arg(i) : u"f%1"_s.arg(i), 1, i % 3 != 0);
    }
    return builder.build();
}

// Sizes sit on both sides of the thresholds used below. 5'000'000'000 lies beyond any 32-bit
// integer, so it checks that sizes stay qint64 all the way into the actual text.
ScanInventory sized_package() {
    return test::InventoryBuilder()
        .file(u"empty.txt"_s, 0)
        .file(u"docs/nine.bin"_s, 9)
        .file(u"ten.bin"_s, 10)
        .file(u"big/huge.iso"_s, 5'000'000'000)
        .build();
}

} // namespace

class TestCountAndSizeRules : public QObject {
    Q_OBJECT

private slots:
    void file_counts_data();
    void file_counts();
    void minimum_file_size();
    void maximum_file_size();
    void empty_files_independent_of_minimum();
    void negative_thresholds_are_configuration_errors();
    void engine_checks_size_thresholds_of_real_rules();
};

// Both count limits are inclusive: 4 files meet a minimum of 4 and a maximum of 4, while a minimum
// of 5 or a maximum of 3 is missed by one. A limit of 0 is valid, not a configuration error.
void TestCountAndSizeRules::file_counts_data() {
    QTest::addColumn<bool>("minimum");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("reported");

    QTest::newRow("min 0 accepts empty package") << true << qint64(0) << 0 << false;
    QTest::newRow("max 0 accepts empty package") << false << qint64(0) << 0 << false;
    QTest::newRow("max 0 reports one file") << false << qint64(0) << 1 << true;
    QTest::newRow("min met exactly") << true << qint64(4) << 4 << false;
    QTest::newRow("min missed by one") << true << qint64(5) << 4 << true;
    QTest::newRow("max met exactly") << false << qint64(4) << 4 << false;
    QTest::newRow("max exceeded by one") << false << qint64(3) << 4 << true;
}

void TestCountAndSizeRules::file_counts() {
    QFETCH(bool, minimum);
    QFETCH(qint64, limit);
    QFETCH(int, files);
    QFETCH(bool, reported);

    const ScanInventory inventory = package_of(files);
    std::vector<AuditIssue> expected;
    if (reported) {
        // A count finding has no path. Expected holds the limit and actual the real count, so a
        // limit of 5 with 4 files gives "5" and "4".
        expected.push_back(AuditIssue{
            .issue_code = minimum ? IssueCode::FILE_COUNT_BELOW_MIN : IssueCode::FILE_COUNT_ABOVE_MAX,
            .severity = Severity::FAIL,
            .relative_path = std::nullopt,
            .title = minimum ? u"Total file count below minimum"_s : u"Total file count above maximum"_s,
            .explanation = minimum ? u"The package contains fewer files than required."_s
                                   : u"The package contains more files than allowed."_s,
            .expected = QString::number(limit),
            .actual = QString::number(files),
            .rule_id = minimum ? u"min_total_file_count"_s : u"max_total_file_count"_s,
        });
    }
    if (minimum) {
        test::compare_issues(MinTotalFileCountRule(limit).evaluate(inventory), expected);
    } else {
        test::compare_issues(MaxTotalFileCountRule(limit).evaluate(inventory), expected);
    }
}

void TestCountAndSizeRules::minimum_file_size() {
    // Only files strictly below 10 bytes fail, so ten.bin at exactly 10 passes. The two findings
    // follow inventory order.
    const MinFileSizeRule rule(10);
    QCOMPARE(rule.rule_id(), u"min_file_size"_s);
    QCOMPARE(rule.min_size_bytes(), std::optional<qint64>(10));
    QCOMPARE(rule.max_size_bytes(), std::nullopt);
    const auto too_small = [](const QString& path, qint64 size) {
        return AuditIssue{
            .issue_code = IssueCode::FILE_TOO_SMALL,
            .severity = Severity::FAIL,
            .relative_path = path,
            .title = u"File below minimum size"_s,
            .explanation = u"File '%1' is smaller than the configured minimum size."_s.arg(path),
            .expected = u"10"_s,
            .actual = QString::number(size),
            .rule_id = u"min_file_size"_s,
        };
    };
    test::compare_issues(rule.evaluate(sized_package()),
                         {too_small(u"empty.txt"_s, 0), too_small(u"docs/nine.bin"_s, 9)});
}

void TestCountAndSizeRules::maximum_file_size() {
    // Only files strictly above 9 bytes fail, so nine.bin passes. Actual is the exact byte count
    // as decimal text, including the 5'000'000'000-byte file.
    const MaxFileSizeRule rule(9);
    QCOMPARE(rule.rule_id(), u"max_file_size"_s);
    QCOMPARE(rule.max_size_bytes(), std::optional<qint64>(9));
    const auto too_large = [](const QString& path, const QString& size) {
        return AuditIssue{
            .issue_code = IssueCode::FILE_TOO_LARGE,
            .severity = Severity::FAIL,
            .relative_path = path,
            .title = u"File above maximum size"_s,
            .explanation = u"File '%1' is larger than the configured maximum size."_s.arg(path),
            .expected = u"9"_s,
            .actual = size,
            .rule_id = u"max_file_size"_s,
        };
    };
    test::compare_issues(rule.evaluate(sized_package()),
                         {too_large(u"ten.bin"_s, u"10"_s), too_large(u"big/huge.iso"_s, u"5000000000"_s)});
}

void TestCountAndSizeRules::empty_files_independent_of_minimum() {
    const EmptyFileRule rule;
    QCOMPARE(rule.rule_id(), u"empty_file"_s);
    const AuditIssue empty{
        .issue_code = IssueCode::EMPTY_FILE,
        .severity = Severity::FAIL,
        .relative_path = u"empty.txt"_s,
        .title = u"Empty file detected"_s,
        .explanation = u"File 'empty.txt' is zero bytes."_s,
        .expected = u"File size > 0 bytes"_s,
        .actual = u"0"_s,
        .rule_id = u"empty_file"_s,
    };
    test::compare_issues(rule.evaluate(sized_package()), {empty});

    // Both rules report the empty file, each in its own words.
    const RuleList rules = {std::make_shared<EmptyFileRule>(), std::make_shared<MinFileSizeRule>(1)};
    QStringList codes;
    // Findings follow RuleList order, so EMPTY_FILE comes before FILE_TOO_SMALL. A minimum of 1
    // flags only the 0-byte file.
    for (const AuditIssue& issue : run_audit(sized_package(), rules).issues) {
        codes.append(to_string(issue.issue_code) + u' ' + issue.relative_path.value_or(QString()));
    }
    QCOMPARE(codes, (QStringList{u"EMPTY_FILE empty.txt"_s, u"FILE_TOO_SMALL empty.txt"_s}));
}

void TestCountAndSizeRules::negative_thresholds_are_configuration_errors() {
    const ScanInventory inventory = sized_package();
    // Each call yields only the configuration finding, even though sized_package holds files that
    // the size rules would otherwise judge.
    test::compare_issues(MinTotalFileCountRule(-1).evaluate(inventory),
                         {configuration(u"min_total_file_count"_s, u"Minimum file count must be >= 0."_s)});
    test::compare_issues(MaxTotalFileCountRule(-1).evaluate(inventory),
                         {configuration(u"max_total_file_count"_s, u"Maximum file count must be >= 0."_s)});
    test::compare_issues(MinFileSizeRule(-5).evaluate(inventory),
                         {configuration(u"min_file_size"_s, u"Minimum file size must be >= 0 bytes."_s)});
    test::compare_issues(MaxFileSizeRule(-5).evaluate(inventory),
                         {configuration(u"max_file_size"_s, u"Maximum file size must be >= 0 bytes."_s)});
}

void TestCountAndSizeRules::engine_checks_size_thresholds_of_real_rules() {
    const ScanInventory inventory =
        test::InventoryBuilder().file(u"a.bin"_s, 70).file(u"b.bin"_s, 30).build();
    // The minimum of 100 exceeds the maximum of 50, so no size can pass: 70 fails the maximum, and
    // both 70 and 30 fail the minimum. run_audit lists the rule findings first, in rule order,
    // then appends its own size_threshold_consistency finding whose actual text names both
    // thresholds.
    const RuleList rules = {std::make_shared<MaxFileSizeRule>(50), std::make_shared<MinFileSizeRule>(100)};
    const AuditResult result = run_audit(inventory, rules);
    QStringList seen;
    for (const AuditIssue& issue : result.issues) {
        seen.append(issue.rule_id + u':' + issue.actual.value_or(QString()));
    }
    QCOMPARE(seen, (QStringList{u"max_file_size:70"_s, u"min_file_size:70"_s, u"min_file_size:30"_s,
                                u"size_threshold_consistency:min=100, max=50"_s}));
}

} // namespace norvale

// Runs the slots without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(norvale::TestCountAndSizeRules)
#include "test_count_and_size_rules.moc"
