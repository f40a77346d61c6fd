/*
 * Tests the filename validation rule in stages: validate_filename_rule_config on its own, then
 * per-file findings for single settings, then the order of findings when every setting fails. Last
 * come the cases where a regex cannot compile or runs too long. Configs start from defaults and
 * change only the fields a row names, and evaluate wraps the given paths in an inventory and runs
 * a fresh rule. Validation reports one problem at a time, and rows fix part of its order: prefix
 * before suffix, prohibited characters before the name pattern, the name pattern before the date
 * format.
 */
#include "core/audit_engine.h"
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/diagnostics_testing.h"
#include "fixtures/audit_issue_text.h"
#include "fixtures/inventory_builder.h"
#include "fixtures/scoped_env.h"
#include "rules/filename_rule.h"
#include "rules/user_regex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

// Registers the config and the finding list as metatypes so data rows can carry them through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(norvale::FilenameRuleConfig)
Q_DECLARE_METATYPE(std::vector<norvale::AuditIssue>)

namespace norvale {

namespace {

// Starts from a default-constructed config, so every field that adjust leaves alone keeps its
// default. Rows below show those defaults include case-insensitive matching and require_version
// off.
FilenameRuleConfig make_config(const std::function<void(FilenameRuleConfig&)>& adjust) {
    FilenameRuleConfig config;
    adjust(config);
    return config;
}

AuditIssue invalid(const QString& path, const QString& title, const QString& explanation,
                   const QString& expected, const QString& actual) {
    return AuditIssue{
        .issue_code = IssueCode::INVALID_FILENAME,
        .severity = Severity::FAIL,
        .relative_path = path,
        .title = title,
        .explanation = explanation,
        .expected = expected,
        .actual = actual,
        .rule_id = u"filename_validation"_s,
    };
}

// Each path becomes a plain file in a fresh inventory, and a new rule is built from config on
// every call.
std::vector<AuditIssue> evaluate(const FilenameRuleConfig& config, const QStringList& paths) {
    test::InventoryBuilder builder;
    for (const QString& path : paths) {
        builder.file(path);
    }
    return FilenameValidationRule(config).evaluate(builder.build());
}

} // namespace

class TestFilenameRule : public QObject {
    Q_OBJECT

private slots:
    void validation_data();
    void validation();
    void invalid_configuration_is_the_only_finding();
    void file_tests_data();
    void file_tests();
    void findings_follow_the_test_order();
    void broken_version_regex_fails_the_rule_even_when_unused();
    void runaway_pattern_counts_as_no_match();
};

void TestFilenameRule::validation_data() {
    QTest::addColumn<FilenameRuleConfig>("config");
    QTest::addColumn<QString>("message"); // empty: usable
    QTest::addColumn<bool>("exact");      // false: only the start is fixed, the rest is the engine's text

    const auto row = [](const char* name, FilenameRuleConfig config, const QString& message,
                        bool exact = true) {
        QTest::newRow(name) << config << message << exact;
    };
    // Shared tail of the nested-quantifier message, prefixed by the name of the offending setting.
    const QString nested = u" appears to contain nested quantifiers that can cause excessive backtracking."_s;

    row("nothing configured", {}, {});
    // Only an empty prefix is rejected. Two blanks make a usable prefix, unlike a blank name
    // pattern or date format.
    row("prefix of blanks", make_config([](auto& c) { c.required_prefix = u"  "_s; }), {});
    // Both are empty but only the prefix is named, so the prefix is checked first and checking
    // stops at the first problem.
    row("empty prefix before empty suffix", make_config([](auto& c) {
            c.required_prefix = u""_s;
            c.required_suffix_before_extension = u""_s;
        }),
        u"required_prefix must not be empty when provided."_s);
    row("empty suffix", make_config([](auto& c) { c.required_suffix_before_extension = u""_s; }),
        u"required_suffix_before_extension must not be empty when provided."_s);
    row("negative length", make_config([](auto& c) { c.max_filename_length = -1; }),
        u"max_filename_length must be >= 0."_s);
    // A maximum length of 0 is accepted, while -1 is not.
    row("length zero", make_config([](auto& c) { c.max_filename_length = 0; }), {});
    // The empty entry is reported even though "(" would not compile, so prohibited characters are
    // checked before the pattern.
    row("empty prohibited entry before bad pattern", make_config([](auto& c) {
            c.prohibited_characters = {u"#"_s, u""_s};
            c.name_pattern_regex = u"("_s;
        }),
        u"prohibited_characters cannot contain empty entries."_s);
    row("blank name pattern", make_config([](auto& c) { c.name_pattern_regex = u" \t"_s; }),
        u"name_pattern_regex must not be blank when provided."_s);
    row("nested plus", make_config([](auto& c) { c.name_pattern_regex = u"(a+)+"_s; }),
        u"name_pattern_regex"_s + nested);
    row("nested star", make_config([](auto& c) { c.name_pattern_regex = u"x(\\w*)*"_s; }),
        u"name_pattern_regex"_s + nested);
    // The check still flags a quantified group when a blank separates it from the following {2,}.
    row("nested counted, blank between",
        make_config([](auto& c) { c.name_pattern_regex = u"(?:ab+) {2,}"_s; }),
        u"name_pattern_regex"_s + nested);
    // A repeated alternation and a quantified group wrapped in a second group both pass
    // validation. The runaway test at the end relies on the first of these.
    row("alternation repeated is not caught",
        make_config([](auto& c) { c.name_pattern_regex = u"(a|b)+"_s; }), {});
    row("doubly wrapped is not caught", make_config([](auto& c) { c.name_pattern_regex = u"((a+))+"_s; }),
        {});
    // A compile error gives a fixed lead followed by the regex engine's own text, so only the
    // start is compared.
    row("name pattern does not compile", make_config([](auto& c) { c.name_pattern_regex = u"[a-z"_s; }),
        u"name_pattern_regex is invalid: "_s, false);
    // The pattern problem wins over the bad %Q directive.
    row("name pattern before date", make_config([](auto& c) {
            c.name_pattern_regex = u"(a+)*"_s;
            c.required_date_format = u"%Q"_s;
        }),
        u"name_pattern_regex"_s + nested);
    // With require_version on, at least one of version_regex or version_prefix must be set.
    row("version without regex or prefix", make_config([](auto& c) { c.require_version = true; }),
        u"Version requirement enabled, but no version_regex or version_prefix is configured."_s);
    row("blank version regex", make_config([](auto& c) {
            c.require_version = true;
            c.version_regex = u"  "_s;
        }),
        u"version_regex must not be blank when provided."_s);
    row("nested version regex", make_config([](auto& c) {
            c.require_version = true;
            c.version_regex = u"v(\\d+)+"_s;
        }),
        u"version_regex"_s + nested);
    row("version regex does not compile", make_config([](auto& c) {
            c.require_version = true;
            c.version_regex = u"v(\\d"_s;
        }),
        u"version_regex is invalid: "_s, false);
    // A set prefix must be non-empty even when a regex is also configured.
    row("empty version prefix beside a regex", make_config([](auto& c) {
            c.require_version = true;
            c.version_regex = u"v\\d"_s;
            c.version_prefix = u""_s;
        }),
        u"version_prefix must not be empty when provided."_s);
    row("no version digits", make_config([](auto& c) {
            c.require_version = true;
            c.version_prefix = u"v"_s;
            c.version_min_digits = 0;
        }),
        u"version_min_digits must be >= 1."_s);
    // With require_version off, none of the version settings are validated. A later test shows the
    // uncompilable regex still matters at evaluation.
    row("version settings unchecked while off", make_config([](auto& c) {
            c.version_regex = u"("_s;
            c.version_prefix = u""_s;
            c.version_min_digits = 0;
        }),
        {});
    row("blank date format", make_config([](auto& c) { c.required_date_format = u"   "_s; }),
        u"required_date_format must not be blank when provided."_s);
    row("incomplete directive", make_config([](auto& c) { c.required_date_format = u"%Y-%m-%"_s; }),
        u"required_date_format ends with incomplete '%' token."_s);
    row("unsupported directive", make_config([](auto& c) { c.required_date_format = u"%Y-%B-%d"_s; }),
        u"required_date_format uses unsupported directive '%B'. Supported directives: %Y, %y, %m, %d."_s);
    // Only %Y, %y, %m and %d are accepted, and "%%" is read as a directive named '%', not as a
    // literal percent sign.
    row("percent sign is no escape", make_config([](auto& c) { c.required_date_format = u"%%Y"_s; }),
        u"required_date_format uses unsupported directive '%%'. Supported directives: %Y, %y, %m, %d."_s);
}

void TestFilenameRule::validation() {
    QFETCH(FilenameRuleConfig, config);
    QFETCH(QString, message);
    QFETCH(bool, exact);

    const std::optional<QString> error = validate_filename_rule_config(config);
    // An empty expected message means the config must be usable.
    if (message.isEmpty()) {
        QCOMPARE(error, std::nullopt);
        return;
    }
    QVERIFY(error.has_value());
    if (exact) {
        QCOMPARE(*error, message);
    } else {
        // Inexact rows require engine text after the lead, so a bare lead with nothing after it
        // also fails.
        QVERIFY2(error->startsWith(message) && error->size() > message.size(), qPrintable(*error));
    }
}

void TestFilenameRule::invalid_configuration_is_the_only_finding() {
    const FilenameRuleConfig config = make_config([](auto& c) {
        c.required_prefix = u"IMG_"_s;
        c.required_date_format = u"%Y%j"_s;
    });
    const AuditIssue expected{
        .issue_code = IssueCode::PROFILE_ERROR,
        .severity = Severity::FAIL,
        .relative_path = std::nullopt,
        .title = u"Invalid rule configuration"_s,
        .explanation =
            u"required_date_format uses unsupported directive '%j'. Supported directives: %Y, %y, %m, %d."_s,
        .expected = u"A valid rule configuration"_s,
        .actual = u"Invalid or ambiguous configuration"_s,
        .rule_id = u"filename_validation"_s,
    };
    // Both files lack the IMG_ prefix, yet the bad directive replaces every per-file finding with
    // one pathless PROFILE_ERROR.
    test::compare_issues(evaluate(config, {u"a.txt"_s, u"b/c.txt"_s}), {expected});
}

void TestFilenameRule::file_tests_data() {
    QTest::addColumn<FilenameRuleConfig>("config");
    QTest::addColumn<QString>("path");
    QTest::addColumn<std::vector<AuditIssue>>("findings");

    // passes rows expect no findings, and fails rows expect exactly one.
    const auto passes = [](const char* name, FilenameRuleConfig config, const QString& path) {
        QTest::newRow(name) << config << path << std::vector<AuditIssue>{};
    };
    const auto fails = [](const char* name, FilenameRuleConfig config, const QString& path,
                          AuditIssue issue) {
        QTest::newRow(name) << config << path << std::vector<AuditIssue>{std::move(issue)};
    };

    const auto prefix = [](bool case_sensitive) {
        return make_config([&](auto& c) {
            c.required_prefix = u"IMG_"_s;
            c.case_sensitive = case_sensitive;
        });
    };
    passes("prefix, other case", prefix(false), u"img_0001.jpg"_s);
    // The explanation names only the file name while relative_path keeps the folder. Actual shows
    // the stem, the name without its extension.
    fails("prefix, case-sensitive", prefix(true), u"shots/img_0001.jpg"_s,
          invalid(u"shots/img_0001.jpg"_s, u"Filename prefix requirement not met"_s,
                  u"img_0001.jpg does not start with required prefix 'IMG_' before the extension."_s,
                  u"Prefix: IMG_"_s, u"Stem: img_0001"_s));
    // Default matching uses full case folding: "ß" folds to "ss", so "Straße-" matches "STRASSE-"
    // although the two differ in length.
    passes("prefix, full case folding", make_config([](auto& c) { c.required_prefix = u"STRASSE-"_s; }),
           u"Straße-plan.pdf"_s);

    const FilenameRuleConfig suffix =
        make_config([](auto& c) { c.required_suffix_before_extension = u"_final"_s; });
    passes("suffix before extension", suffix, u"report_final.pdf"_s);
    passes("suffix of a name without extension", suffix, u"report_final"_s);
    // The stem ends at the last dot, so "report.final.pdf" has stem "report.final", which ends in
    // ".final", not "_final". A name with no dot is all stem.
    fails("suffix checks the stem", suffix, u"report.final.pdf"_s,
          invalid(u"report.final.pdf"_s, u"Filename suffix requirement not met"_s,
                  u"report.final.pdf does not end with required suffix '_final' before the extension."_s,
                  u"Suffix before extension: _final"_s, u"Stem: report.final"_s));

    const FilenameRuleConfig version_prefix = make_config([](auto& c) {
        c.require_version = true;
        c.version_prefix = u"v"_s;
        c.version_min_digits = 2;
    });
    passes("version prefix with enough digits", version_prefix, u"plan_v03.docx"_s);
    passes("version prefix in other case", version_prefix, u"plan_V03.docx"_s);
    // Every occurrence of the prefix is tried: "v1" has one digit and "vv" none, but "v12" meets
    // the minimum of 2.
    passes("version prefix at a later occurrence", version_prefix, u"v1_vv_v12.docx"_s);
    fails("version prefix with too few digits", version_prefix, u"plan_v3.docx"_s,
          invalid(u"plan_v3.docx"_s, u"Version indicator missing"_s,
                  u"plan_v3.docx does not contain a valid configured version indicator."_s,
                  u"Prefix 'v' followed by at least 2 digit(s)"_s, u"Stem: plan_v3"_s));
    // Only the stem is searched, and the stem of "plan.v12" is "plan".
    fails("version in the extension does not count", version_prefix, u"plan.v12"_s,
          invalid(u"plan.v12"_s, u"Version indicator missing"_s,
                  u"plan.v12 does not contain a valid configured version indicator."_s,
                  u"Prefix 'v' followed by at least 2 digit(s)"_s, u"Stem: plan"_s));

    const FilenameRuleConfig version_regex = make_config([](auto& c) {
        c.require_version = true;
        c.version_regex = u"rev\\d+"_s;
        c.version_prefix = u"v"_s;
    });
    // The regex is searched anywhere in the stem and, by default, ignores case, so "rev\d+" finds
    // "REV2".
    passes("version regex, other case", version_regex, u"plan_REV2.docx"_s);
    // Once a regex is set the prefix is ignored: "v03" would satisfy the prefix, but the stem
    // holds no "rev" followed by digits.
    fails("version regex wins over prefix", version_regex, u"plan_v03.docx"_s,
          invalid(u"plan_v03.docx"_s, u"Version indicator missing"_s,
                  u"plan_v03.docx does not contain a valid configured version indicator."_s,
                  u"Version regex: rev\\d+"_s, u"Stem: plan_v03"_s));

    const auto date = [](const QString& format) {
        return make_config([&](auto& c) { c.required_date_format = format; });
    };
    const auto date_missing = [](const QString& name, const QString& format, const QString& stem) {
        return invalid(name, u"Date requirement not met"_s,
                       name + u" does not contain a valid date matching configured format '"_s + format +
                           u"'."_s,
                       u"Date format: "_s + format, u"Stem: "_s + stem);
    };
    passes("leap day of a leap year", date(u"%Y-%m-%d"_s), u"report_2024-02-29.pdf"_s);
    // Each candidate must be a real calendar date: 29 February exists in 2024 but not in 2023, and
    // month 13 and year 0 are rejected.
    fails("leap day of another year", date(u"%Y-%m-%d"_s), u"report_2023-02-29.pdf"_s,
          date_missing(u"report_2023-02-29.pdf"_s, u"%Y-%m-%d"_s, u"report_2023-02-29"_s));
    fails("month 13", date(u"%Y-%m-%d"_s), u"report_2024-13-01.pdf"_s,
          date_missing(u"report_2024-13-01.pdf"_s, u"%Y-%m-%d"_s, u"report_2024-13-01"_s));
    fails("year zero", date(u"%Y-%m-%d"_s), u"report_0000-01-01.pdf"_s,
          date_missing(u"report_0000-01-01.pdf"_s, u"%Y-%m-%d"_s, u"report_0000-01-01"_s));
    // A failing candidate does not stop the search: "2024-13-01" fails, and the "2024-01-31" after
    // it passes.
    passes("a later candidate is a date", date(u"%Y-%m-%d"_s), u"2024-13-01_2024-01-31.pdf"_s);
    // Without %Y or %y the year is taken as 1900, which is not a leap year, so 02-29 fails. With
    // %y, 00 is read as 2000, a leap year, and 23 as 2023, which is not.
    fails("no year means 1900", date(u"%m-%d"_s), u"x_02-29.txt"_s,
          date_missing(u"x_02-29.txt"_s, u"%m-%d"_s, u"x_02-29"_s));
    passes("two-digit year 00 is 2000", date(u"%y%m%d"_s), u"x_000229.txt"_s);
    fails("two-digit year 23", date(u"%y%m%d"_s), u"x_230229.txt"_s,
          date_missing(u"x_230229.txt"_s, u"%y%m%d"_s, u"x_230229"_s));
    // The first eight digits "12024013" (year 1202, month 40) fail. The next candidate can only
    // start after them, where a lone "1" remains, so "20240131" at offset 1 is never tried.
    fails("candidates do not overlap", date(u"%Y%m%d"_s), u"120240131.csv"_s,
          date_missing(u"120240131.csv"_s, u"%Y%m%d"_s, u"120240131"_s));
    // A letter directly before the digits does not block the match.
    passes("date after a letter", date(u"%Y%m%d"_s), u"x20240131.csv"_s);
    // Literal characters in the format keep their case even under the default case-insensitive
    // matching, so "D" does not match "d".
    fails("date literals keep their case", make_config([](auto& c) { c.required_date_format = u"D%Y"_s; }),
          u"d2024.txt"_s, date_missing(u"d2024.txt"_s, u"D%Y"_s, u"d2024"_s));
    fails("date in the extension does not count", date(u"%Y%m%d"_s), u"scan.20240131"_s,
          date_missing(u"scan.20240131"_s, u"%Y%m%d"_s, u"scan"_s));

    // Each entry is checked against the whole name, extension included, and reported once per
    // configured entry in configured order. So "#" appears twice and "x" comes from ".txt". "Ab"
    // is not found in "ab#.txt", so this check keeps case even though the default elsewhere
    // ignores it.
    fails("prohibited entries in configured order with repeats", make_config([](auto& c) {
              c.prohibited_characters = {u"#"_s, u"x"_s, u"Ab"_s, u"#"_s};
          }),
          u"ab#.txt"_s,
          invalid(u"ab#.txt"_s, u"Prohibited character detected"_s,
                  u"ab#.txt contains prohibited character(s): #, x, #."_s, u"No prohibited characters"_s,
                  u"Found: #, x, #"_s));

    // The limit covers the whole name, extension included: "abcd.txt" is 8 and "abcde.txt" is 9.
    // U+1F600 takes two UTF-16 units but counts as one, so the emoji name is also 8.
    const FilenameRuleConfig length = make_config([](auto& c) { c.max_filename_length = 8; });
    passes("length at the maximum", length, u"abcd.txt"_s);
    passes("length counts code points", length, u"\U0001F600bcd.txt"_s);
    fails("length one above", length, u"abcde.txt"_s,
          invalid(u"abcde.txt"_s, u"Filename length exceeded"_s,
                  u"abcde.txt length is 9, which exceeds maximum 8."_s, u"Length <= 8"_s, u"Length = 9"_s));

    const auto pattern = [](const QString& regex, bool case_sensitive = false) {
        return make_config([&](auto& c) {
            c.name_pattern_regex = regex;
            c.case_sensitive = case_sensitive;
        });
    };
    // The pattern must match the whole name, extension included, so "[a-z]+" rejects "a.txt".
    // Actual is the bare name with no label.
    fails("pattern must cover the extension", pattern(u"[a-z]+"_s), u"a.txt"_s,
          invalid(u"a.txt"_s, u"Filename pattern requirement not met"_s,
                  u"a.txt does not match the required naming format [a-z]+."_s, u"Regex: [a-z]+"_s,
                  u"a.txt"_s));
    passes("pattern, other case", pattern(u"[a-z]+\\.txt"_s), u"NOTES.TXT"_s);
    fails("pattern, case-sensitive", pattern(u"[a-z]+\\.txt"_s, true), u"NOTES.TXT"_s,
          invalid(u"NOTES.TXT"_s, u"Filename pattern requirement not met"_s,
                  u"NOTES.TXT does not match the required naming format [a-z]+\\.txt."_s,
                  u"Regex: [a-z]+\\.txt"_s, u"NOTES.TXT"_s));
    // The anchoring spans the whole alternation: "a|a\.txt" accepts "a.txt" through its second
    // branch. "a|b\.txt" rejects "ab.txt" even though "a" matches its start and "b.txt" its end.
    passes("any alternative may cover the name", pattern(u"a|a\\.txt"_s), u"a.txt"_s);
    fails("one alternative covering the start is not enough", pattern(u"a|b\\.txt"_s), u"ab.txt"_s,
          invalid(u"ab.txt"_s, u"Filename pattern requirement not met"_s,
                  u"ab.txt does not match the required naming format a|b\\.txt."_s, u"Regex: a|b\\.txt"_s,
                  u"ab.txt"_s));
    // Anchoring still holds when the pattern ends in an extended-mode comment or starts with an
    // option verb such as (*UCP).
    passes("pattern ending in a comment", pattern(u"(?x) [a-z]+ \\.txt  # lower-case text"_s),
           u"notes.txt"_s);
    passes("pattern with a leading option verb", pattern(u"(*UCP)[a-z]+\\.txt"_s), u"notes.txt"_s);
    // \d matches non-ASCII decimal digits, here the Arabic-Indic digits one to three.
    passes("pattern digits are decimal digits", pattern(u"scan_\\d{3}\\.tif"_s),
           u"scan_\u0661\u0662\u0663.tif"_s);
}

void TestFilenameRule::file_tests() {
    QFETCH(FilenameRuleConfig, config);
    QFETCH(QString, path);
    QFETCH(std::vector<AuditIssue>, findings);

    // Every row's config must pass validation first, so each outcome comes from the file checks
    // rather than from a configuration finding.
    QCOMPARE(validate_filename_rule_config(config), std::nullopt);
    test::compare_issues(evaluate(config, {path}), findings);
}

void TestFilenameRule::findings_follow_the_test_order() {
    const FilenameRuleConfig config = make_config([](auto& c) {
        c.required_prefix = u"P-"_s;
        c.required_suffix_before_extension = u"-s"_s;
        c.require_version = true;
        c.version_prefix = u"v"_s;
        c.required_date_format = u"%Y%m%d"_s;
        c.prohibited_characters = {u" "_s};
        c.max_filename_length = 5;
        c.name_pattern_regex = u"P-.*"_s;
    });
    const auto titles = [&](const QString& path) {
        QStringList found;
        for (const AuditIssue& issue : evaluate(config, {path})) {
            found.append(issue.relative_path.value_or(u"<absent>"_s) + u": "_s + issue.title);
        }
        return found;
    };
    const QString draft = u"my draft.txt: "_s;
    // All seven checks fail for "my draft.txt", and the findings come out in that fixed order.
    // "P-v2-s.txt" passes the prefix, the suffix on stem "P-v2-s", the version, the space check
    // and the pattern. Only the missing date and its length of 10 against a maximum of 5 remain.
    QCOMPARE(titles(u"my draft.txt"_s),
             (QStringList{draft + u"Filename prefix requirement not met"_s,
                          draft + u"Filename suffix requirement not met"_s,
                          draft + u"Version indicator missing"_s, draft + u"Date requirement not met"_s,
                          draft + u"Prohibited character detected"_s, draft + u"Filename length exceeded"_s,
                          draft + u"Filename pattern requirement not met"_s}));
    QCOMPARE(titles(u"P-v2-s.txt"_s), (QStringList{u"P-v2-s.txt: Date requirement not met"_s,
                                                   u"P-v2-s.txt: Filename length exceeded"_s}));
}

void TestFilenameRule::broken_version_regex_fails_the_rule_even_when_unused() {
    const FilenameRuleConfig config = make_config([](auto& c) { c.version_regex = u"v(\\d"_s; });
    // Validation skips version settings while require_version is off, yet evaluate still compiles
    // version_regex and throws PatternError.
    QCOMPARE(validate_filename_rule_config(config), std::nullopt);

    const ScanInventory inventory = test::InventoryBuilder().file(u"a.txt"_s).build();
    QVERIFY_THROWS_EXCEPTION(PatternError, FilenameValidationRule(config).evaluate(inventory));

    // run_audit catches the exception and reports one "Rule execution error". Its explanation
    // names the rule and carries the compile error, in place of any finding for a.txt.
    const AuditResult result = run_audit(inventory, {std::make_shared<FilenameValidationRule>(config)});
    QCOMPARE(result.issues.size(), 1u);
    const AuditIssue& issue = result.issues.front();
    QCOMPARE(issue.title, u"Rule execution error"_s);
    const QString lead = u"Rule 'filename_validation' failed: version_regex is invalid: "_s;
    QVERIFY2(issue.explanation.startsWith(lead) && issue.explanation.size() > lead.size(),
             qPrintable(issue.explanation));
}

// (a|aa)+ slips past the nested-quantifier check, yet backtracks exponentially on a long run of
// "a" that cannot match. The capped match must count as a failed match for that file: reported, never
// passed, never hanging, and logged without the name.
void TestFilenameRule::runaway_pattern_counts_as_no_match() {
    QTemporaryDir diagnostics_dir;
    test::ScopedEnv env;
    // Diagnostics are pointed at the temporary folder through the environment before they are
    // initialized, so the log read below belongs to this test alone.
    env.set("TOLVERN_DIAGNOSTICS_DIR", diagnostics_dir.path().toUtf8());
    reset_diagnostics_for_tests();
    initialize_diagnostics();

    const FilenameRuleConfig config = make_config([](auto& c) { c.name_pattern_regex = u"(a|aa)+"_s; });
    QCOMPARE(validate_filename_rule_config(config), std::nullopt);
    // A short run of "a" matches and passes, so only the long name below exercises the limit.
    QVERIFY(evaluate(config, {u"aaaa"_s}).empty());

    // 80 "a" followed by "b" cannot match. Only this file is reported, with the ordinary pattern
    // finding rather than an error.
    const QString runaway = QString(80, u'a') + u"b"_s;
    const std::vector<AuditIssue> issues = evaluate(config, {u"aaaa"_s, runaway});
    QCOMPARE(issues.size(), 1u);
    QCOMPARE(issues.front().title, u"Filename pattern requirement not met"_s);
    QCOMPARE(issues.front().relative_path.value_or(QString()), runaway);

    QFile log(QDir(diagnostics_dir.path()).filePath(u"logs/selvane.log"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Reset comes before the checks, because a failing QVERIFY returns at once and would otherwise
    // leave diagnostics writing into a folder that is about to be removed.
    reset_diagnostics_for_tests();
    QVERIFY2(text.contains(u"event=regex_match_limit_reached"_s), qPrintable(text));
    QVERIFY(text.contains(u"setting=name_pattern_regex"_s));
    QVERIFY(!text.contains(runaway));
}

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestFilenameRule)
#include "test_filename_rule.moc"
