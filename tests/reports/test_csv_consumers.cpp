// The CSV files must read back the same in a real consumer: Python's csv module stands in for
// the spreadsheets and scripts that recipients use.
#include "core/audit_issue.h"
#include "reports/comparison_csv.h"
#include "reports/issues_csv.h"
#include "reports/verification_csv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Rows as Python's csv.reader sees the file (opened with newline='' as the module asks).
QList<QStringList> rows_read_by_python(const QString& path) {
    // Runs python3 with an inline script that gets the CSV path as sys.argv[1], parses it with
    // csv.reader and prints the rows as one JSON array of arrays, which is then turned back into
    // string lists.
    QProcess python;
    python.start(u"python3"_s, {u"-c"_s,
                                u"import csv, json, sys\n"
                                "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                "    print(json.dumps(list(csv.reader(f))))\n"_s,
                                path});
    // Waits up to 60 seconds. A timeout, a non-zero exit or a missing interpreter yields an empty
    // list, so the caller's row comparison fails instead of the test crashing.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning("python3 failed: %s", python.readAllStandardError().constData());
        return {};
    }
    QList<QStringList> rows;
    // Output that is not a JSON array parses to an empty array, which also gives zero rows.
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray()) {
            cells << cell.toString();
        }
        rows << cells;
    }
    return rows;
}

// Writes the text as UTF-8 into a fresh temporary directory and reads it back through Python. The
// directory is removed only when this function returns, so the file still exists while Python
// reads it.
QList<QStringList> text_read_by_python(const QString& text) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"report.csv"_s);
    QFile file(path);
    // A failed open or write returns no rows, which makes the caller's comparison fail.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        qWarning("cannot write the CSV");
        return {};
    }
    // Closing flushes the bytes to disk before the separate Python process opens the file.
    file.close();
    return rows_read_by_python(path);
}

// Sixty-four characters is the length of a hex SHA-256 digest, so these fill the digest columns
// without being real hashes.
const QString DIGEST_A = QString(64, u'a');
const QString DIGEST_B = QString(64, u'b');

} // namespace

class TestCsvConsumers final : public QObject {
    Q_OBJECT

private slots:
    // Every test here needs the interpreter, so without python3 on the PATH the whole case is
    // skipped instead of failing.
    void initTestCase() {
        if (QStandardPaths::findExecutable(u"python3"_s).isEmpty()) {
            QSKIP("python3 is not installed (scripts/setup installs it)");
        }
    }

    // Cells that begin with +, =, @, or with blanks followed by -, come back with a leading
    // apostrophe. The expected field starts with a letter, so it keeps its newline and comma
    // unchanged. Quotes, commas, é and the emoji must survive quoting and UTF-8.
    void issues_csv_reads_back_with_cells_neutralised() {
        norvale::AuditIssue issue;
        issue.issue_code = norvale::IssueCode::INVALID_FILENAME;
        issue.severity = norvale::Severity::WARN;
        issue.relative_path = u"+dir/é, 😀 \"q\".txt"_s;
        issue.rule_id = u"filename_validation"_s;
        issue.title = u"=SUM(A1:A2)"_s;
        issue.explanation = u" \t\r\n-2+3 starts after blanks"_s;
        issue.expected = u"line one\nline two, with a comma"_s;
        issue.actual = u"@mention"_s;

        QTemporaryDir dir;
        const QString path = dir.filePath(u"issues.csv"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(norvale::build_issues_csv_text({issue}).toUtf8());
        file.close();

        const QList<QStringList> rows = rows_read_by_python(path);
        // One header row and one data row, so embedded newlines did not split the record.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0), norvale::CSV_COLUMNS);
        const QStringList expected = {
            norvale::to_string(issue.issue_code),
            u"WARN"_s,
            u"'+dir/é, 😀 \"q\".txt"_s,
            u"filename_validation"_s,
            u"'=SUM(A1:A2)"_s,
            u"' \t\r\n-2+3 starts after blanks"_s,
            u"line one\nline two, with a comma"_s,
            u"'@mention"_s,
        };
        QCOMPARE(rows.at(1), expected);
    }

    // Reads the file back as Python sees it. The '=' and '@' names get an apostrophe, and the
    // comma-quote-newline name round-trips intact. The embedded NUL in the scan message becomes
    // the literal text \x00. The size-mismatch row leaves actual_sha256 empty because its digest
    // is nullopt.
    void verification_csv_reads_back_with_cells_neutralised() {
        norvale::ManifestVerificationResult verification;
        verification.missing_files = {u"=cmd|' /C calc'!A0"_s};
        verification.unexpected_files = {u"new, \"quoted\"\nname.txt"_s};
        verification.modified_files = {
            {u"@grown.bin"_s, norvale::ModifiedKind::SIZE_MISMATCH, 10, 12, DIGEST_A, std::nullopt},
            {u"\u8CC7\u6599.txt"_s, norvale::ModifiedKind::HASH_MISMATCH, 5, 5, DIGEST_A, DIGEST_B}};
        norvale::ScanIssue issue;
        issue.message = u"\t+1 unreadable\u0000 entry"_s;
        verification.scan_issues = {issue};

        const QList<QStringList> rows =
            text_read_by_python(norvale::build_verification_csv_text(verification));
        const QList<QStringList> expected = {
            norvale::VERIFICATION_CSV_COLUMNS,
            {u"MISSING"_s,
             u"'=cmd|' /C calc'!A0"_s,
             u"File was present in the saved record but is missing now"_s,
             {},
             {},
             {},
             {}},
            {u"UNEXPECTED"_s,
             u"new, \"quoted\"\nname.txt"_s,
             u"File was not present in the saved record"_s,
             {},
             {},
             {},
             {}},
            {u"MODIFIED"_s, u"'@grown.bin"_s, u"File size changed"_s, u"10"_s, u"12"_s, DIGEST_A, {}},
            {u"MODIFIED"_s, u"\u8CC7\u6599.txt"_s, u"File contents changed"_s, u"5"_s, u"5"_s, DIGEST_A,
             DIGEST_B},
            {u"SCAN_ISSUE"_s, {}, u"'\t+1 unreadable\\x00 entry"_s, {}, {}, {}, {}},
        };
        QCOMPARE(rows, expected);
    }

    // Added rows fill only the new_* columns and removed rows only the old_* columns. Modified and
    // unchanged rows repeat the path in both columns. The renamed pair appears as ADDED, REMOVED
    // and LIKELY_RENAMED rows. Rows come out in that fixed type order, and the CR LF inside a name
    // must stay inside its cell.
    void comparison_csv_reads_back_with_cells_neutralised() {
        norvale::ManifestComparisonResult comparison;
        comparison.status = norvale::ComparisonStatus::CHANGED;
        comparison.added_files = {{u"-x, y.txt"_s, 3, DIGEST_A}, {u"moved/\u65E7.txt"_s, 4, DIGEST_B}};
        comparison.removed_files = {{u"\u65E7.txt"_s, 4, DIGEST_B}};
        comparison.modified_files = {{u"+plus.txt"_s, 1, 2, DIGEST_A, DIGEST_B}};
        comparison.likely_renamed_files = {{u"\u65E7.txt"_s, u"moved/\u65E7.txt"_s, 4, DIGEST_B}};
        comparison.unchanged_files = {{u"line\r\nbreak \"q\".txt"_s, 7, DIGEST_A}};

        const QList<QStringList> rows = text_read_by_python(norvale::build_comparison_csv_text(comparison));
        const QList<QStringList> expected = {
            norvale::COMPARISON_CSV_COLUMNS,
            {u"ADDED"_s, {}, u"'-x, y.txt"_s, {}, u"3"_s, {}, DIGEST_A},
            {u"ADDED"_s, {}, u"moved/\u65E7.txt"_s, {}, u"4"_s, {}, DIGEST_B},
            {u"REMOVED"_s, u"\u65E7.txt"_s, {}, u"4"_s, {}, DIGEST_B, {}},
            {u"MODIFIED"_s, u"'+plus.txt"_s, u"'+plus.txt"_s, u"1"_s, u"2"_s, DIGEST_A, DIGEST_B},
            {u"LIKELY_RENAMED"_s, u"\u65E7.txt"_s, u"moved/\u65E7.txt"_s, u"4"_s, u"4"_s, DIGEST_B, DIGEST_B},
            {u"UNCHANGED"_s, u"line\r\nbreak \"q\".txt"_s, u"line\r\nbreak \"q\".txt"_s, u"7"_s, u"7"_s,
             DIGEST_A, DIGEST_A},
        };
        QCOMPARE(rows, expected);
    }
};

QTEST_GUILESS_MAIN(TestCsvConsumers)
#include "test_csv_consumers.moc"
