/*
 * Exercises the allowed, forbidden and required extension rules over one six-file sample package,
 * mostly through data-driven slots that vary the configured list and case sensitivity. The rows
 * show that configured entries are trimmed and given a leading dot before matching. They also pin
 * how exact duplicates, case variants, empty lists and blank entries are treated. Per-file
 * findings are compared by path through reported(), while expected and explanation texts are
 * checked in separate wording tests.
 */
#include "fixtures/audit_issue_text.h"
#include "fixtures/inventory_builder.h"
#include "rules/extension_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Mixes a name with no dot, a name that starts with a dot, and mixed-case extensions (.PDF, .Exe),
// so case handling shows up directly in which paths are reported.
ScanInventory sample_package() {
    return test::InventoryBuilder()
        .file(u"README"_s)
        .file(u"docs/a.pdf"_s)
        .file(u"docs/B.PDF"_s)
        .file(u"run.Exe"_s)
        .file(u"data/table.csv"_s)
        .file(u".env"_s)
        .build();
}

// Expected shape of the single configuration finding: no path, and fixed expected and actual
// texts, with only the rule id and message varying.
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

// Paths of the findings, or the explanation of a lone configuration finding.
QStringList reported(const std::vector<AuditIssue>& issues) {
    QStringList result;
    for (const AuditIssue& issue : issues) {
        // Configuration findings have no path, so expected supplies the text. A finding with
        // neither becomes an empty string.
        result.append(issue.relative_path.value_or(issue.expected.value_or(QString())));
    }
    return result;
}

} // namespace

class TestExtensionRules : public QObject {
    Q_OBJECT

private slots:
    void allowed_extensions_data();
    void allowed_extensions();
    void allowed_finding_wording();
    void forbidden_extensions_data();
    void forbidden_extensions();
    void required_extensions_data();
    void required_extensions();
    void blank_entry_is_a_configuration_error();
};

void TestExtensionRules::allowed_extensions_data() {
    QTest::addColumn<QStringList>("allowed");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<QStringList>("reported_paths");
    QTest::addColumn<QString>("list_text");

    // In case-insensitive mode " .PDF" is trimmed and matched like "pdf", so both PDFs, run.Exe
    // and table.csv pass. The list text keeps both spellings, ordered ignoring case, with .PDF
    // ahead of .pdf.
    QTest::newRow("dot and case variants share a key")
        << QStringList{u"pdf"_s, u" .PDF"_s, u"csv"_s, u"exe"_s} << false
        << QStringList{u"README"_s, u".env"_s} << u".csv, .exe, .PDF, .pdf"_s;
    // Case-sensitive: "Exe" becomes ".Exe" and admits run.Exe, but ".pdf" no longer admits
    // docs/B.PDF.
    QTest::newRow("case-sensitive") << QStringList{u".pdf"_s, u"Exe"_s} << true
                                    << QStringList{u"README"_s, u"docs/B.PDF"_s, u"data/table.csv"_s,
                                                   u".env"_s}
                                    << u".Exe, .pdf"_s;
    // "pdf" and ".pdf" normalize to the same entry and appear once in the list text, unlike the
    // case variants in the first row.
    QTest::newRow("exact duplicates dropped") << QStringList{u"pdf"_s, u".pdf"_s, u"csv"_s, u"exe"_s} << false
                                              << QStringList{u"README"_s, u".env"_s} << u".csv, .exe, .pdf"_s;
    // An empty allowed list is valid and rejects every file, and the expected text is then an
    // empty string.
    QTest::newRow("empty list allows nothing")
        << QStringList{} << false << QStringList{u"README"_s,  u"docs/a.pdf"_s,     u"docs/B.PDF"_s,
                                                 u"run.Exe"_s, u"data/table.csv"_s, u".env"_s}
        << QString();
}

void TestExtensionRules::allowed_extensions() {
    QFETCH(QStringList, allowed);
    QFETCH(bool, case_sensitive);
    QFETCH(QStringList, reported_paths);
    QFETCH(QString, list_text);

    const AllowedExtensionsRule rule(allowed, case_sensitive);
    QCOMPARE(rule.rule_id(), u"allowed_extensions"_s);
    const std::vector<AuditIssue> issues = rule.evaluate(sample_package());
    QCOMPARE(reported(issues), reported_paths);
    // Every finding carries the same full list text in expected.
    for (const AuditIssue& issue : issues) {
        QCOMPARE(issue.expected, std::optional<QString>(list_text));
    }
}

void TestExtensionRules::allowed_finding_wording() {
    const ScanInventory inventory = test::InventoryBuilder().file(u"notes"_s).file(u"a/b.TXT"_s).build();
    const std::vector<AuditIssue> issues = AllowedExtensionsRule({u"md"_s}).evaluate(inventory);
    const auto expected = [](const QString& path, const QString& extension) {
        return AuditIssue{
            .issue_code = IssueCode::FORBIDDEN_EXTENSION,
            .severity = Severity::FAIL,
            .relative_path = path,
            .title = u"File extension is not allowed"_s,
            .explanation = u"File '%1' has extension '%2', which is not in the allowed extension list."_s.arg(
                path, extension),
            .expected = u".md"_s,
            .actual = extension,
            .rule_id = u"allowed_extensions"_s,
        };
    };
    // "notes" has no extension, so the explanation quotes it as ''. "a/b.TXT" keeps its original
    // case in actual, while the configured "md" is shown normalized as ".md".
    test::compare_issues(issues, {expected(u"notes"_s, QString()), expected(u"a/b.TXT"_s, u".TXT"_s)});
    QVERIFY(issues.front().actual.has_value()); // an empty extension is still a recorded value
}

void TestExtensionRules::forbidden_extensions_data() {
    QTest::addColumn<QStringList>("forbidden");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<QStringList>("reported_paths");

    // Ignoring case, "exe" and ".pdf" catch run.Exe, a.pdf and B.PDF. Case-sensitive matching
    // leaves only a.pdf. Unlike the allowed rule, an empty forbidden list reports nothing.
    QTest::newRow("case-insensitive") << QStringList{u"exe"_s, u".pdf"_s} << false
                                      << QStringList{u"docs/a.pdf"_s, u"docs/B.PDF"_s, u"run.Exe"_s};
    QTest::newRow("case-sensitive") << QStringList{u"exe"_s, u".pdf"_s} << true
                                    << QStringList{u"docs/a.pdf"_s};
    QTest::newRow("empty list forbids nothing") << QStringList{} << false << QStringList{};
}

void TestExtensionRules::forbidden_extensions() {
    QFETCH(QStringList, forbidden);
    QFETCH(bool, case_sensitive);
    QFETCH(QStringList, reported_paths);

    const ForbiddenExtensionsRule rule(forbidden, case_sensitive);
    QCOMPARE(rule.rule_id(), u"forbidden_extensions"_s);
    const std::vector<AuditIssue> issues = rule.evaluate(sample_package());
    QCOMPARE(reported(issues), reported_paths);
    // docs/a.pdf is the first finding in every non-empty row, so one expected value serves both
    // rows. The list text shows the entries in dotted form.
    if (!issues.empty()) {
        const AuditIssue expected{
            .issue_code = IssueCode::FORBIDDEN_EXTENSION,
            .severity = Severity::FAIL,
            .relative_path = u"docs/a.pdf"_s,
            .title = u"File extension is forbidden"_s,
            .explanation = u"File 'docs/a.pdf' uses forbidden extension '.pdf'."_s,
            .expected = u"Not one of: .exe, .pdf"_s,
            .actual = u".pdf"_s,
            .rule_id = u"forbidden_extensions"_s,
        };
        QCOMPARE(issues.front(), expected);
    }
}

void TestExtensionRules::required_extensions_data() {
    QTest::addColumn<QStringList>("required");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<QStringList>("missing");

    // The package has pdf, exe and csv files. Case-sensitive, run.Exe does not satisfy "exe" but
    // B.PDF satisfies ".PDF", so .exe and .txt are missing. They are reported in sorted order, not
    // the configured txt-before-exe order. Case variants of one missing extension each get a
    // finding, even when matching ignores case.
    QTest::newRow("case-insensitive")
        << QStringList{u"txt"_s, u".PDF"_s, u"exe"_s, u"zip"_s} << false << QStringList{u".txt"_s, u".zip"_s};
    QTest::newRow("case-sensitive") << QStringList{u"txt"_s, u".PDF"_s, u"exe"_s, u"csv"_s} << true
                                    << QStringList{u".exe"_s, u".txt"_s};
    QTest::newRow("case variants each reported")
        << QStringList{u"ZIP"_s, u"zip"_s} << false << QStringList{u".ZIP"_s, u".zip"_s};
}

void TestExtensionRules::required_extensions() {
    QFETCH(QStringList, required);
    QFETCH(bool, case_sensitive);
    QFETCH(QStringList, missing);

    const RequiredExtensionPresentRule rule(required, case_sensitive);
    QCOMPARE(rule.rule_id(), u"required_extension_present"_s);
    std::vector<AuditIssue> expected;
    // Required findings have no path: expected holds the dotted extension and actual the word
    // "Missing".
    for (const QString& extension : missing) {
        expected.push_back(AuditIssue{
            .issue_code = IssueCode::REQUIRED_EXTENSION_MISSING,
            .severity = Severity::FAIL,
            .relative_path = std::nullopt,
            .title = u"Required extension missing"_s,
            .explanation = u"No files with required extension '%1' were found."_s.arg(extension),
            .expected = extension,
            .actual = u"Missing"_s,
            .rule_id = u"required_extension_present"_s,
        });
    }
    test::compare_issues(rule.evaluate(sample_package()), expected);
}

void TestExtensionRules::blank_entry_is_a_configuration_error() {
    // A whitespace-only entry is not trimmed away. Instead it invalidates the whole list and
    // yields one finding in place of any per-file result. The same holds with case sensitivity on,
    // and for an empty string in the required list.
    const QStringList with_blank = {u"pdf"_s, u"  "_s, u"txt"_s};
    const ScanInventory inventory = sample_package();
    test::compare_issues(AllowedExtensionsRule(with_blank).evaluate(inventory),
                         {configuration(u"allowed_extensions"_s, u"Allowed extensions cannot be empty."_s)});
    test::compare_issues(
        ForbiddenExtensionsRule(with_blank, true).evaluate(inventory),
        {configuration(u"forbidden_extensions"_s, u"Forbidden extensions cannot be empty."_s)});
    test::compare_issues(
        RequiredExtensionPresentRule({QString()}).evaluate(inventory),
        {configuration(u"required_extension_present"_s, u"Required extensions cannot be empty."_s)});
}

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestExtensionRules)
#include "test_extension_rules.moc"
