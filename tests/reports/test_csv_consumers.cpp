// The CSV files must read back the same in a real consumer: Python's csv module stands in for
// the spreadsheets and scripts that recipients use.
#include "core/audit_issue.h"
#include "reports/issues_csv.h"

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
    QProcess python;
    python.start(u"python3"_s, {u"-c"_s,
                                u"import csv, json, sys\n"
                                "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                "    print(json.dumps(list(csv.reader(f))))\n"_s,
                                path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning("python3 failed: %s", python.readAllStandardError().constData());
        return {};
    }
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray()) {
            cells << cell.toString();
        }
        rows << cells;
    }
    return rows;
}

} // namespace

class TestCsvConsumers final : public QObject {
    Q_OBJECT

private slots:
    void issues_csv_reads_back_with_cells_neutralised() {
        QVERIFY2(!QStandardPaths::findExecutable(u"python3"_s).isEmpty(),
                 "python3 is installed by scripts/setup");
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
};

QTEST_GUILESS_MAIN(TestCsvConsumers)
#include "test_csv_consumers.moc"
