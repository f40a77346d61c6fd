// Every CSV the program writes must open in a real spreadsheet as text: a delivery's file names come
// from outside, and none may become a live formula or link for whoever opens a report. LibreOffice
// Calc, run headless with its default CSV import (formulas evaluated), stands in for the recipient's
// spreadsheet; its flat OpenDocument output says which cells became formulas.
#include "fixtures/process_run.h"
#include "fixtures/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using norvale::test::ProcessRun;
using norvale::test::TempTree;

namespace {

// Names every record can hold, each one a formula, a link or a command if a spreadsheet evaluates it.
const QStringList RECORDABLE_NAMES = {
    u"=1+1.tmp"_s,
    u"=HYPERLINK(\"http:x\",\"c\").tmp"_s,
    u"+1.tmp"_s,
    u"-2+3.tmp"_s,
    u"@SUM(1).tmp"_s,
    u"=cmd|' -C calc'!A0.tmp"_s,
    u"cmd|' -C calc'!A0.tmp"_s,
    u"docs=x/=1+1.tmp"_s,
};

// Names with blanks before the dangerous character. A record refuses white space at either end of a
// name, so these reach the reports of a check and of a verification (as unexpected files).
const QStringList BLANK_LED_NAMES = {
    u"\t=2+2.tmp"_s,
    u"\r=3+3.tmp"_s,
    u" =4+4.tmp"_s,
    u"  @SUM(2).tmp"_s,
};

const QByteArray FORBID_TMP_PROFILE = R"({
  "created_utc": null,
  "description": "Temporary files must not be delivered.",
  "modified_utc": null,
  "name": "No temporary files",
  "profile_id": "no-temporary-files",
  "rules": {
    "forbidden_extensions": {"enabled": true, "extensions": [".tmp"]}
  },
  "schema_version": 1
}
)";

struct SheetCell {
    QString text;
    QString formula; // empty unless the spreadsheet made the cell a formula
};

// The cells of a flat OpenDocument spreadsheet, with their displayed text.
QList<SheetCell> cells_of_flat_ods(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"cannot open "_s + path;
        return {};
    }
    QList<SheetCell> cells;
    QXmlStreamReader xml(&file);
    SheetCell* cell = nullptr;
    int paragraphs = 0;
    bool in_paragraph = false; // the file is indented, so only text inside a paragraph counts
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.qualifiedName();
            if (name == u"table:table-cell") {
                cells.append({{}, xml.attributes().value(u"table:formula"_s).toString()});
                cell = &cells.last();
                paragraphs = 0;
            } else if (cell != nullptr && name == u"text:p") {
                if (paragraphs++ > 0) {
                    cell->text += u'\n';
                }
                in_paragraph = true;
            } else if (cell != nullptr && name == u"text:s") {
                const QStringView count = xml.attributes().value(u"text:c"_s);
                cell->text += QString(count.isEmpty() ? 1 : count.toInt(), u' ');
            } else if (cell != nullptr && name == u"text:tab") {
                cell->text += u'\t';
            } else if (cell != nullptr && name == u"text:line-break") {
                cell->text += u'\n';
            }
        } else if (xml.isCharacters() && cell != nullptr && in_paragraph) {
            cell->text += xml.text();
        } else if (xml.isEndElement() && xml.qualifiedName() == u"text:p") {
            in_paragraph = false;
        } else if (xml.isEndElement() && xml.qualifiedName() == u"table:table-cell") {
            cell = nullptr;
        }
    }
    if (xml.hasError()) {
        *error = path + u": "_s + xml.errorString();
    }
    return cells;
}

// A carriage return may come back as a line break; either way the name is the same to a reader.
QString with_line_breaks(QString text) {
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

class TestCsvSpreadsheetConsumers : public QObject {
    Q_OBJECT

private:
    TempTree m_tree;
    QString m_soffice;

    ProcessRun run_cli(const QStringList& arguments) const {
        return norvale::test::run_process(QStringLiteral(NORVALE_CLI_PATH), arguments, m_tree.root());
    }

    void write_package(const QString& folder, const QStringList& names, const QByteArray& content) {
        for (const QString& name : names) {
            m_tree.write_file(folder + u'/' + name, content);
        }
    }

    // Converts the CSV files in one run of the spreadsheet, as a recipient's double click would open
    // them: comma-separated UTF-8, every other import option left as the spreadsheet has it.
    QString convert_to_flat_ods(const QStringList& csv_files) {
        const QString profile = m_tree.make_dir(u"spreadsheet-profile"_s);
        QStringList arguments = {u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile).toString(),
                                 u"--headless"_s,
                                 u"--norestore"_s,
                                 u"--infilter=CSV:44,34,76,1"_s,
                                 u"--convert-to"_s,
                                 u"fods"_s,
                                 u"--outdir"_s,
                                 m_tree.path(u"sheets"_s)};
        for (const QString& csv : csv_files) {
            arguments << m_tree.path(csv);
        }
        const ProcessRun run = norvale::test::run_process(m_soffice, arguments, m_tree.root(), 240000);
        if (run.exit_code != 0) {
            return u"soffice failed ("_s + QString::number(run.exit_code) + u"): "_s + run.err;
        }
        return {};
    }

    QList<SheetCell> sheet_of(const QString& csv) const {
        QString error;
        const QString base = QFileInfo(csv).completeBaseName();
        const QList<SheetCell> cells =
            cells_of_flat_ods(m_tree.path(u"sheets/"_s + base + u".fods"_s), &error);
        if (!error.isEmpty()) {
            qWarning().noquote() << error;
        }
        return cells;
    }

private slots:
    void initTestCase() {
        m_soffice = QStandardPaths::findExecutable(u"soffice"_s);
        QVERIFY2(!m_soffice.isEmpty(), "LibreOffice (soffice) is not installed; scripts/setup installs it");
    }

    void every_csv_opens_with_no_formula_and_every_name_readable() {
        write_package(u"recorded"_s, RECORDABLE_NAMES, "original\n");
        write_package(u"changed"_s, RECORDABLE_NAMES, "changed content\n");
        write_package(u"arrived"_s, RECORDABLE_NAMES + BLANK_LED_NAMES, "changed content\n");
        m_tree.write_file(u"profile.json"_s, FORBID_TMP_PROFILE);
        // The control: a CSV of the test's own with a raw formula, which the spreadsheet must evaluate.
        m_tree.write_file(u"control.csv"_s, "name\n=1+1\n");

        const QList<std::pair<QStringList, int>> runs = {
            {{u"check"_s, u"arrived"_s, u"--profile"_s, u"profile.json"_s, u"--csv"_s, u"issues.csv"_s}, 1},
            {{u"record"_s, u"recorded"_s, u"--output"_s, u"record.json"_s, u"--inventory-csv"_s,
              u"inventory.csv"_s},
             0},
            {{u"verify"_s, u"arrived"_s, u"--record"_s, u"record.json"_s, u"--csv"_s, u"verification.csv"_s},
             1},
            {{u"compare"_s, u"recorded"_s, u"changed"_s, u"--csv"_s, u"comparison.csv"_s}, 1},
        };
        for (const auto& [arguments, exit_code] : runs) {
            const ProcessRun run = run_cli(arguments);
            QVERIFY2(run.exit_code == exit_code, qPrintable(arguments.join(u' ') + u": "_s + run.err));
        }

        const QList<std::pair<QString, QStringList>> reports = {
            {u"issues.csv"_s, RECORDABLE_NAMES + BLANK_LED_NAMES},
            {u"inventory.csv"_s, RECORDABLE_NAMES},
            {u"verification.csv"_s, RECORDABLE_NAMES + BLANK_LED_NAMES},
            {u"comparison.csv"_s, RECORDABLE_NAMES},
        };
        QStringList csv_files = {u"control.csv"_s};
        for (const auto& report : reports) {
            csv_files << report.first;
        }
        const QString failure = convert_to_flat_ods(csv_files);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        const QList<SheetCell> control = sheet_of(u"control.csv"_s);
        QVERIFY2(
            std::any_of(control.begin(), control.end(),
                        [](const SheetCell& cell) { return cell.formula == u"of:=1+1"_s; }),
            "the spreadsheet did not evaluate the control's raw formula, so this test could not see one");

        for (const auto& [csv, names] : reports) {
            const QList<SheetCell> cells = sheet_of(csv);
            QVERIFY2(cells.size() > 1, qPrintable(csv + u" came back empty"_s));
            for (const SheetCell& cell : cells) {
                QVERIFY2(cell.formula.isEmpty(),
                         qPrintable(csv + u": a cell became the formula "_s + cell.formula));
            }
            for (const QString& name : names) {
                const QString shown = with_line_breaks(name);
                const bool identified =
                    std::any_of(cells.begin(), cells.end(), [&shown](const SheetCell& cell) {
                        const QString text = with_line_breaks(cell.text);
                        return text == shown || text == u'\'' + shown;
                    });
                QVERIFY2(identified, qPrintable(csv + u" shows no cell naming "_s + name));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCsvSpreadsheetConsumers)
#include "test_csv_spreadsheet_consumers.moc"
