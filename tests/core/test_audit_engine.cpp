/*
 * Checks the audit engine's run_audit and build_audit_summary from the outside, feeding them
 * inventories from the test builder and small Rule subclasses whose behaviour is fixed in advance.
 * FixedRule hands back preset findings and may report minimum or maximum size thresholds, which
 * lets the tests provoke the engine's own size-threshold consistency finding. FailingRule throws
 * one of three kinds of exception, so the tests can see a rule failure turned into a single
 * finding, counted, and written to the diagnostics log. The remaining cases pin how findings are
 * ordered, how severities roll up into the summary's counts and overall result, and how rule ids
 * map to categories.
 */
#include "core/audit_engine.h"
#include "core/audit_summary.h"
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/diagnostics_testing.h"
#include "fixtures/inventory_builder.h"
#include "fixtures/scoped_env.h"
#include "support/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Builds a finding with a fixed title, an explanation taken from the path and no expected or
// actual values. The failing-rule test compares findings made here with the engine's output using
// ==, so the engine must pass them through unchanged.
AuditIssue finding(Severity severity, IssueCode code, const QString& path, const QString& rule_id) {
    return AuditIssue{
        .issue_code = code,
        .severity = severity,
        .relative_path = path,
        .title = u"Finding"_s,
        .explanation = u"Explanation of "_s + path,
        .expected = std::nullopt,
        .actual = std::nullopt,
        .rule_id = rule_id,
    };
}

// Returns fixed findings; optionally carries size thresholds like the size rules do.
class FixedRule final : public Rule {
public:
    // Both thresholds default to absent, so a rule built with only an id and findings takes no
    // part in the engine's size-threshold check.
    FixedRule(QString id, std::vector<AuditIssue> issues, std::optional<qint64> min = std::nullopt,
              std::optional<qint64> max = std::nullopt)
        : m_id(std::move(id))
        , m_issues(std::move(issues))
        , m_min(min)
        , m_max(max) {}

    QString rule_id() const override { return m_id; }
    // Ignores the inventory: the same findings come back whatever files were scanned.
    std::vector<AuditIssue> evaluate(const ScanInventory&) const override { return m_issues; }
    std::optional<qint64> min_size_bytes() const override { return m_min; }
    std::optional<qint64> max_size_bytes() const override { return m_max; }

private:
    QString m_id;
    std::vector<AuditIssue> m_issues;
    std::optional<qint64> m_min;
    std::optional<qint64> m_max;
};

// Chooses what FailingRule throws: the project's Error, a std::exception subclass, or a plain int.
enum class Failure { OwnError, StdError, NonStandard };

// Finds something for each file, then fails halfway through the inventory.
class FailingRule final : public Rule {
public:
    FailingRule(QString id, Failure failure)
        : m_id(std::move(id))
        , m_failure(failure) {}

    QString rule_id() const override { return m_id; }
    // Appends a finding for the first file and throws right after it, so the partial list is never
    // returned. With an empty inventory the loop never runs and the rule returns nothing without
    // throwing, so each test using it supplies at least one file.
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override {
        std::vector<AuditIssue> found;
        for (const FileRecord& file : inventory.files) {
            found.push_back(finding(Severity::FAIL, IssueCode::EMPTY_FILE, file.relative_path, m_id));
            if (found.size() == 1) {
                switch (m_failure) {
                case Failure::OwnError:
                    throw Error(u"settings unreadable"_s);
                case Failure::StdError:
                    throw std::runtime_error("index out of range");
                case Failure::NonStandard:
                    // Throws a value of no exception type; the test data expects the engine to
                    // report this as 'Unknown error.'.
                    throw 42;
                }
            }
        }
        return found;
    }

private:
    QString m_id;
    Failure m_failure;
};

// Makes a rule with no findings that only carries a threshold, so any issue in the result can come
// only from the engine itself.
RulePtr sized(const QString& id, std::optional<qint64> min, std::optional<qint64> max) {
    return std::make_shared<FixedRule>(id, std::vector<AuditIssue>{}, min, max);
}

} // namespace

class TestAuditEngine : public QObject {
    Q_OBJECT

private slots:
    void empty_folder_without_rules_passes();
    void size_threshold_consistency_data();
    void size_threshold_consistency();
    void size_conflict_is_sorted_among_rule_findings();
    void failing_rule_becomes_one_finding_data();
    void failing_rule_becomes_one_finding();
    void failing_rule_is_logged();
    void summary_outcome_data();
    void summary_outcome();
    void rule_categories_data();
    void rule_categories();
};

void TestAuditEngine::empty_folder_without_rules_passes() {
    const ScanInventory inventory = test::InventoryBuilder().build();
    const AuditResult result = run_audit(inventory, {});
    QVERIFY(result.issues.empty());
    QCOMPARE(result.rule_internal_error_count, 0);
    QCOMPARE(result.rules_evaluated_count, 0);

    const AuditSummary summary = build_audit_summary(inventory, result);
    QCOMPARE(summary.total_files_scanned, 0);
    // The scanned root counts as a folder even though the builder added none.
    QCOMPARE(summary.total_folders_scanned, 1);
    QCOMPARE(summary.total_issue_count, 0);
    QCOMPARE(summary.overall_result, OverallResult::PASS);
}

void TestAuditEngine::size_threshold_consistency_data() {
    QTest::addColumn<QList<qint64>>("minimums");
    QTest::addColumn<QList<qint64>>("maximums");
    QTest::addColumn<QString>("actual"); // empty: no conflict expected

    QTest::newRow("min above max") << QList<qint64>{100} << QList<qint64>{50} << u"min=100, max=50"_s;
    QTest::newRow("equal thresholds") << QList<qint64>{50} << QList<qint64>{50} << QString();
    // Several size rules may each give a threshold; a conflict appears only when the smallest
    // minimum exceeds the largest maximum. Here 60 is compared with 50 and conflicts, while the
    // next row compares 10 with 50 and does not.
    QTest::newRow("smallest min against largest max")
        << QList<qint64>{200, 60} << QList<qint64>{20, 50} << u"min=60, max=50"_s;
    QTest::newRow("one min below one max") << QList<qint64>{10, 100} << QList<qint64>{50, 5} << QString();
    QTest::newRow("only a minimum") << QList<qint64>{100} << QList<qint64>{} << QString();
    // A lone threshold, even a zero maximum, has nothing to be compared against, so no conflict
    // arises.
    QTest::newRow("only a maximum") << QList<qint64>{} << QList<qint64>{0} << QString();
    // Values past 32 bits must reach the 'actual' text without truncation.
    QTest::newRow("beyond 32 bits") << QList<qint64>{5'000'000'001} << QList<qint64>{5'000'000'000}
                                    << u"min=5000000001, max=5000000000"_s;
}

void TestAuditEngine::size_threshold_consistency() {
    QFETCH(QList<qint64>, minimums);
    QFETCH(QList<qint64>, maximums);
    QFETCH(QString, actual);

    RuleList rules;
    for (const qint64 min : minimums) {
        rules.push_back(sized(u"min_file_size"_s, min, std::nullopt));
    }
    // A rule without thresholds sits between the minimum and maximum rules, showing that
    // thresholds are gathered from every rule wherever it stands in the list.
    rules.push_back(std::make_shared<FixedRule>(u"other"_s, std::vector<AuditIssue>{}));
    for (const qint64 max : maximums) {
        rules.push_back(sized(u"max_file_size"_s, std::nullopt, max));
    }
    // The file's size of 70 plays no part: these rules return no findings, so the only possible
    // issue is the engine's conflict finding.
    const AuditResult result = run_audit(test::InventoryBuilder().file(u"a.bin"_s, 70).build(), rules);
    // The conflict check is not counted as an evaluated rule; the count equals the number of rules
    // passed in.
    QCOMPARE(result.rules_evaluated_count, static_cast<int>(rules.size()));
    QCOMPARE(result.rule_internal_error_count, 0);
    if (actual.isEmpty()) {
        QVERIFY(result.issues.empty());
        return;
    }
    QCOMPARE(result.issues.size(), std::size_t(1));
    const AuditIssue expected{
        .issue_code = IssueCode::PROFILE_ERROR,
        .severity = Severity::FAIL,
        .relative_path = std::nullopt,
        .title = u"Invalid size threshold configuration"_s,
        .explanation = u"Configured minimum file size is greater than configured maximum file size."_s,
        .expected = u"min_size_bytes <= max_size_bytes"_s,
        .actual = actual,
        .rule_id = u"size_threshold_consistency"_s,
    };
    // The conflict finding carries no path and names the smallest minimum and the largest maximum
    // in its actual text.
    QVERIFY(result.issues.front() == expected);
}

void TestAuditEngine::size_conflict_is_sorted_among_rule_findings() {
    const ScanInventory inventory = test::InventoryBuilder().build();
    const AuditIssue small =
        finding(Severity::FAIL, IssueCode::FILE_TOO_SMALL, u"b.bin"_s, u"min_file_size"_s);
    const AuditIssue large =
        finding(Severity::FAIL, IssueCode::FILE_TOO_LARGE, u"a.bin"_s, u"max_file_size"_s);
    const AuditIssue warning = finding(Severity::WARN, IssueCode::EMPTY_FILE, u"0.bin"_s, u"x"_s);
    const AuditIssue scan = finding(Severity::FAIL, IssueCode::SCAN_ERROR, u"c"_s, u"x"_s);
    // The rules are listed in an order unlike the expected result, so the check below exercises
    // the engine's ordering of findings rather than the order the rules ran in.
    const RuleList rules = {
        std::make_shared<FixedRule>(u"x"_s, std::vector<AuditIssue>{warning, scan}),
        std::make_shared<FixedRule>(u"min_file_size"_s, std::vector<AuditIssue>{small}, 100),
        std::make_shared<FixedRule>(u"max_file_size"_s, std::vector<AuditIssue>{large}, std::nullopt, 50),
    };
    const AuditResult result = run_audit(inventory, rules);
    QStringList order;
    for (const AuditIssue& issue : result.issues) {
        order.append(to_string(issue.issue_code));
    }
    // The engine's own finding still leaves both size rules' findings in place.
    QCOMPARE(order, (QStringList{u"FILE_TOO_LARGE"_s, u"FILE_TOO_SMALL"_s, u"PROFILE_ERROR"_s,
                                 u"SCAN_ERROR"_s, u"EMPTY_FILE"_s}));
    // The third finding is the engine's conflict finding, recognised by its fixed rule id rather
    // than by either size rule's id.
    QCOMPARE(result.issues.at(2).rule_id, u"size_threshold_consistency"_s);
}

void TestAuditEngine::failing_rule_becomes_one_finding_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("explanation");
    QTest::newRow("own error") << int(Failure::OwnError) << u"Rule 'broken' failed: settings unreadable"_s;
    QTest::newRow("standard exception")
        << int(Failure::StdError) << u"Rule 'broken' failed: index out of range"_s;
    QTest::newRow("non-standard throw")
        << int(Failure::NonStandard) << u"Rule 'broken' failed: Unknown error."_s;
}

void TestAuditEngine::failing_rule_becomes_one_finding() {
    QFETCH(int, failure);
    QFETCH(QString, explanation);

    // Three files give FailingRule something to fail on; it throws after the first.
    const ScanInventory inventory =
        test::InventoryBuilder().file(u"a.txt"_s).file(u"b.txt"_s).file(u"c.txt"_s).build();
    const AuditIssue before = finding(Severity::WARN, IssueCode::EMPTY_FILE, u"x"_s, u"first"_s);
    const AuditIssue after = finding(Severity::INFO, IssueCode::EMPTY_FILE, u"y"_s, u"last"_s);
    const RuleList rules = {
        std::make_shared<FixedRule>(u"first"_s, std::vector<AuditIssue>{before}),
        std::make_shared<FailingRule>(u"broken"_s, static_cast<Failure>(failure)),
        std::make_shared<FixedRule>(u"last"_s, std::vector<AuditIssue>{after}),
    };
    const AuditResult result = run_audit(inventory, rules);

    QCOMPARE(result.rule_internal_error_count, 1);
    QCOMPARE(result.rules_evaluated_count, 3);
    // Three issues, not four: the partial finding the broken rule built before throwing is
    // dropped, and one error finding takes its place.
    QCOMPARE(result.issues.size(), std::size_t(3));
    const AuditIssue expected{
        .issue_code = IssueCode::PROFILE_ERROR,
        .severity = Severity::FAIL,
        .relative_path = std::nullopt,
        .title = u"Rule execution error"_s,
        .explanation = explanation,
        .expected = u"A valid rule configuration"_s,
        .actual = u"Rule raised an exception"_s,
        .rule_id = u"broken"_s,
    };
    // The expected order follows severity, FAIL before WARN before INFO, not the order of the
    // rules.
    QVERIFY(result.issues.at(0) == expected);
    QVERIFY(result.issues.at(1) == before);
    QVERIFY(result.issues.at(2) == after);
    // A single internal rule error is enough to make the overall result FAIL.
    QCOMPARE(build_audit_summary(inventory, result).overall_result, OverallResult::FAIL);
}

void TestAuditEngine::failing_rule_is_logged() {
    QTemporaryDir diagnostics_dir;
    QVERIFY(diagnostics_dir.isValid());
    test::ScopedEnv env;
    // Points diagnostics at a throwaway folder; ScopedEnv restores the variable when it goes out
    // of scope, and the reset before initialising drops any state left by earlier tests.
    env.set("TOLVERN_DIAGNOSTICS_DIR", diagnostics_dir.path().toUtf8());
    reset_diagnostics_for_tests();
    initialize_diagnostics();

    // The id's leading blank and mixed case check that the logged category is derived after
    // trimming and case folding, giving 'sequence'.
    const RuleList rules = {std::make_shared<FailingRule>(u" Missing_Sequence"_s, Failure::StdError)};
    const AuditResult result = run_audit(test::InventoryBuilder().file(u"a.txt"_s).build(), rules);
    QCOMPARE(result.rule_internal_error_count, 1);

    QFile log(QDir(diagnostics_dir.path()).filePath(u"logs/selvane.log"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Resets diagnostics once the log has been read, so nothing later writes into this temporary
    // folder, which QTemporaryDir removes when it goes out of scope.
    reset_diagnostics_for_tests();
    QString line;
    // Keeps the last line carrying the event, should several be logged.
    for (const QString& candidate : text.split(u'\n')) {
        if (candidate.contains(u"event=audit_rule_exception"_s)) {
            line = candidate;
        }
    }
    QVERIFY2(!line.isEmpty(), qPrintable(text));
    for (const QString& part :
         {u"| INFO | selvane | Audit rule raised internal exception |"_s,
          u"error_code=CHECK_OPERATION_ERROR"_s, u"| rule_category=sequence |"_s,
          u"exception_class=std::runtime_error"_s, u"continued_after_rule_error=yes"_s}) {
        QVERIFY2(line.contains(part), qPrintable(line));
    }
}

void TestAuditEngine::summary_outcome_data() {
    QTest::addColumn<QStringList>("severities");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("display");

    QTest::newRow("nothing") << QStringList{} << u"PASS"_s << u"PASS"_s;
    QTest::newRow("only info") << QStringList{u"INFO"_s, u"INFO"_s} << u"PASS"_s << u"PASS"_s;
    QTest::newRow("one warn among info") << QStringList{u"INFO"_s, u"WARN"_s, u"INFO"_s, u"INFO"_s}
                                         << u"PASS_WITH_WARNINGS"_s << u"PASS WITH WARNINGS"_s;
    QTest::newRow("fail wins") << QStringList{u"WARN"_s, u"INFO"_s, u"FAIL"_s, u"WARN"_s} << u"FAIL"_s
                               << u"FAIL"_s;
}

void TestAuditEngine::summary_outcome() {
    QFETCH(QStringList, severities);
    QFETCH(QString, outcome);
    QFETCH(QString, display);

    AuditResult result;
    // Indexed by the Severity enum's integer value, which requires INFO, WARN and FAIL to map to 0
    // through 2.
    int counts[3] = {0, 0, 0};
    for (const QString& text : severities) {
        const auto severity = parse_severity(text);
        QVERIFY(severity);
        ++counts[static_cast<int>(*severity)];
        // The severity text serves as the path only so each finding carries one; the summary
        // counts by severity alone.
        result.issues.push_back(finding(*severity, IssueCode::EMPTY_FILE, text, u"r"_s));
    }
    const ScanInventory inventory =
        test::InventoryBuilder().folder(u"docs"_s).file(u"docs/a.txt"_s).file(u".hidden"_s, 0, false).build();
    const AuditSummary summary = build_audit_summary(inventory, result);
    QCOMPARE(summary.total_files_scanned, 2);
    QCOMPARE(summary.total_folders_scanned, 2);
    QCOMPARE(summary.info_issue_count, counts[static_cast<int>(Severity::INFO)]);
    QCOMPARE(summary.warn_issue_count, counts[static_cast<int>(Severity::WARN)]);
    QCOMPARE(summary.fail_issue_count, counts[static_cast<int>(Severity::FAIL)]);
    QCOMPARE(summary.total_issue_count, static_cast<int>(severities.size()));
    QCOMPARE(to_string(summary.overall_result), outcome);
    QCOMPARE(display_text(summary.overall_result), display);
    // Parsing the outcome string must give back the same enum value the summary produced.
    QCOMPARE(parse_overall_result(outcome), std::optional<OverallResult>(summary.overall_result));
}

void TestAuditEngine::rule_categories_data() {
    QTest::addColumn<QString>("rule_id");
    QTest::addColumn<QString>("category");
    QTest::newRow("required files") << u"required_files"_s << u"required_file"_s;
    QTest::newRow("required folders") << u"required_folders"_s << u"required_folder"_s;
    QTest::newRow("count") << u"min_total_file_count"_s << u"file_count"_s;
    QTest::newRow("extension") << u"required_extension_present"_s << u"extension"_s;
    QTest::newRow("size") << u"empty_file"_s << u"file_size"_s;
    QTest::newRow("filename") << u"filename_validation"_s << u"filename"_s;
    QTest::newRow("trimmed and folded") << u"  Missing_Sequence \t"_s << u"sequence"_s;
    QTest::newRow("duplicate") << u"DUPLICATE_CONTENT"_s << u"duplicate"_s;
    // The engine's own conflict check has no category of its own and falls to 'other'.
    QTest::newRow("engine's own check") << u"size_threshold_consistency"_s << u"other"_s;
    // 'required_file' lacks the final 's' and lands in 'other', so matching is on whole ids, not
    // prefixes.
    QTest::newRow("near miss") << u"required_file"_s << u"other"_s;
}

void TestAuditEngine::rule_categories() {
    QFETCH(QString, rule_id);
    QFETCH(QString, category);
    QCOMPARE(rule_category(rule_id), category);
}

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestAuditEngine)
#include "test_audit_engine.moc"
