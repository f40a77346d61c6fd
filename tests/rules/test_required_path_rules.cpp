/*
 * Checks the rules that require given files and folders to exist in a scanned package. Each data
 * row lists the configured paths, the case mode and the expected outcome. The test then builds the
 * findings it expects from the helpers below, with a configuration finding first and then one
 * missing-path finding per listed path, in order. It evaluates the rule against one shared sample
 * inventory and compares the two lists. A row that expects an error lists no missing paths,
 * because a configuration finding replaces every other result.
 */
#include "fixtures/audit_issue_text.h"
#include "fixtures/inventory_builder.h"
#include "rules/required_path_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// The exact finding expected for one missing file, keyed by the normalised path that appears in
// the data rows rather than the raw configured text.
AuditIssue missing_file(const QString& path) {
    return AuditIssue{
        .issue_code = IssueCode::MISSING_REQUIRED_FILE,
        .severity = Severity::FAIL,
        .relative_path = path,
        .title = u"Required file is missing"_s,
        .explanation = u"Required file '%1' was not found in the package."_s.arg(path),
        .expected = path,
        .actual = u"Missing"_s,
        .rule_id = u"required_files"_s,
    };
}

// Like missing_file, but with the folder issue code, wording and rule id.
AuditIssue missing_folder(const QString& path) {
    return AuditIssue{
        .issue_code = IssueCode::MISSING_REQUIRED_FOLDER,
        .severity = Severity::FAIL,
        .relative_path = path,
        .title = u"Required folder is missing"_s,
        .explanation = u"Required folder '%1' was not found in the package."_s.arg(path),
        .expected = path,
        .actual = u"Missing"_s,
        .rule_id = u"required_folders"_s,
    };
}

// A configuration finding carries no relative path, and its explanation is the full message given
// in the row's error column.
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

// Files and folders of the package most rows look at.
ScanInventory sample_package() {
    // Docs/readme.txt and Docs/drawings/plan.pdf are the targets of the found rows, and assets is
    // the folder that the file rule must not accept. link-to-notes.txt is the entry that the "a
    // file link counts" row requires.
    return test::InventoryBuilder()
        .folder(u"Docs"_s)
        .folder(u"Docs/drawings"_s)
        .file(u"Docs/readme.txt"_s)
        .file(u"Docs/drawings/plan.pdf"_s, 0)
        .file(u"link-to-notes.txt"_s, 12, false)
        .folder(u"assets"_s)
        .build();
}

} // namespace

// Data-driven slots: each *_data slot declares the columns and rows that its matching slot
// fetches.
class TestRequiredPathRules : public QObject {
    Q_OBJECT

private slots:
    void required_files_data();
    void required_files();
    void required_folders_data();
    void required_folders();
};

void TestRequiredPathRules::required_files_data() {
    QTest::addColumn<QStringList>("required");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<QStringList>("missing"); // normalised paths, in reported order
    QTest::addColumn<QString>("error");       // a configuration finding replaces everything else

    // A leading "./", a doubled slash, a trailing space and backslash separators all normalise
    // away, so both paths match entries in the sample.
    QTest::newRow("messy path normalised and found")
        << QStringList{u"./Docs//readme.txt "_s, u"Docs\\drawings\\plan.pdf"_s} << false << QStringList{}
        << QString();
    QTest::newRow("case-insensitive match")
        << QStringList{u"DOCS/README.TXT"_s} << false << QStringList{} << QString();
    QTest::newRow("case-sensitive mismatch")
        << QStringList{u"DOCS/README.TXT"_s} << true << QStringList{u"DOCS/README.TXT"_s} << QString();
    QTest::newRow("a folder does not count")
        << QStringList{u"assets"_s} << false << QStringList{u"assets"_s} << QString();
    // Matched even with case sensitivity on, because the spelling is exact.
    QTest::newRow("a file link counts")
        << QStringList{u"link-to-notes.txt"_s} << true << QStringList{} << QString();
    // Exact duplicates collapse; the rest are reported in case-folded order.
    QTest::newRow("deduplicated and ordered")
        << QStringList{u"b.txt"_s, u"./c/D.txt"_s, u"b.txt"_s, u"A.txt"_s, u"c/d.txt"_s, u"Docs/readme.txt"_s}
        << true << QStringList{u"A.txt"_s, u"b.txt"_s, u"c/D.txt"_s, u"c/d.txt"_s} << QString();
    // The valid first path produces no missing finding, because the one configuration error
    // replaces everything else.
    QTest::newRow("reserved name refused")
        << QStringList{u"Docs/readme.txt"_s, u"docs/con.txt"_s} << false << QStringList{}
        << u"Invalid required file path 'docs/con.txt': Path segment 'con.txt' is a Windows reserved name "
           u"and "
           u"is not allowed."_s;
    QTest::newRow("nothing required") << QStringList{} << false << QStringList{} << QString();
}

void TestRequiredPathRules::required_files() {
    QFETCH(QStringList, required);
    QFETCH(bool, case_sensitive);
    QFETCH(QStringList, missing);
    QFETCH(QString, error);

    // The rule id is checked separately, because compare_issues sees only the findings.
    const RequiredFilesRule rule(required, case_sensitive);
    QCOMPARE(rule.rule_id(), u"required_files"_s);
    std::vector<AuditIssue> expected;
    if (!error.isEmpty()) {
        expected.push_back(configuration(u"required_files"_s, error));
    }
    for (const QString& path : missing) {
        expected.push_back(missing_file(path));
    }
    test::compare_issues(rule.evaluate(sample_package()), expected);
}

void TestRequiredPathRules::required_folders_data() {
    QTest::addColumn<QStringList>("required");
    QTest::addColumn<bool>("case_sensitive");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QString>("error"); // a configuration finding replaces everything else

    // A trailing slash and different letter case still match Docs/drawings when case sensitivity
    // is off.
    QTest::newRow("nested folder found")
        << QStringList{u"docs/DRAWINGS/"_s, u"assets"_s} << false << QStringList{} << QString();
    QTest::newRow("case-sensitive") << QStringList{u"docs"_s, u"Docs"_s} << true << QStringList{u"docs"_s}
                                    << QString();
    QTest::newRow("a file does not count")
        << QStringList{u"Docs/readme.txt"_s} << false << QStringList{u"Docs/readme.txt"_s} << QString();
    // Only the first bad path, "a/b.", is reported and "../x" is not. "missing" is not reported as
    // missing either, because the error replaces it.
    QTest::newRow("first invalid path reported")
        << QStringList{u"missing"_s, u"a/b."_s, u"../x"_s} << false << QStringList{}
        << u"Invalid required folder path 'a/b.': Path segments cannot end with a space or dot on Windows."_s;
    // The message quotes the configured text, leading space included, rather than a normalised
    // form.
    QTest::newRow("raw text quoted as configured")
        << QStringList{u" C:\\x"_s} << false << QStringList{}
        << u"Invalid required folder path ' C:\\x': Absolute Windows drive paths are not allowed; use "
           u"root-relative paths only."_s;
}

void TestRequiredPathRules::required_folders() {
    QFETCH(QStringList, required);
    QFETCH(bool, case_sensitive);
    QFETCH(QStringList, missing);
    QFETCH(QString, error);

    const RequiredFoldersRule rule(required, case_sensitive);
    QCOMPARE(rule.rule_id(), u"required_folders"_s);
    std::vector<AuditIssue> expected;
    if (!error.isEmpty()) {
        expected.push_back(configuration(u"required_folders"_s, error));
    }
    for (const QString& path : missing) {
        expected.push_back(missing_folder(path));
    }
    test::compare_issues(rule.evaluate(sample_package()), expected);
}

} // namespace norvale

// Runs the slots without a GUI application object, so the test needs no display.
QTEST_GUILESS_MAIN(norvale::TestRequiredPathRules)
#include "test_required_path_rules.moc"
