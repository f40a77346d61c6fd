/*
 * Checks the CSV report layer one piece at a time. It covers how single cells are neutralised
 * against spreadsheet formulas, how values become text and when fields are quoted. It also checks
 * the row order and column layout of the issues, verification, comparison and table-rows builders.
 * Finally it tests how the four export functions write, refuse or protect destination files.
 * run_export puts the four exports behind one call that returns the error message, so data-driven
 * rows can compare report kinds, error classes and messages the same way. Each of those tests uses
 * a TempTree scratch directory.
 */
#include "fixtures/temp_tree.h"
#include "reports/comparison_csv.h"
#include "reports/csv_safety.h"
#include "reports/csv_writer.h"
#include "reports/issues_csv.h"
#include "reports/table_rows_csv.h"
#include "reports/verification_csv.h"

#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace norvale {
namespace {

// Fills a digest column with 64 copies of one character, so rows are easy to tell apart in the
// expected text.
QString digest(char c) {
    return QString(64, QLatin1Char(c));
}

// Takes rule_id before title, but AuditIssue is built in its own member order (code, severity,
// path, title, explanation, expected, actual, rule_id), so the braces below reorder the arguments.
AuditIssue finding(Severity severity, IssueCode code, std::optional<QString> path, const QString& rule_id,
                   const QString& title, const QString& explanation,
                   std::optional<QString> expected = std::nullopt,
                   std::optional<QString> actual = std::nullopt) {
    return AuditIssue{
        code, severity, std::move(path), title, explanation, std::move(expected), std::move(actual), rule_id};
}

// Stored in the test data as int, because QTest columns take plain types.
enum ReportKind { IssuesReport, VerificationReport, ComparisonReport, TableRowsReport };

// Runs one report export; returns the message of the report's own IO error, or nothing on success.
// Any other exception escapes and fails the test.
std::optional<QString> run_export(int kind, const QString& destination, bool overwrite,
                                  const std::vector<QString>& roots) {
    // The issues and verification exports take a single optional root, which is the first one
    // given. The comparison and table-rows exports take the whole list, so only they can reject a
    // destination under the second root.
    const std::optional<QString> root = roots.empty() ? std::nullopt : std::optional<QString>(roots.front());
    try {
        switch (kind) {
        case IssuesReport:
            // The non-ASCII name is later checked for in the file as UTF-8 bytes.
            export_issues_csv({finding(Severity::WARN, IssueCode::EMPTY_FILE, u"Größe.txt"_s, u"empty_file"_s,
                                       u"Empty"_s, u"x"_s)},
                              destination, overwrite, root);
            break;
        case VerificationReport: {
            ManifestVerificationResult verification;
            verification.missing_files = {u"Größe.txt"_s};
            export_verification_csv(verification, destination, overwrite, root);
            break;
        }
        case ComparisonReport: {
            ManifestComparisonResult comparison;
            comparison.added_files = {ComparedFile{u"Größe.txt"_s, 3, digest('a')}};
            export_comparison_csv(comparison, destination, overwrite, roots);
            break;
        }
        case TableRowsReport:
            export_table_rows_csv({u"File"_s}, {{u"Größe.txt"_s}}, destination, overwrite, roots);
            break;
        }
    } catch (const CsvReportIOError& error) {
        // Each catch returns the real message only when its error class belongs to the report
        // being run. A mismatched class returns a text that no expected message equals, so the
        // comparison fails.
        return kind == IssuesReport ? error.message() : u"wrong error class"_s;
    } catch (const VerificationCsvReportIOError& error) {
        return kind == VerificationReport ? error.message() : u"wrong error class"_s;
    } catch (const ComparisonCsvReportIOError& error) {
        return kind == ComparisonReport ? error.message() : u"wrong error class"_s;
    } catch (const TableRowsCsvIOError& error) {
        return kind == TableRowsReport ? error.message() : u"wrong error class"_s;
    }
    return std::nullopt;
}

} // namespace

class CsvReportsTest : public QObject {
    Q_OBJECT

private slots:
    // The rule shown here: an apostrophe is prepended when the first character that is not a
    // space, tab, CR or LF is -, =, + or @. Text made only of blanks is left alone, and an
    // existing leading apostrophe is not doubled. NUL becomes the four characters \x00. In the
    // "nul before equals" row the leading NUL comes first, so no apostrophe is added.
    void sanitizes_cells_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"notes.docx"_s << u"notes.docx"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("minus") << u"-notes.docx"_s << u"'-notes.docx"_s;
        QTest::newRow("equals") << u"=SUM(A1)"_s << u"'=SUM(A1)"_s;
        QTest::newRow("plus") << u"+1"_s << u"'+1"_s;
        QTest::newRow("at") << u"@cmd"_s << u"'@cmd"_s;
        QTest::newRow("blank then equals") << u" =x"_s << u"' =x"_s;
        QTest::newRow("tab cr lf then minus") << u"\t\r\n-1"_s << u"'\t\r\n-1"_s;
        QTest::newRow("only white space") << u" \t"_s << u" \t"_s;
        QTest::newRow("prefix later") << u"a=b"_s << u"a=b"_s;
        QTest::newRow("other first character") << u"'=x"_s << u"'=x"_s;
        QTest::newRow("nul inside") << u"a"_s + QChar(u'\0') + u"b"_s << u"a\\x00b"_s;
        QTest::newRow("nul before equals") << QString(QChar(u'\0')) + u"=1"_s << u"\\x00=1"_s;
        QTest::newRow("nul after minus") << u"-"_s + QChar(u'\0') << u"'-\\x00"_s;
    }
    void sanitizes_cells() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(sanitize_for_spreadsheet(text), expected);
    }

    // A default value, a nullopt and an empty string all give an empty cell. The integer's
    // magnitude is above 2^53, which a double cannot hold exactly, so it must be printed from the
    // integer. Leading zeros in text stay.
    void serializes_values() {
        QCOMPARE(serialize_csv_value(CsvValue{}), QString());
        QCOMPARE(serialize_csv_value(csv_value(std::optional<QString>())), QString());
        QCOMPARE(serialize_csv_value(csv_value(std::optional<QString>(u""_s))), QString());
        QCOMPARE(serialize_csv_value(qint64(-9007199254740993)), u"-9007199254740993"_s);
        QCOMPARE(serialize_csv_value(u"0012"_s), u"0012"_s);
    }

    // Quoting starts only on a comma, a double quote, LF or CR; spaces and semicolons stay bare.
    // Embedded quotes are doubled, as in "say ""hi""".
    void quotes_fields_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"a b;c"_s << u"a b;c"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("comma") << u"a,b"_s << u"\"a,b\""_s;
        QTest::newRow("quote") << u"say \"hi\""_s << u"\"say \"\"hi\"\"\""_s;
        QTest::newRow("line feed") << u"a\nb"_s << u"\"a\nb\""_s;
        QTest::newRow("carriage return") << u"a\rb"_s << u"\"a\rb\""_s;
    }
    void quotes_fields() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(csv_field(value), expected);
    }

    // Rows are sorted by severity (FAIL, WARN, INFO), then by code, then by path. Paths are
    // compared before sanitising: "(a.txt" comes ahead of "-notes.docx", but after sanitising
    // "'-notes.docx" would sort first, since ' is below (. The missing path leaves an empty cell.
    // z.txt stays ahead of Z.txt, as given, although plain code-unit order would put Z first.
    void issues_csv_orders_sanitises_and_quotes() {
        const std::vector<AuditIssue> issues = {
            finding(Severity::INFO, IssueCode::EMPTY_FILE, u"z.txt"_s, u"empty_file"_s, u"Empty file"_s,
                    u"File is empty."_s, std::nullopt, u"0 bytes"_s),
            finding(Severity::INFO, IssueCode::EMPTY_FILE, u"Z.txt"_s, u"empty_file"_s, u"Empty file"_s,
                    u"File is empty."_s, std::nullopt, u"0 bytes"_s),
            finding(Severity::FAIL, IssueCode::MISSING_REQUIRED_FILE, u"=b.txt"_s, u"required_files"_s,
                    u"Missing required file"_s, u"Line one"_s + QChar(u'\0') + u"two"_s, u""_s),
            finding(Severity::WARN, IssueCode::INVALID_FILENAME, u"a,b.txt"_s, u"filename_validation"_s,
                    u" =SUM(A1)"_s, u"Has \"quotes\""_s, u"prefix\nline"_s, u"x"_s),
            finding(Severity::FAIL, IssueCode::MISSING_REQUIRED_FILE, u"(a.txt"_s, u"required_files"_s,
                    u"Missing required file"_s, u"Gone."_s),
            finding(Severity::FAIL, IssueCode::FILE_TOO_LARGE, std::nullopt, u"max_file_size"_s,
                    u"Too large"_s, u"Big."_s, u"<= 10"_s, u"20"_s),
            finding(Severity::FAIL, IssueCode::MISSING_REQUIRED_FILE, u"-notes.docx"_s, u"required_files"_s,
                    u"Missing required file"_s, u"Gone."_s),
        };
        const QString expected =
            u"issue_code,severity,relative_path,rule_id,title,explanation,expected,actual\n"
            "FILE_TOO_LARGE,FAIL,,max_file_size,Too large,Big.,<= 10,20\n"
            "MISSING_REQUIRED_FILE,FAIL,(a.txt,required_files,Missing required file,Gone.,,\n"
            "MISSING_REQUIRED_FILE,FAIL,'-notes.docx,required_files,Missing required file,Gone.,,\n"
            "MISSING_REQUIRED_FILE,FAIL,'=b.txt,required_files,Missing required file,Line one\\x00two,,\n"
            "INVALID_FILENAME,WARN,\"a,b.txt\",filename_validation,' =SUM(A1),\"Has "
            "\"\"quotes\"\"\",\"prefix\nline\",x\n"
            "EMPTY_FILE,INFO,z.txt,empty_file,Empty file,File is empty.,,0 bytes\n"
            "EMPTY_FILE,INFO,Z.txt,empty_file,Empty file,File is empty.,,0 bytes\n"_s;
        QCOMPARE(build_issues_csv_text(issues), expected);
        // With no issues the text is the header line alone, still ending in a newline.
        QCOMPARE(build_issues_csv_text({}), CSV_COLUMNS.join(u',') + u'\n');
    }

    // Rows are grouped as MISSING, UNEXPECTED, MODIFIED and then SCAN_ISSUE, and each group is
    // sorted by path, whatever order the input lists use. The reason text follows ModifiedKind. A
    // scan issue without a relative path leaves that cell empty and sorts first. The size
    // mismatch's absent digest leaves a trailing empty cell.
    void verification_csv_rows() {
        ManifestVerificationResult verification;
        verification.missing_files = {u"b.txt"_s, u"A.txt"_s};
        verification.unexpected_files = {u"=calc.txt"_s};
        verification.modified_files = {
            ModifiedFile{u"m2.bin"_s, ModifiedKind::SIZE_MISMATCH, 10, 12, digest('1'), std::nullopt},
            ModifiedFile{u"m1.bin"_s, ModifiedKind::HASH_MISMATCH, 5, 5, digest('2'), digest('3')},
        };
        ScanIssue unreadable;
        unreadable.message = u"Cannot read folder, access denied"_s;
        unreadable.relative_path = u"sub"_s;
        ScanIssue root_missing;
        root_missing.message = u"Folder is missing"_s;
        verification.scan_issues = {unreadable, root_missing};
        const QString expected =
            u"status,relative_path,reason,expected_size,actual_size,expected_sha256,actual_sha256\n"
            "MISSING,A.txt,File was present in the saved record but is missing now,,,,\n"
            "MISSING,b.txt,File was present in the saved record but is missing now,,,,\n"
            "UNEXPECTED,'=calc.txt,File was not present in the saved record,,,,\n"
            "MODIFIED,m1.bin,File contents changed,5,5,"_s +
            digest('2') + u","_s + digest('3') +
            u"\n"
            "MODIFIED,m2.bin,File size changed,10,12,"_s +
            digest('1') +
            u",\n"
            "SCAN_ISSUE,,Folder is missing,,,,\n"
            "SCAN_ISSUE,sub,\"Cannot read folder, access denied\",,,,\n"_s;
        QCOMPARE(build_verification_csv_text(verification), expected);

        // An exact match has no rows to list, so only the header remains.
        ManifestVerificationResult exact;
        exact.status = VerificationStatus::EXACT_MATCH;
        QCOMPARE(build_verification_csv_text(exact), VERIFICATION_CSV_COLUMNS.join(u',') + u'\n');
    }

    // The removed a.txt and the added new/a.txt are also paired as LIKELY_RENAMED, yet both still
    // get their own ADDED and REMOVED rows. Unchanged rows sort by raw path ("-U.txt" before
    // "u.txt"), and the sanitised path fills both path columns.
    void comparison_csv_rows() {
        ManifestComparisonResult comparison;
        comparison.status = ComparisonStatus::CHANGED;
        comparison.added_files = {ComparedFile{u"new/a.txt"_s, 4, digest('a')}};
        comparison.removed_files = {ComparedFile{u"a.txt"_s, 4, digest('a')}};
        comparison.modified_files = {ModifiedComparisonFile{u"m.txt"_s, 1, 20, digest('b'), digest('c')}};
        comparison.unchanged_files = {ComparedFile{u"u.txt"_s, 7, digest('d')},
                                      ComparedFile{u"-U.txt"_s, 0, digest('e')}};
        comparison.likely_renamed_files = {LikelyRenamedFile{u"a.txt"_s, u"new/a.txt"_s, 4, digest('a')}};
        const QString a = digest('a');
        const QString expected =
            u"change_type,old_path,new_path,old_size,new_size,old_sha256,new_sha256\n"_s +
            u"ADDED,,new/a.txt,,4,,"_s + a + u"\n"_s + //
            u"REMOVED,a.txt,,4,,"_s + a + u",\n"_s +   //
            u"MODIFIED,m.txt,m.txt,1,20,"_s + digest('b') + u","_s + digest('c') + u"\n"_s +
            u"LIKELY_RENAMED,a.txt,new/a.txt,4,4,"_s + a + u","_s + a + u"\n"_s +
            u"UNCHANGED,'-U.txt,'-U.txt,0,0,"_s + digest('e') + u","_s + digest('e') + u"\n"_s +
            u"UNCHANGED,u.txt,u.txt,7,7,"_s + digest('d') + u","_s + digest('d') + u"\n"_s;
        QCOMPARE(build_comparison_csv_text(comparison), expected);
    }

    void table_rows_csv_keeps_the_shown_order() {
        // The rows as a table showed them, never sorted again; every cell under the one cell policy.
        const QString text =
            build_table_rows_csv_text({u"Status"_s, u"File"_s, u"Details"_s},
                                      {{u"Unexpected"_s, u"z.txt"_s, u"Size 10, was 9"_s},
                                       {u"Missing"_s, u"=cmd|' /C calc'!A0"_s, u"a \u202Eevil"_s},
                                       {u"Missing"_s, u"a.txt"_s, u"say \"hi\"\nbye"_s}});
        // Rows stay in the given order, not sorted. The right-to-left override U+202E is written
        // as the visible text <U+202E>.
        QCOMPARE(text, u"Status,File,Details\n"
                       u"Unexpected,z.txt,\"Size 10, was 9\"\n"
                       u"Missing,'=cmd|' /C calc'!A0,a <U+202E>evil\n"
                       u"Missing,a.txt,\"say \"\"hi\"\"\nbye\"\n"_s);
        // Zero rows still gives the header line.
        QCOMPARE(build_table_rows_csv_text({u"Status"_s}, {}), u"Status\n"_s);
    }

    void exports_write_exact_utf8_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("issues") << int(IssuesReport);
        QTest::newRow("verification") << int(VerificationReport);
        QTest::newRow("comparison") << int(ComparisonReport);
        QTest::newRow("table rows") << int(TableRowsReport);
    }
    void exports_write_exact_utf8() {
        QFETCH(int, kind);
        TempTree tree;
        const QString package = tree.make_dir(u"package"_s);
        const QString destination = tree.path(u"out/report.csv"_s);
        tree.make_dir(u"out"_s);
        // First run: the destination does not exist yet, so the export succeeds without overwrite.
        QCOMPARE(run_export(kind, destination, false, {package}), std::nullopt);
        const QByteArray bytes = tree.read_file(u"out/report.csv"_s);
        // The bytes have no UTF-8 byte order mark and no CR, and they end with LF. They contain
        // the UTF-8 encoding of the name that run_export used.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(!bytes.contains('\r'));
        QVERIFY(bytes.endsWith('\n'));
        QVERIFY(bytes.contains("Gr\xC3\xB6\xC3\x9F"
                               "e.txt"));
        // The out folder holds nothing but the report, so no temporary file was left behind.
        QCOMPARE(QDir(tree.path(u"out"_s)).entryList(QDir::Files), QStringList{u"report.csv"_s});

        // An existing file stays as it was unless the caller agreed to replace it.
        tree.write_file(u"out/report.csv"_s, "keep");
        // With overwrite off, an existing file causes this exact message and keeps its content.
        // With overwrite on, it is replaced by the same bytes as the first run.
        QCOMPARE(run_export(kind, destination, false, {package}),
                 u"CSV destination '%1' already exists and overwrite is disabled."_s.arg(destination));
        QCOMPARE(tree.read_file(u"out/report.csv"_s), QByteArray("keep"));
        QCOMPARE(run_export(kind, destination, true, {package}), std::nullopt);
        QCOMPARE(tree.read_file(u"out/report.csv"_s), bytes);
    }

    // Issues and verification exports are tested only against the first root. Comparison and
    // table-rows exports are also tested against the second root. Messages ending in ": " are
    // matched as a prefix, because system detail follows them.
    void exports_refuse_destinations_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("destination"); // relative to the tree
        QTest::addColumn<QString>("expected");    // "{path}" is the absolute destination
        QTest::newRow("issues equal")
            << int(IssuesReport) << u"first"_s << u"CSV destination cannot be the audited root path."_s;
        QTest::newRow("issues inside") << int(IssuesReport) << u"first/sub/r.csv"_s
                                       << u"CSV destination cannot be inside the audited root path."_s;
        QTest::newRow("issues directory")
            << int(IssuesReport) << u"elsewhere"_s << u"CSV destination '{path}' is a directory."_s;
        QTest::newRow("verification inside")
            << int(VerificationReport) << u"first/r.csv"_s
            << u"Verification CSV destination cannot be inside the verified folder root path."_s;
        QTest::newRow("verification equal")
            << int(VerificationReport) << u"first"_s
            << u"Verification CSV destination cannot be the verified folder root path."_s;
        QTest::newRow("comparison inside second root")
            << int(ComparisonReport) << u"second/r.csv"_s
            << u"Comparison CSV destination cannot be inside a compared folder root path."_s;
        QTest::newRow("comparison equal")
            << int(ComparisonReport) << u"second"_s
            << u"Comparison CSV destination cannot be the compared folder root path."_s;
        QTest::newRow("comparison missing folder")
            << int(ComparisonReport) << u"absent/r.csv"_s << u"Unable to export comparison CSV '{path}': "_s;
        QTest::newRow("table rows inside second root")
            << int(TableRowsReport) << u"second/r.csv"_s
            << u"CSV destination cannot be inside an examined folder."_s;
        QTest::newRow("table rows equal") << int(TableRowsReport) << u"first"_s
                                          << u"CSV destination cannot be the examined folder root path."_s;
        QTest::newRow("table rows missing folder")
            << int(TableRowsReport) << u"absent/r.csv"_s << u"Unable to export visible rows '{path}': "_s;
        QTest::newRow("issues missing folder")
            << int(IssuesReport) << u"absent/r.csv"_s << u"Unable to export CSV report '{path}': "_s;
    }
    // The tree has first/sub, second and elsewhere, but no absent folder, which makes the
    // missing-folder rows fail. Overwrite is on, so a refusal cannot come from an existing file.
    void exports_refuse_destinations() {
        QFETCH(int, kind);
        QFETCH(QString, destination);
        QFETCH(QString, expected);
        TempTree tree;
        tree.make_dir(u"first/sub"_s);
        tree.make_dir(u"second"_s);
        tree.make_dir(u"elsewhere"_s);
        const QString target = tree.path(destination);
        const std::vector<QString> roots = {tree.path(u"first"_s), tree.path(u"second"_s)};
        const std::optional<QString> message = run_export(kind, target, true, roots);
        QVERIFY(message.has_value());
        expected.replace(u"{path}"_s, target);
        // A prefix match also requires detail after the prefix, so an error with no cause text
        // fails.
        if (expected.endsWith(u": "_s)) {
            QVERIFY2(message->startsWith(expected) && message->size() > expected.size(),
                     qPrintable(*message));
        } else {
            QCOMPARE(*message, expected);
        }
        // After a refusal the target is either the directory it already was or absent, and no
        // target.tmp is left beside it.
        QVERIFY(QFileInfo(target).isDir() || !QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(target + u".tmp"_s));
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::CsvReportsTest)
#include "test_csv_reports.moc"
