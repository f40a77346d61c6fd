/*
 * Tests how receipt data is built, normalized and validated before rendering. Helpers make a valid
 * input whose summary is computed from its findings. Each test then changes one thing and checks
 * the derived field or the exact validation message. The tests cover the display name, the
 * resolved root path, timestamp conversion, removal of duplicate text, the order of validation
 * checks (shared by building, rendering and export), rule labels, and which parts of a text need
 * the fallback font.
 */
#include "diagnostics/version.h"
#include "fixtures/temp_tree.h"
#include "reports/pdf_receipt.h"
#include "reports/pdf_receipt_fonts.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace norvale {
namespace {

AuditIssue finding(Severity severity, const QString& title = u"Problem"_s) {
    AuditIssue issue;
    issue.issue_code = IssueCode::EMPTY_FILE;
    issue.severity = severity;
    issue.relative_path = u"a/b.txt"_s;
    issue.title = title;
    issue.explanation = u"The file is empty."_s;
    issue.rule_id = u"empty_file"_s;
    return issue;
}

// Counts are computed per severity, so `input_with` always gives a summary that matches its
// findings.
AuditSummary summary_of(const std::vector<AuditIssue>& issues) {
    AuditSummary summary;
    summary.total_files_scanned = 7;
    summary.total_folders_scanned = 3;
    for (const AuditIssue& issue : issues) {
        summary.info_issue_count += issue.severity == Severity::INFO;
        summary.warn_issue_count += issue.severity == Severity::WARN;
        summary.fail_issue_count += issue.severity == Severity::FAIL;
    }
    summary.total_issue_count = static_cast<int>(issues.size());
    summary.overall_result = overall_result_of(issues);
    return summary;
}

PdfReceiptInput input_with(std::vector<AuditIssue> issues) {
    PdfReceiptInput input;
    input.package_root = u"/deliveries/Spring 2025"_s;
    input.summary = summary_of(issues);
    input.issues = share_audit_issues(std::move(issues));
    input.profile_name = u"Print delivery"_s;
    input.generated_utc = QDateTime(QDate(2025, 3, 1), QTime(12, 0, 0), QTimeZone::utc());
    return input;
}

// Has one finding of each severity, so every count is 1 and the result is FAIL. The validation
// rows change from this starting point.
PdfReceiptData valid_data() {
    return build_pdf_receipt_data(
        input_with({finding(Severity::FAIL), finding(Severity::WARN), finding(Severity::INFO)}));
}

} // namespace

using Mutation = std::function<void(PdfReceiptData&)>;

} // namespace norvale

// A test column can only hold a type registered with the meta-type system. The macro must be used
// at global scope, which is why the namespace is closed first.
Q_DECLARE_METATYPE(norvale::Mutation)

namespace norvale {

class PdfReceiptDataTest : public QObject {
    Q_OBJECT

private slots:
    void builds_counts_and_identity_from_the_check() {
        PdfReceiptInput input = input_with({finding(Severity::FAIL), finding(Severity::INFO)});
        input.profile_id = u"print"_s;
        input.audit_completed_at = u"2025-03-01T11:59:00.5+00:00"_s;
        input.manifest_reference = u"spring.json"_s;
        // 13:00:59.999 at UTC+1 is 12:00:59.999 UTC. The receipt writes whole seconds, so it reads
        // 12:00:59+00:00.
        input.generated_utc = QDateTime(QDate(2025, 3, 1), QTime(13, 0, 59, 999), QTimeZone(3600));
        const PdfReceiptData data = build_pdf_receipt_data(input);
        QCOMPARE(data.package_display_name, u"Spring 2025"_s);
        QCOMPARE(data.total_files, 7);
        QCOMPARE(data.total_folders, 3);
        QCOMPARE(data.fail_count, 1);
        QCOMPARE(data.warn_count, 0);
        QCOMPARE(data.info_count, 1);
        QCOMPARE(data.total_issue_count, 2);
        QCOMPARE(data.overall_result, OverallResult::FAIL);
        // The two shared pointers are compared, so this passes only if the data holds the same
        // issue list as the input.
        QVERIFY(data.issues == input.issues); // shared, not copied
        QCOMPARE(data.generated_utc_iso, u"2025-03-01T12:00:59+00:00"_s);
        QCOMPARE(data.tolvern_version, application_version());
        QCOMPARE(data.profile_id, std::optional<QString>(u"print"_s));
        QCOMPARE(data.audit_completed_at, input.audit_completed_at);
        QCOMPARE(data.manifest_reference, input.manifest_reference);
        // No root path was given, so the resolved path stays empty rather than being taken from
        // `package_root`.
        QVERIFY(!data.package_root_path);
    }

    void display_name_data() {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        QTest::newRow("given name wins") << u"/x/pkg"_s << u"Client package"_s << u"Client package"_s;
        QTest::newRow("last component") << u"/x/pkg"_s << QString() << u"pkg"_s;
        QTest::newRow("trailing separator") << u"/x/pkg/"_s << QString() << u"pkg"_s;
        // A given name always wins. Otherwise the last path part is used, ignoring a trailing
        // separator, and a bare root is shown as itself.
        QTest::newRow("a bare root shows the root") << u"/"_s << QString() << u"/"_s;
    }

    void display_name() {
        QFETCH(QString, root);
        QFETCH(QString, given);
        QFETCH(QString, shown);
        PdfReceiptInput input = input_with({});
        input.package_root = root;
        if (!given.isEmpty()) {
            input.package_display_name = given;
        }
        QCOMPARE(build_pdf_receipt_data(input).package_display_name, shown);
    }

    void root_path_is_made_absolute_and_resolved() {
        TempTree tree;
        tree.make_dir(u"real/pkg"_s);
        QVERIFY(QFile::link(tree.path(u"real"_s), tree.path(u"link"_s)));
        const QString real = QFileInfo(tree.path(u"real/pkg"_s)).canonicalFilePath();
        const QString previous = QDir::currentPath();
        // The relative path is resolved against the current folder, so the tree root becomes the
        // current folder for the build.
        QVERIFY(QDir::setCurrent(tree.root()));
        PdfReceiptInput input = input_with({});
        input.package_root_path = u"link/./other/../pkg"_s;
        const PdfReceiptData data = build_pdf_receipt_data(input);
        // The current folder is restored before QCOMPARE, because a failed QCOMPARE returns at
        // once and would leave it changed.
        QDir::setCurrent(previous);
        QCOMPARE(data.package_root_path, std::optional<QString>(QDir::toNativeSeparators(real)));
    }

    // Entries are trimmed, blanks are dropped, and later duplicates are removed. Duplicates are
    // matched without regard to case, in a way where "Straße" and "STRASSE" match. The first
    // spelling, trimmed, is kept.
    void text_lists_are_deduplicated() {
        PdfReceiptInput input = input_with({});
        input.checks_performed = {u" Required files "_s, u"REQUIRED FILES"_s, u""_s,           u"  "_s,
                                  u"Straße rule"_s,      u"STRASSE RULE"_s,   u"Empty files"_s};
        input.extra_does_not_confirm = {u"It does not check fonts."_s, u"\t"_s,
                                        u"it does NOT check fonts."_s};
        const PdfReceiptData data = build_pdf_receipt_data(input);
        QCOMPARE(data.checks_performed,
                 (QStringList{u"Required files"_s, u"Straße rule"_s, u"Empty files"_s}));
        QCOMPARE(data.extra_does_not_confirm, QStringList{u"It does not check fonts."_s});
    }

    // Each row makes the valid data invalid in one way. Several rows break two rules at once,
    // which fixes which check runs first: the display name before the profile name, and folders
    // before the severity counts.
    void validation_data() {
        QTest::addColumn<Mutation>("mutate");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank display name")
            << Mutation([](PdfReceiptData& d) { d.package_display_name = u" "_s; })
            << u"package_display_name must be a non-blank string."_s;
        QTest::newRow("blank profile name") << Mutation([](PdfReceiptData& d) { d.profile_name = u"\t"_s; })
                                            << u"profile_name must be a non-blank string."_s;
        QTest::newRow("display name checked first") << Mutation([](PdfReceiptData& d) {
            d.profile_name.clear();
            d.package_display_name.clear();
        }) << u"package_display_name must be a non-blank string."_s;
        QTest::newRow("negative files") << Mutation([](PdfReceiptData& d) { d.total_files = -1; })
                                        << u"total_files must be an integer >= 0."_s;
        QTest::newRow("negative folders before negative counts") << Mutation([](PdfReceiptData& d) {
            d.total_folders = -1;
            d.info_count = -1;
        }) << u"total_folders must be an integer >= 0."_s;
        QTest::newRow("negative total") << Mutation([](PdfReceiptData& d) { d.total_issue_count = -3; })
                                        << u"total_issue_count must be an integer >= 0."_s;
        QTest::newRow("total differs from findings") << Mutation([](PdfReceiptData& d) {
            std::vector<AuditIssue> fewer = *d.issues;
            fewer.pop_back();
            d.issues = share_audit_issues(std::move(fewer));
        }) << u"total_issue_count must match number of issues."_s;
        // With info_count 2, the counts 2 + 1 + 1 = 4 do not add up to the 3 issues.
        QTest::newRow("counts do not add up") << Mutation([](PdfReceiptData& d) { d.info_count = 2; })
                                              << u"info/warn/fail counts must sum to total_issue_count."_s;
        // 2 + 0 + 1 = 3 matches the total, so only the check against each issue's actual severity
        // can catch this.
        QTest::newRow("counts disagree with severities") << Mutation([](PdfReceiptData& d) {
            d.info_count = 2;
            d.warn_count = 0;
        }) << u"Issue severities must match info_count/warn_count/fail_count."_s;
        QTest::newRow("FAIL finding needs FAIL")
            << Mutation([](PdfReceiptData& d) { d.overall_result = OverallResult::PASS_WITH_WARNINGS; })
            << u"overall_result must be FAIL when any FAIL issues are present."_s;
        QTest::newRow("PASS with a WARN finding") << Mutation([](PdfReceiptData& d) {
            d.issues = share_audit_issues({finding(Severity::WARN)});
            d.fail_count = d.info_count = 0;
            d.warn_count = d.total_issue_count = 1;
            d.overall_result = OverallResult::PASS;
        }) << u"overall_result must be PASS_WITH_WARNINGS when WARN issues exist and FAIL issues do not."_s;
        QTest::newRow("INFO findings need PASS") << Mutation([](PdfReceiptData& d) {
            d.issues = share_audit_issues({finding(Severity::INFO)});
            d.fail_count = d.warn_count = 0;
            d.info_count = d.total_issue_count = 1;
            d.overall_result = OverallResult::PASS_WITH_WARNINGS;
        }) << u"overall_result must be PASS when only INFO issues (or none) are present."_s;
        QTest::newRow("blank explanation") << Mutation([](PdfReceiptData& d) {
            std::vector<AuditIssue> changed = *d.issues;
            // Index 1 is the WARN finding. Blank means only whitespace, so a single space is
            // refused.
            changed[1].explanation = u" "_s;
            d.issues = share_audit_issues(std::move(changed));
        }) << u"issue explanation must not be blank."_s;
    }

    void validation() {
        QFETCH(Mutation, mutate);
        QFETCH(QString, message);
        PdfReceiptData data = valid_data();
        // The unchanged data must pass first, so the error below can only come from the mutation.
        validate_pdf_receipt_data(data);
        mutate(data);
        try {
            validate_pdf_receipt_data(data);
            QFAIL("invalid receipt data was accepted");
        } catch (const PdfReceiptValidationError& error) {
            QCOMPARE(error.message(), message);
        }
        // Rendering and export refuse the same data before doing anything else.
        try {
            build_pdf_receipt_bytes(data);
            QFAIL("invalid receipt data was rendered");
        } catch (const PdfReceiptValidationError& error) {
            QCOMPARE(error.message(), message);
        }
        TempTree tree;
        try {
            // The destination is empty, yet the validation error is expected, not the
            // blank-destination I/O error. This shows that data is checked before the destination.
            export_pdf_receipt(data, QString(), false, tree.root());
            QFAIL("invalid receipt data was exported");
        } catch (const PdfReceiptValidationError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    // `build_pdf_receipt_data` validates its own result, so a mismatched summary or a blank
    // profile name fails at build time.
    void builder_validates() {
        PdfReceiptInput input = input_with({finding(Severity::WARN)});
        input.summary.overall_result = OverallResult::PASS;
        QVERIFY_THROWS_EXCEPTION(PdfReceiptValidationError, build_pdf_receipt_data(input));
        input = input_with({});
        input.profile_name = u"   "_s;
        QVERIFY_THROWS_EXCEPTION(PdfReceiptValidationError, build_pdf_receipt_data(input));
    }

    void rule_labels_data() {
        QTest::addColumn<QString>("rule_id");
        QTest::addColumn<QString>("label");
        QTest::newRow("required files") << u"required_files"_s << u"Required files"_s;
        QTest::newRow("min count") << u"min_total_file_count"_s << u"File-count requirements"_s;
        QTest::newRow("max count") << u"max_total_file_count"_s << u"File-count requirements"_s;
        QTest::newRow("required extension") << u"required_extension_present"_s << u"Required file types"_s;
        QTest::newRow("sequence") << u"missing_sequence"_s << u"Numbered-sequence validation"_s;
        QTest::newRow("duplicates") << u"duplicate_content"_s << u"Exact duplicate-content detection"_s;
        QTest::newRow("scanner") << u"scanner"_s << u"Package scanning"_s;
        // An id not in the table has underscores replaced by spaces, and each word is capitalized
        // with the rest in lower case. "size_THRESHOLD_consistency" becomes "Size Threshold
        // Consistency".
        QTest::newRow("unknown id") << u"custom_rule_x"_s << u"Custom Rule X"_s;
        QTest::newRow("unknown id, mixed case")
            << u"size_THRESHOLD_consistency"_s << u"Size Threshold Consistency"_s;
        // The table lookup is case-sensitive, so "Required_Files" goes through the general rule
        // and keeps the capital F.
        QTest::newRow("table ids are exact") << u"Required_Files"_s << u"Required Files"_s;
    }

    void rule_labels() {
        QFETCH(QString, rule_id);
        QFETCH(QString, label);
        QCOMPARE(pdf_receipt_rule_label(rule_id), label);
    }

    // Characters next to each other that code page 1252 cannot encode form one run, and anything
    // it can encode, including spaces, ends the run. A character outside the basic plane is one
    // run two UTF-16 units long. The C1 control 0x81 has no character in code page 1252.
    void fallback_runs_cover_what_code_page_1252_cannot_encode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fallback_parts");
        QTest::newRow("accents, euro and typographic quotes stay")
            << u"Caf\u00E9 \u20AC \u201Cq\u201D \u2013 \u0160"_s << QStringList{};
        QTest::newRow("chinese within latin")
            << u"Profile \u4E2D\u6587 v2"_s << QStringList{u"\u4E2D\u6587"_s};
        QTest::newRow("japanese and korean runs")
            << u"\u65E5\u672C a \uD55C\uAD6D"_s << QStringList{u"\u65E5\u672C"_s, u"\uD55C\uAD6D"_s};
        QTest::newRow("outside the basic plane") << u"x\U00020BB7y"_s << QStringList{u"\U00020BB7"_s};
        QTest::newRow("C1 controls are not code page 1252") << u"a\u0081b"_s << QStringList{u"\u0081"_s};
        QTest::newRow("greek") << u"\u03B1\u03B2"_s << QStringList{u"\u03B1\u03B2"_s};
    }

    void fallback_runs_cover_what_code_page_1252_cannot_encode() {
        QFETCH(QString, text);
        QFETCH(QStringList, fallback_parts);
        QStringList parts;
        for (const pdf::FontRun& run : fallback_font_runs(text, u"Fallback"_s)) {
            QCOMPARE(run.font_family, u"Fallback"_s);
            // `start` and `length` are UTF-16 offsets into `text`, so `mid` takes out exactly the
            // part each run covers.
            parts.append(text.mid(run.start, run.length));
        }
        QCOMPARE(parts, fallback_parts);
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::PdfReceiptDataTest)
#include "test_pdf_receipt_data.moc"
