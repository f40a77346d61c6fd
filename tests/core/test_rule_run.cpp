/*
 * Tests that sort_audit_issues and run_audit produce findings in the finding order.
 * reference_order defines that order as a stable sort on sort keys. The first test feeds
 * pre-sorted runs, case and non-ASCII ties, and single-element runs, and compares the merged
 * result to the reference. The second runs five rules, one of which throws, over a 5000-file
 * inventory. It compares the result with findings gathered by calling each rule directly in list
 * order, with the failure replaced by its PROFILE_ERROR finding.
 */
#include "core/audit_engine.h"
#include "core/inventory_view.h"

#include "../fixtures/inventory_builder.h"

#include <QTest>

#include <algorithm>
#include <stdexcept>

// Lets a whole vector of issues travel as one QTest data column.
Q_DECLARE_METATYPE(std::vector<norvale::AuditIssue>)

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Every finding made here has rule id r, so keys differ only in severity, code, path and title.
AuditIssue issue(Severity severity, IssueCode code, std::optional<QString> path,
                 const QString& title = u"T"_s) {
    return AuditIssue{
        .issue_code = code,
        .severity = severity,
        .relative_path = std::move(path),
        .title = title,
        .explanation = u"E"_s,
        .expected = std::nullopt,
        .actual = std::nullopt,
        .rule_id = u"r"_s,
    };
}

// The finding order as defined: a stable sort on the folded sort keys.
std::vector<AuditIssue> reference_order(const std::vector<AuditIssue>& issues) {
    // Each key is paired with its input index, and stable_sort compares keys only, so findings
    // with equal keys stay in input order.
    std::vector<std::pair<AuditIssueSortKey, std::size_t>> keys;
    for (std::size_t i = 0; i < issues.size(); ++i) {
        keys.emplace_back(issues[i].sort_key(), i);
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AuditIssue> sorted;
    for (const auto& key : keys) {
        sorted.push_back(issues[key.second]);
    }
    return sorted;
}

// One finding for every file whose extension is `extension`, through the shared view when given one.
class ExtensionMarkRule final : public Rule {
public:
    ExtensionMarkRule(QString id, QString extension)
        : m_id(std::move(id))
        , m_extension(std::move(extension)) {}
    QString rule_id() const override { return m_id; }
    // Builds its own view and defers to evaluate_with, so both entry points give the same
    // findings.
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override {
        const InventoryView view(inventory);
        return evaluate_with(view);
    }
    // group_of_file maps each file index to an index into extensions. The match is exact QString
    // equality, so .txt and .TXT fall to different rules, and a null QString compares equal to an
    // empty one in Qt.
    std::vector<AuditIssue> evaluate_with(const InventoryView& view) const override {
        const auto& groups = view.extension_groups();
        std::vector<AuditIssue> found;
        for (std::size_t i = 0; i < view.inventory().files.size(); ++i) {
            if (groups.extensions[static_cast<std::size_t>(groups.group_of_file[i])] == m_extension) {
                AuditIssue mark = issue(Severity::WARN, IssueCode::FORBIDDEN_EXTENSION,
                                        view.inventory().files[i].relative_path);
                // Each finding carries the id of the rule that made it, and the rule id is part of
                // the sort key.
                mark.rule_id = m_id;
                found.push_back(std::move(mark));
            }
        }
        return found;
    }

private:
    QString m_id;
    QString m_extension;
};

// Its evaluate always throws, and the test expects run_audit to turn that into one PROFILE_ERROR
// finding rather than stop the run.
class ThrowingRule final : public Rule {
public:
    QString rule_id() const override { return u"broken"_s; }
    std::vector<AuditIssue> evaluate(const ScanInventory&) const override {
        throw std::runtime_error("boom");
    }
};

} // namespace

class TestRuleRun : public QObject {
    Q_OBJECT

private slots:
    void merged_runs_keep_the_finding_order_data();
    void merged_runs_keep_the_finding_order();
    void large_inventory_gives_the_findings_of_each_rule_in_rule_order();
};

void TestRuleRun::merged_runs_keep_the_finding_order_data() {
    QTest::addColumn<std::vector<AuditIssue>>("issues");
    // Each call builds FAIL findings of one code over the given paths, so paths given in folded
    // order form one ascending run.
    const auto run = [](IssueCode code, std::initializer_list<QString> paths) {
        std::vector<AuditIssue> found;
        for (const QString& path : paths) {
            found.push_back(issue(Severity::FAIL, code, path));
        }
        return found;
    };
    // B/2 folds to b/2, so these three ascend; a/0 and b/9 of the second run must be merged in
    // among them.
    std::vector<AuditIssue> two_runs = run(IssueCode::FORBIDDEN_EXTENSION, {u"a/1"_s, u"B/2"_s, u"c/3"_s});
    for (AuditIssue& extra : run(IssueCode::EMPTY_FILE, {u"a/0"_s, u"b/9"_s})) {
        two_runs.push_back(std::move(extra));
    }
    QTest::newRow("two sorted runs") << two_runs;

    std::vector<AuditIssue> mixed;
    mixed.push_back(issue(Severity::INFO, IssueCode::UNEXPECTED_FILE, u"z"_s));
    mixed.push_back(issue(Severity::FAIL, IssueCode::MISSING_REQUIRED_FILE, std::nullopt));
    // Straße, STRASSE and strasse fold to the same path. The title therefore puts Straße after the
    // other two, and STRASSE and strasse, whose keys are equal, must keep their input order.
    // README and readme below form another tie.
    mixed.push_back(issue(Severity::FAIL, IssueCode::INVALID_FILENAME, u"Straße"_s, u"b"_s));
    mixed.push_back(issue(Severity::FAIL, IssueCode::INVALID_FILENAME, u"STRASSE"_s, u"a"_s));
    mixed.push_back(issue(Severity::FAIL, IssueCode::INVALID_FILENAME, u"strasse"_s, u"a"_s));
    // U+10400 is above U+E000 by code point, but its leading UTF-16 unit is below it, so a sort by
    // units would swap these two.
    mixed.push_back(issue(Severity::WARN, IssueCode::EMPTY_FILE, u"\U00010400"_s));
    mixed.push_back(issue(Severity::WARN, IssueCode::EMPTY_FILE, u"\uE000"_s));
    mixed.push_back(issue(Severity::FAIL, IssueCode::INVALID_FILENAME, u"README"_s));
    mixed.push_back(issue(Severity::FAIL, IssueCode::INVALID_FILENAME, u"readme"_s));
    QTest::newRow("many short runs, case and non-ascii ties") << mixed;

    std::vector<AuditIssue> descending;
    // Forty strictly descending names, zero-padded to three digits so text order matches number
    // order, give runs of length one.
    for (int i = 40; i > 0; --i) {
        descending.push_back(
            issue(Severity::FAIL, IssueCode::EMPTY_FILE, u"f%1"_s.arg(i, 3, 10, QChar(u'0'))));
    }
    QTest::newRow("every finding its own run") << descending;
}

void TestRuleRun::merged_runs_keep_the_finding_order() {
    QFETCH(std::vector<AuditIssue>, issues);
    const std::vector<AuditIssue> expected = reference_order(issues);
    sort_audit_issues(issues);
    QCOMPARE(issues, expected);
}

void TestRuleRun::large_inventory_gives_the_findings_of_each_rule_in_rule_order() {
    // Large enough for the engine to share the rules between threads.
    test::InventoryBuilder builder;
    const QStringList extensions = {u".txt"_s, u".pdf"_s, u".TXT"_s, QString(), u".jpg"_s};
    for (int i = 0; i < 5000; ++i) {
        // i % 7 spreads the files over seven folders, and the five-digit zero-padded index keeps
        // names unique. The extension cycles through the five entries of extensions, so each one
        // appears on 1000 files.
        builder.file(u"d%1/file_%2%3"_s.arg(i % 7).arg(i, 5, 10, QChar(u'0')).arg(extensions[i % 5]));
    }
    const ScanInventory inventory = builder.build();
    const RuleList rules = {
        std::make_shared<ExtensionMarkRule>(u"txt"_s, u".txt"_s),
        std::make_shared<ThrowingRule>(),
        std::make_shared<ExtensionMarkRule>(u"pdf"_s, u".pdf"_s),
        std::make_shared<ExtensionMarkRule>(u"none"_s, QString()),
        std::make_shared<ExtensionMarkRule>(u"upper"_s, u".TXT"_s),
    };

    // Calls each rule directly in list order and replaces the throwing rule's output with the
    // PROFILE_ERROR finding whose texts carry its id and message. Sorting the result with
    // reference_order gives what run_audit must return, however it spreads the rules.
    std::vector<AuditIssue> expected;
    for (const RulePtr& rule : rules) {
        try {
            for (AuditIssue& found : rule->evaluate(inventory)) {
                expected.push_back(std::move(found));
            }
        } catch (const std::exception&) {
            expected.push_back(AuditIssue{
                .issue_code = IssueCode::PROFILE_ERROR,
                .severity = Severity::FAIL,
                .relative_path = std::nullopt,
                .title = u"Rule execution error"_s,
                .explanation = u"Rule 'broken' failed: boom"_s,
                .expected = u"A valid rule configuration"_s,
                .actual = u"Rule raised an exception"_s,
                .rule_id = u"broken"_s,
            });
        }
    }
    expected = reference_order(expected);

    const AuditResult result = run_audit(inventory, rules);
    // The failing rule still counts as evaluated, so five rules are reported, one with an internal
    // error.
    QCOMPARE(result.rules_evaluated_count, 5);
    QCOMPARE(result.rule_internal_error_count, 1);
    QCOMPARE(result.issues, expected);
}

} // namespace norvale

QTEST_APPLESS_MAIN(norvale::TestRuleRun)
#include "test_rule_run.moc"
