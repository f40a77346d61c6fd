/*
 * Tests the text forms of issue codes and severities and the finding order of AuditIssue. Each
 * data row pairs two issues that differ at one level of the sort key. Together the rows pin that
 * level order: severity, code, path (absent first, fully case-folded, compared by code point),
 * rule id, title, expected, actual. finding_order checks sort_key in both directions and also runs
 * sort_audit_issues on the reversed pair. A separate test shows that issues with equal keys keep
 * their input order.
 */
#include "core/audit_issue.h"

#include <QTest>

// Registering AuditIssue as a metatype lets QTest::addColumn and QFETCH carry whole issues as data
// columns.
Q_DECLARE_METATYPE(norvale::AuditIssue)

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Explanation is fixed and expected and actual are absent, so two issues made here differ only in
// severity, code, path, rule id and title.
AuditIssue make_issue(Severity severity, IssueCode code, std::optional<QString> path,
                      const QString& rule_id = u"rule"_s, const QString& title = u"Title"_s) {
    return AuditIssue{
        .issue_code = code,
        .severity = severity,
        .relative_path = std::move(path),
        .title = title,
        .explanation = u"Explanation"_s,
        .expected = std::nullopt,
        .actual = std::nullopt,
        .rule_id = rule_id,
    };
}

} // namespace

class TestAuditIssue : public QObject {
    Q_OBJECT

private slots:
    void enumeration_texts_round_trip();
    void finding_order_data();
    void finding_order();
    void sorting_is_stable_for_case_only_differences();
};

// For every issue code, the text must be unique among codes and must parse back to the same code.
// It must not parse once lowercased, so parsing is exact rather than case-insensitive. A trailing
// space is also rejected, so parse does no trimming. Severities round-trip the same way, and
// severity_order ranks FAIL below WARN below INFO, which puts failures first in the finding order.
void TestAuditIssue::enumeration_texts_round_trip() {
    QSet<QString> seen;
    for (const IssueCode code : all_issue_codes()) {
        const QString text = to_string(code);
        QVERIFY2(!seen.contains(text), qPrintable(text));
        seen.insert(text);
        QCOMPARE(parse_issue_code(text), std::optional<IssueCode>(code));
        QCOMPARE(parse_issue_code(text.toLower()), std::nullopt);
    }
    QCOMPARE(to_string(IssueCode::MISSING_SEQUENCE_ITEM), u"MISSING_SEQUENCE_ITEM"_s);
    QCOMPARE(to_string(IssueCode::SCAN_ERROR), u"SCAN_ERROR"_s);
    QCOMPARE(parse_issue_code(u"SCAN_ERROR "_s), std::nullopt);

    for (const auto& [severity, text] :
         {std::pair{Severity::FAIL, u"FAIL"_s}, std::pair{Severity::WARN, u"WARN"_s},
          std::pair{Severity::INFO, u"INFO"_s}}) {
        QCOMPARE(to_string(severity), text);
        QCOMPARE(parse_severity(text), std::optional<Severity>(severity));
    }
    QCOMPARE(parse_severity(u"fail"_s), std::nullopt);
    QCOMPARE(parse_severity(u"ERROR"_s), std::nullopt);
    QVERIFY(severity_order(Severity::FAIL) < severity_order(Severity::WARN));
    QVERIFY(severity_order(Severity::WARN) < severity_order(Severity::INFO));
}

// Each row: `first` must come before `second` in the finding order.
void TestAuditIssue::finding_order_data() {
    QTest::addColumn<AuditIssue>("first");
    QTest::addColumn<AuditIssue>("second");

    // Copies the issue and overwrites one optional text member through a pointer to member, so a
    // row can differ from base in expected or actual alone.
    const auto with = [](AuditIssue issue, auto field, std::optional<QString> value) {
        issue.*field = std::move(value);
        return issue;
    };
    const AuditIssue base = make_issue(Severity::FAIL, IssueCode::EMPTY_FILE, u"p"_s);

    // In these rows the first issue loses on the later field (path z against a), so only the
    // earlier field can put it first.
    QTest::newRow("severity before code") << make_issue(Severity::FAIL, IssueCode::UNEXPECTED_FILE, u"z"_s)
                                          << make_issue(Severity::WARN, IssueCode::DUPLICATE_CONTENT, u"a"_s);
    QTest::newRow("warn before info") << make_issue(Severity::WARN, IssueCode::UNEXPECTED_FILE, u"z"_s)
                                      << make_issue(Severity::INFO, IssueCode::DUPLICATE_CONTENT, u"a"_s);
    QTest::newRow("code before path") << make_issue(Severity::WARN, IssueCode::EMPTY_FILE, u"z"_s)
                                      << make_issue(Severity::WARN, IssueCode::FILE_TOO_LARGE, u"a"_s);
    // The absent path wins even though its rule id z would lose to a.
    QTest::newRow("absent path before any path")
        << make_issue(Severity::FAIL, IssueCode::PROFILE_ERROR, std::nullopt, u"z"_s)
        << make_issue(Severity::FAIL, IssueCode::PROFILE_ERROR, u"a"_s, u"a"_s);
    QTest::newRow("path case-folded") << make_issue(Severity::FAIL, IssueCode::EMPTY_FILE, u"a/B.txt"_s)
                                      << make_issue(Severity::FAIL, IssueCode::EMPTY_FILE, u"A/c.txt"_s);
    // UTF-16 unit order would put the surrogate pair of U+1D400 before U+FF5E.
    QTest::newRow("path by code point")
        << make_issue(Severity::FAIL, IssueCode::EMPTY_FILE, QString(QChar(0xFF5E)))
        << make_issue(Severity::FAIL, IssueCode::EMPTY_FILE, QString::fromUcs4(U"\U0001D400"));
    // Full folding: "Straße" is "strasse", which precedes "strassf".
    QTest::newRow("full folding") << make_issue(Severity::FAIL, IssueCode::EMPTY_FILE, u"Stra\u00DFe"_s)
                                  << make_issue(Severity::FAIL, IssueCode::EMPTY_FILE, u"STRASSF"_s);
    // Rule id a beats B only after case folding, since raw B is below a; the titles point the
    // other way, which shows the rule id is compared first.
    QTest::newRow("rule id before title")
        << make_issue(Severity::FAIL, IssueCode::EMPTY_FILE, u"p"_s, u"a"_s, u"z"_s)
        << make_issue(Severity::FAIL, IssueCode::EMPTY_FILE, u"p"_s, u"B"_s, u"a"_s);
    // The first issue has no expected but a present actual z and still comes first, so expected is
    // compared before actual.
    QTest::newRow("expected absent before present")
        << with(base, &AuditIssue::actual, u"z"_s) << with(base, &AuditIssue::expected, u"a"_s);
    // Here too a comes before B only once the text is folded.
    QTest::newRow("actual decides last")
        << with(base, &AuditIssue::actual, u"a"_s) << with(base, &AuditIssue::actual, u"B"_s);
}

// Checks that the order is strict in one direction and absent in the other, then feeds the pair
// reversed so that sort_audit_issues has to move them.
void TestAuditIssue::finding_order() {
    QFETCH(AuditIssue, first);
    QFETCH(AuditIssue, second);
    QVERIFY(first.sort_key() < second.sort_key());
    QVERIFY(!(second.sort_key() < first.sort_key()));

    std::vector<AuditIssue> issues = {second, first};
    sort_audit_issues(issues);
    QVERIFY(issues.front() == first);
    QVERIFY(issues.back() == second);
}

// Docs/Readme.TXT and docs/readme.txt fold to one path, and Straße and STRASSE both fold fully to
// strasse, so each pair has equal keys. Forward input gives upper, lower, sharp, plain; backward
// input gives lower, upper, plain, sharp. So equal keys keep their input order, while the docs
// pair always precedes the strasse pair because d folds below s.
void TestAuditIssue::sorting_is_stable_for_case_only_differences() {
    const AuditIssue upper = make_issue(Severity::FAIL, IssueCode::EMPTY_FILE, u"Docs/Readme.TXT"_s);
    const AuditIssue lower = make_issue(Severity::FAIL, IssueCode::EMPTY_FILE, u"docs/readme.txt"_s);
    const AuditIssue sharp = make_issue(Severity::FAIL, IssueCode::EMPTY_FILE, u"Stra\u00DFe"_s);
    const AuditIssue plain = make_issue(Severity::FAIL, IssueCode::EMPTY_FILE, u"STRASSE"_s);
    QCOMPARE(upper.sort_key(), lower.sort_key());
    QCOMPARE(sharp.sort_key(), plain.sort_key());

    std::vector<AuditIssue> forward = {upper, sharp, lower, plain};
    sort_audit_issues(forward);
    QCOMPARE(forward, (std::vector<AuditIssue>{upper, lower, sharp, plain}));

    std::vector<AuditIssue> backward = {plain, lower, sharp, upper};
    sort_audit_issues(backward);
    QCOMPARE(backward, (std::vector<AuditIssue>{lower, upper, plain, sharp}));
}

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestAuditIssue)
#include "test_audit_issue.moc"
